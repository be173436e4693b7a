// The monitor's start and stop sequences and its two-tick cycle, against a
// scripted peer on a pseudo-terminal: the bytes on the line are real, the
// dialog and the timer are fakes, and each tick is one call.
#include "monitor/monitor_poll.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "link/app_message.h"
#include "link/comm_port.h"
#include "link/frame.h"
#include "res/dialog_template.h"
#include "tests/monitor/monitor_fakes.h"
#include "tests/monitor/monitor_samples.h"
#include "tests/support/pty_pair.h"
#include "tests/support/recorded_messages.h"

namespace zn84 {
namespace {

using test::FakeMonitorDialog;
using test::FakeMonitorTimer;

// Disabled while the monitor runs, so the link belongs to it alone.
const std::set<int> kMonitoringDisabled = {
    idc::kOpen,     idc::kClose,        idc::kRead,
    idc::kThClose,  idc::kThOpen,       idc::kThIdle,
    idc::kThReturn, idc::kSaveSettings, idc::kInitializeSettings,
    idc::kBuzzOff};

// A reply whose first field (atmospheric pressure) is `pressure`.
std::string ReplyWithPressure(const char* pressure) {
    std::string reply = test::WithoutBlanks(test::kWorkedReply);
    reply.replace(1, 4, pressure);
    return reply;
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\r')); }

class MonitorPollTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::ResetMonitorState(logs.Path());
        ASSERT_TRUE(OpenCommPort(pty.SlavePath()));
        // The port-open state: Open disabled, Current1 and Current2 checked.
        test::SetDisabled(dlg, {idc::kOpen});
        test::SetChecked(dlg, {idc::kCurrent1, idc::kCurrent2});
    }
    void TearDown() override {
        pty.WaitScript();
        CloseCommPort();
        test::ResetMonitorState("");
    }

    void Tick() { OnMonitorTick(dlg, timer); }
    // What the port sent since the last look.
    std::string Wire() { return pty.ReadFor(60, 1000); }
    void Answer(std::string_view payload) { pty.Write(BuildFrame(payload)); }

    void ExpectStopped() {
        EXPECT_FALSE(g_bMonitoring);
        EXPECT_FALSE(g_bTimerBusy);
        EXPECT_EQ(dlg.text[idc::kMonitor], "Mon Start");
        EXPECT_EQ(test::Disabled(dlg), std::set<int>{idc::kOpen});  // the port is still open
        EXPECT_EQ(timer.running, 0u);
    }

    test::MonitorTempDir logs;
    test::PtyPair pty;
    test::RecordedMessages messages;
    FakeMonitorDialog dlg;
    FakeMonitorTimer timer;
    const std::string mon = BuildFrame("MON");
};

TEST_F(MonitorPollTest, SendsOnOneTickAndReadsOnTheNext) {
    OnMonitorButton(dlg, timer);
    EXPECT_TRUE(g_bMonitoring);
    EXPECT_EQ(timer.requests, (std::vector<std::pair<unsigned, unsigned>>{{1, 250}}));
    EXPECT_EQ(g_nTimerId, timer.running);
    EXPECT_EQ(dlg.text[idc::kMonitor], "Mon Stop");
    EXPECT_EQ(test::Disabled(dlg), kMonitoringDisabled);
    EXPECT_TRUE(dlg.Enabled(idc::kMonitor));
    EXPECT_EQ(Wire(), "") << "Start sends nothing";

    Tick();
    EXPECT_EQ(Wire(), mon);
    EXPECT_EQ(std::count(dlg.writes.begin(), dlg.writes.end(), idc::kMonitorText), 0);

    Answer(test::kWorkedReply);
    Tick();
    EXPECT_EQ(Wire(), "");
    EXPECT_EQ(dlg.text[idc::kMonitorText].substr(0, 20), test::kWorkedText.substr(0, 20));
    EXPECT_EQ(dlg.text[idc::kTotalFuel], "     987654");

    // A tick that finds another still running is dropped, not deferred: it
    // neither sends nor reads, and the cycle picks up where it was.
    Tick();
    EXPECT_EQ(Wire(), mon);
    g_bTimerBusy = true;
    Answer(ReplyWithPressure("0001"));
    Tick();
    EXPECT_TRUE(g_bReplyPending);
    EXPECT_EQ(Wire(), "");
    g_bTimerBusy = false;
    Tick();
    EXPECT_EQ(FirstLine(dlg.text[idc::kMonitorText]), "Atmospheric pressure\t     1 hPa");
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_TRUE(g_bMonitoring);
}

// Only a failed receive ends monitoring: a reply that fails its check byte,
// a short one and a nonsense one are all shown.
TEST_F(MonitorPollTest, AnyReplyIsShown) {
    struct Case {
        const char* what;
        std::string frame;
        const char* firstLine;
    };
    std::string badCheck = BuildFrame(ReplyWithPressure("0002"));
    badCheck.back() = static_cast<char>(badCheck.back() ^ 0x5A);
    const Case cases[] = {
        {"bad check byte", badCheck, "Atmospheric pressure\t     2 hPa"},
        {"short", BuildFrame("M 0003 00FA"), "Atmospheric pressure\t     3 hPa"},
        {"one byte", BuildFrame("M"), "Atmospheric pressure\t     0 hPa"},
        {"lower case", BuildFrame(ReplyWithPressure("000a")), "Atmospheric pressure\t    42 hPa"},
    };
    OnMonitorButton(dlg, timer);
    for (const Case& c : cases) {
        Tick();
        EXPECT_EQ(Wire(), mon) << c.what;
        pty.Write(c.frame);
        Tick();
        EXPECT_EQ(FirstLine(dlg.text[idc::kMonitorText]), c.firstLine) << c.what;
        EXPECT_TRUE(g_bMonitoring) << c.what;
    }
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(MonitorPollTest, FailedReceiveStopsOnceAndDropsTicksWhileTheBoxIsOpen) {
    struct Case {
        const char* what;
        std::function<void(test::PtyPair&)> line;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"silent controller", [](test::PtyPair&) {}, {"RES TO"}},
        // An empty payload with a good check byte fails without a message.
        {"empty reply", [](test::PtyPair& p) { p.Write(BuildFrame("")); }, {}},
        {"port closed meanwhile", [](test::PtyPair&) { CloseCommPort(); }, {"Open Err10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(OpenCommPort(pty.SlavePath()));
        timer = FakeMonitorTimer();
        OnMonitorButton(dlg, timer);
        const std::uintptr_t started = timer.running;
        Tick();
        EXPECT_EQ(Wire(), mon);
        c.line(pty);

        // The box's own event loop keeps delivering ticks; each must return
        // at once.
        std::vector<std::string> shown;
        const AppMessageHandler previous = SetAppMessageHandler([&](std::string_view text) {
            shown.emplace_back(text);
            if (shown.size() > 1) return;  // a second box is already a failure
            Tick();
            Tick();
            EXPECT_TRUE(g_bMonitoring) << "the stop comes after the box";
        });
        Tick();
        SetAppMessageHandler(previous);

        EXPECT_EQ(shown, c.messages);
        ExpectStopped();
        EXPECT_EQ(timer.killed, std::vector<std::uintptr_t>{started});
        if (g_hComm != platform::kInvalidPort) {
            EXPECT_EQ(Wire(), "") << "no MON after the stop";
        }
    }
}

// A reply left unread by Stop must not be taken for the answer to the next
// Start's first command.
TEST_F(MonitorPollTest, StopBeforeTheReplyThenStartReadsOnlyTheFreshReply) {
    OnMonitorButton(dlg, timer);
    Tick();
    EXPECT_EQ(Wire(), mon);
    Answer(ReplyWithPressure("0001"));  // arrives, but Stop comes first
    OnMonitorButton(dlg, timer);
    ExpectStopped();
    EXPECT_EQ(timer.killed.size(), 1u);
    EXPECT_TRUE(g_bReplyPending) << "Stop leaves the cycle where it was";

    OnMonitorButton(dlg, timer);
    EXPECT_EQ(dlg.text[idc::kMonitor], "Mon Stop");
    EXPECT_EQ(timer.requests.size(), 2u);
    Tick();
    EXPECT_EQ(Wire(), mon) << "a new Start begins with a send";
    Answer(ReplyWithPressure("0002"));
    Tick();
    EXPECT_EQ(FirstLine(dlg.text[idc::kMonitorText]), "Atmospheric pressure\t     2 hPa");
    Tick();
    EXPECT_EQ(Wire(), mon);
    EXPECT_TRUE(messages.texts.empty());
}

}  // namespace
}  // namespace zn84
