// The dialog's behaviour without a toolkit: the layer over the in-memory
// dialog, a recording host and a timer ticked by hand; the port is the
// simulator's or a recording peer's pseudo-terminal where bytes matter.
#include "dialog/czn62_dlg.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dialog/reply_timeout_advice.h"
#include "link/app_message.h"
#include "link/comm_port.h"
#include "link/exchange.h"
#include "link/port_messages.h"
#include "monitor/data_log.h"
#include "res/dialog_template.h"
#include "settings/catalogue.h"
#include "tests/dialog/fake_host.h"
#include "tests/support/recording_peer.h"
#include "tests/support/running_sim.h"

namespace zn84 {
namespace {

using test::DialogUnderTest;
using test::FakeHost;

// The push buttons a user could press right now.
std::set<int> EnabledPushButtons(const MemoryDialog& dlg) {
    std::set<int> ids;
    for (const ControlTemplate& c : MainDialogTemplate().controls) {
        if (c.kind == ControlKind::kPushButton && dlg.Enabled(c.id)) ids.insert(c.id);
    }
    return ids;
}

const std::set<int> kPortClosed = {idc::kExit, idc::kOpen};
const std::set<int> kPortOpen = {idc::kExit,     idc::kClose,        idc::kRead,
                                 idc::kThClose,  idc::kThOpen,       idc::kThIdle,
                                 idc::kThReturn, idc::kSaveSettings, idc::kInitializeSettings,
                                 idc::kMonitor,  idc::kBuzzOff};
const std::set<int> kMonitoring = {idc::kExit, idc::kMonitor};

class DialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        CloseDataLog();
        g_bMonitoring = false;
        g_bReplyPending = false;
        g_bTimerBusy = false;
        g_nTimerId = 0;
    }
    void TearDown() override { CloseCommPort(); }
};

TEST_F(DialogTest, StartsWithCom3AndOnlyOpenAndExitEnabled) {
    FakeHost host;
    host.present = {"/dev/ttyUSB0(FT232R USB UART)"};
    DialogUnderTest d(host);
    EXPECT_EQ(d.dlg.Text(idc::kPort), "COM3");
    EXPECT_EQ(host.portItems, host.present);
    EXPECT_EQ(EnabledPushButtons(d.dlg), kPortClosed);
    // Everything that sends nothing stays usable.
    for (int id :
         {idc::kPort, idc::kThrottleClosed, idc::kPwm, idc::kCurrent1, idc::kThrottleChannel}) {
        EXPECT_TRUE(d.dlg.Enabled(id)) << id;
    }
    EXPECT_EQ(g_hComm, platform::kInvalidPort);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(host.saves, 0);
}

// --port first, then the port that last opened, then COM3.
TEST_F(DialogTest, PortBoxStartsWithTheGivenThenTheRememberedPort) {
    struct Case {
        const char* what;
        std::optional<std::string> given;
        std::string remembered;
        std::string shown;
    };
    const Case cases[] = {
        {"nothing kept", std::nullopt, "", "COM3"},
        {"remembered", std::nullopt, "/dev/ttyUSB1(FT232R)", "/dev/ttyUSB1(FT232R)"},
        {"given wins", std::string("COM7"), "/dev/ttyUSB1", "COM7"},
        {"given empty", std::string(""), "/dev/ttyUSB1", ""},
    };
    for (const Case& c : cases) {
        FakeHost host;
        host.remembered = c.remembered;
        DialogUnderTest d(host, false, c.given);
        EXPECT_EQ(d.dlg.Text(idc::kPort), c.shown) << c.what;
        EXPECT_EQ(EnabledPushButtons(d.dlg), kPortClosed) << c.what;
        EXPECT_EQ(host.saves, 0) << c.what;
    }
}

// A successful Open is remembered; the next start shows it. A failed one is
// not.
TEST_F(DialogTest, ThePortThatOpenedIsShownAtTheNextStart) {
    test::RunningSim sim;
    FakeHost host;  // its `remembered` outlives both starts, as the user's settings do
    {
        DialogUnderTest first(host);
        first.dlg.Text(idc::kPort) = "/dev/zn84-no-such-port";
        first.layer.OnCommand(idc::kOpen);
        EXPECT_EQ(host.saves, 0);
        first.dlg.Text(idc::kPort) = sim.Device() + "(simulator)";
        first.layer.OnCommand(idc::kOpen);
        ASSERT_NE(g_hComm, platform::kInvalidPort);
        first.layer.OnCommand(idc::kExit);
    }
    CloseCommPort();
    DialogUnderTest second(host);
    EXPECT_EQ(second.dlg.Text(idc::kPort), sim.Device() + "(simulator)");
    EXPECT_EQ(g_hComm, platform::kInvalidPort);  // shown, not opened
}

TEST_F(DialogTest, OpenAndCloseSwitchTheButtons) {
    test::RunningSim sim;
    FakeHost host;
    DialogUnderTest d(host);
    d.dlg.SetControlChecked(idc::kCurrent1, false);
    d.dlg.SetControlChecked(idc::kCurrent3, true);
    // The "(" rule: the text after the device path is a note, not the name.
    d.dlg.Text(idc::kPort) = sim.Device() + "(simulator)";

    d.layer.OnCommand(idc::kOpen);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_NE(g_hComm, platform::kInvalidPort);
    EXPECT_EQ(EnabledPushButtons(d.dlg), kPortOpen);
    EXPECT_TRUE(d.dlg.Checked(idc::kCurrent1));
    EXPECT_TRUE(d.dlg.Checked(idc::kCurrent2));
    EXPECT_TRUE(d.dlg.Checked(idc::kCurrent3));  // the others keep their state
    EXPECT_FALSE(d.dlg.Checked(idc::kCurrent4));
    EXPECT_EQ(host.remembered, sim.Device() + "(simulator)");

    d.dlg.Text(idc::kThrottleClosed) = "1100";
    d.layer.OnCommand(idc::kClose);
    EXPECT_EQ(g_hComm, platform::kInvalidPort);
    EXPECT_EQ(EnabledPushButtons(d.dlg), kPortClosed);
    EXPECT_TRUE(d.dlg.Checked(idc::kCurrent1));
    EXPECT_EQ(d.dlg.Text(idc::kThrottleClosed), "1100");
    EXPECT_EQ(d.dlg.Text(idc::kMonitor), "MONITOR");
}

// A failed Open shows one message whose first line is the short one, and
// leaves every control as it was; a port open before is closed all the same.
TEST_F(DialogTest, FailedOpenChangesNothing) {
    struct Case {
        const char* port;
        const char* firstLine;
    };
    const Case cases[] = {
        {"/dev/zn84-missing", "Open Err1"},
        {"", "Open Err1"},
        {"/dev/null", "Open Err2"},
        {"(/dev/null)", "Open Err1"},
    };
    for (const Case& c : cases) {
        FakeHost host;
        DialogUnderTest d(host);
        d.dlg.SetControlChecked(idc::kCurrent1, false);
        d.dlg.Text(idc::kPort) = c.port;
        const MemoryDialog::State before = d.dlg.state;

        d.layer.OnCommand(idc::kOpen);
        ASSERT_EQ(host.messages.size(), 1u) << c.port;
        EXPECT_EQ(host.messages[0].substr(0, host.messages[0].find('\n')), c.firstLine) << c.port;
        EXPECT_EQ(g_hComm, platform::kInvalidPort) << c.port;
        EXPECT_TRUE(d.dlg.state == before) << c.port;
        EXPECT_EQ(host.saves, 0) << c.port;
    }

    test::RunningSim sim;
    FakeHost host;
    DialogUnderTest d(host);
    d.dlg.Text(idc::kPort) = sim.Device();
    d.layer.OnCommand(idc::kOpen);
    d.dlg.Text(idc::kPort) = "/dev/null";
    d.layer.OnCommand(idc::kOpen);
    EXPECT_EQ(g_hComm, platform::kInvalidPort);
}

// Exit ends the dialog and nothing else: the port stays open, nothing is
// sent, and a running monitor's state is left for the process end.
TEST_F(DialogTest, ExitEndsTheDialogAndLeavesThePortOpen) {
    test::RecordingPeer peer([](std::string_view) { return std::string("OK"); });
    FakeHost host;
    DialogUnderTest d(host);
    d.dlg.Text(idc::kPort) = peer.Device();
    d.layer.OnCommand(idc::kOpen);
    d.layer.OnCommand(idc::kMonitor);
    ASSERT_TRUE(g_bMonitoring);

    d.layer.OnCommand(idc::kExit);
    EXPECT_EQ(host.ended, 1);
    EXPECT_NE(g_hComm, platform::kInvalidPort);
    EXPECT_TRUE(peer.Commands().empty());
    EXPECT_TRUE(g_bMonitoring);
    EXPECT_EQ(d.timer.kills, 0);
    // The window going takes the timer with it.
    d.layer.OnDestroy();
    EXPECT_FALSE(d.timer.running);

    // Enter does nothing at all.
    const MemoryDialog::State before = d.dlg.state;
    d.layer.OnCommand(kOkCommand);
    EXPECT_TRUE(d.dlg.state == before);
    EXPECT_EQ(host.ended, 1);
}

// MONITOR starts the 250 ms timer and takes the link: only Mon Stop and
// Exit can be pressed. Ticks reach the monitor through OnTimer; Stop gives
// the port-open buttons back except Open.
TEST_F(DialogTest, MonitorTakesTheLinkUntilStopped) {
    test::RunningSim sim;
    FakeHost host;
    DialogUnderTest d(host);
    d.dlg.Text(idc::kPort) = sim.Device();
    d.layer.OnCommand(idc::kOpen);

    d.layer.OnCommand(idc::kMonitor);
    EXPECT_TRUE(d.timer.running);
    EXPECT_EQ(d.timer.lastId, kMonitorTimerId);
    EXPECT_EQ(d.timer.lastInterval, 250u);
    EXPECT_EQ(d.dlg.Text(idc::kMonitor), "Mon Stop");
    EXPECT_EQ(EnabledPushButtons(d.dlg), kMonitoring);

    d.layer.OnTimer();  // sends MON
    d.layer.OnTimer();  // reads and shows the reply
    EXPECT_FALSE(d.dlg.Text(idc::kMonitorText).empty());
    EXPECT_TRUE(host.messages.empty());

    d.layer.OnCommand(idc::kMonitor);
    EXPECT_FALSE(d.timer.running);
    EXPECT_EQ(d.dlg.Text(idc::kMonitor), "Mon Start");
    std::set<int> open = kPortOpen;
    open.erase(idc::kOpen);
    EXPECT_EQ(EnabledPushButtons(d.dlg), open);

    d.layer.OnCommand(idc::kClose);
    EXPECT_EQ(EnabledPushButtons(d.dlg), kPortClosed);
    EXPECT_EQ(d.dlg.Text(idc::kMonitor), "Mon Start");
}

// The adapter pulled in the middle of an exchange: one message, the port
// closed, and the buttons of a closed port, also when the monitor was
// running.
TEST_F(DialogTest, APortThatGoesAwayLeavesThePortClosedState) {
    for (bool monitoring : {false, true}) {
        sim::FaultOptions unplug;
        unplug.hangupAfter = 1;  // the line hangs up after the first reply
        test::RunningSim sim(unplug);
        FakeHost host;
        DialogUnderTest d(host);
        d.dlg.Text(idc::kPort) = sim.Device();
        d.layer.OnCommand(idc::kOpen);
        ASSERT_NE(g_hComm, platform::kInvalidPort);
        if (monitoring) {
            d.layer.OnCommand(idc::kMonitor);
            for (int tick = 0; tick < 8 && g_bMonitoring; ++tick) d.layer.OnTimer();
        } else {
            d.layer.OnCommand(idc::kBuzzOff);
            d.layer.OnCommand(idc::kBuzzOff);
        }
        EXPECT_EQ(host.messages, std::vector<std::string>{PortGoneMessage(sim.Device())})
            << monitoring;
        EXPECT_EQ(g_hComm, platform::kInvalidPort);
        EXPECT_EQ(EnabledPushButtons(d.dlg), kPortClosed) << monitoring;
        EXPECT_FALSE(g_bMonitoring);
        EXPECT_FALSE(d.timer.running);
        EXPECT_EQ(d.dlg.Text(idc::kMonitor), monitoring ? "Mon Start" : "MONITOR");
        CloseCommPort();
    }
}

// Open works on a port where no controller answers (the wrong COM port,
// the controller off): each command that waits in vain shows one box, "RES
// TO" first and then what to check on which port; the port stays open, and
// a monitor that waited in vain stops as Mon Stop would stop it.
TEST_F(DialogTest, ASilentControllerIsExplainedOnceForEachCommand) {
    sim::FaultOptions silent;
    silent.silent = true;
    test::RunningSim sim(silent);
    FakeHost host;
    DialogUnderTest d(host);
    d.dlg.Text(idc::kPort) = sim.Device() + "(test line)";
    d.layer.OnCommand(idc::kOpen);
    ASSERT_NE(g_hComm, platform::kInvalidPort);
    const std::string expected = ReplyTimeoutText(sim.Device(), sim.Device());
    std::set<int> open = kPortOpen;
    open.erase(idc::kOpen);
    for (int command : {idc::kRead, idc::kBuzzOff, idc::kMonitor}) {
        host.messages.clear();
        d.layer.OnCommand(command);
        for (int tick = 0; tick < 4 && g_bMonitoring; ++tick) d.layer.OnTimer();
        EXPECT_EQ(host.messages, std::vector<std::string>{expected}) << command;
        EXPECT_NE(g_hComm, platform::kInvalidPort) << command;
        EXPECT_EQ(EnabledPushButtons(d.dlg), open) << command;
    }
    EXPECT_FALSE(g_bMonitoring);
    EXPECT_FALSE(d.timer.running);
    EXPECT_EQ(d.dlg.Text(idc::kMonitor), "Mon Start");
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].rfind("RES TO\n", 0), 0u) << host.messages[0];
    EXPECT_NE(host.messages[0].find(sim.Device()), std::string::npos) << host.messages[0];
}

// READ, Save and Initialize hold the dialog through their exchanges: the
// wait cursor is up for every message of the run, and down after it. The
// port is closed, so each exchange fails at once with its message.
TEST_F(DialogTest, BusyCommandsRunUnderTheWaitCursor) {
    struct Case {
        int command;
        bool busy;
    };
    const Case cases[] = {
        {idc::kRead, true},     {idc::kSaveSettings, true}, {idc::kInitializeSettings, true},
        {idc::kBuzzOff, false}, {idc::kThClose, false},
    };
    for (const Case& c : cases) {
        FakeHost host;
        host.answerOk = true;
        DialogUnderTest d(host);
        d.dlg.Text(idc::kThrottleClosed) = "1100";
        d.layer.OnCommand(c.command);
        ASSERT_FALSE(host.cursorAtMessage.empty()) << c.command;
        EXPECT_EQ(host.cursorAtMessage,
                  std::vector<int>(host.cursorAtMessage.size(), c.busy ? 1 : 0))
            << c.command;
        const std::vector<bool> cursor =
            c.busy ? std::vector<bool>{true, false} : std::vector<bool>{};
        EXPECT_EQ(host.cursorCalls, cursor) << c.command;
    }
}

// Every command identifier reaches its own handler, by what it sends (or
// asks, or changes); identifiers the map does not name do nothing.
TEST_F(DialogTest, EveryCommandIdReachesItsHandler) {
    test::RecordingPeer peer([](std::string_view) { return std::string("OK"); });
    struct Case {
        int id;
        const char* sends;  // the first command's start; empty: sends nothing
        const char* asks = "";
        int checks = 0;  // the radio button checked afterwards
    };
    const Case cases[] = {
        {idc::kRead, "commr"},
        {idc::kThClose, "tl 1"},
        {idc::kThOpen, "th 1"},
        {idc::kThIdle, "ti 1"},
        {idc::kThReturn, "tf"},
        {idc::kBuzzOff, "bzoff"},
        {idc::kSaveSettings, "", "Save settings ?"},
        {idc::kInitializeSettings, "", "Initialize settings ?"},
        {idc::kPwm, "", "", idc::kPwm},
        {idc::kSbus2, "", "", idc::kSbus2},
        {idc::kSbus, "", "", idc::kSbus},
        {idc::kRs485, "", "", idc::kRs485},
        {1034, "ts 1"},
        {1035, "ft 1"},
        {1036, "fsi 1"},
        {1037, "fsr 1"},
        {1038, "hta "},
        {1044, "ptr 1"},
        {1045, "ptw 1 1"},
        {1047, "is 1"},
        {1062, "ha "},
        {1063, "strcw "},
        {1072, "thrcw "},
        {1073, "trmcw "},
        {1074, "kilcw "},
        {1085, "ms 1"},
        {kOkCommand, ""},
        {1039, ""},
        {idc::kPort, ""},
        {idc::kCurrent1, ""},
        {9999, ""},
    };
    for (const Case& c : cases) {
        FakeHost host;
        DialogUnderTest d(host, /*numberedEdits=*/true);
        d.dlg.Text(idc::kPort) = peer.Device();
        d.layer.OnCommand(idc::kOpen);
        ASSERT_NE(g_hComm, platform::kInvalidPort);
        for (auto& [id, text] : d.dlg.state.text) {
            if (text.empty() && id != idc::kMonitorText) text = "1";
        }
        for (auto& [id, index] : d.dlg.state.selected) index = 0;
        peer.Clear();
        const MemoryDialog::State before = d.dlg.state;

        d.layer.OnCommand(c.id);
        const std::vector<std::string> sent = peer.Commands();
        if (*c.sends) {
            ASSERT_FALSE(sent.empty()) << c.id;
            EXPECT_EQ(sent[0].rfind(c.sends, 0), 0u) << c.id << ": " << sent[0];
        } else {
            EXPECT_TRUE(sent.empty()) << c.id << ": " << sent.size() << " commands";
        }
        EXPECT_EQ(host.questions,
                  *c.asks ? std::vector<std::string>{c.asks} : std::vector<std::string>{})
            << c.id;
        for (int radio : {idc::kPwm, idc::kSbus2, idc::kSbus, idc::kRs485}) {
            if (c.checks) {
                EXPECT_EQ(d.dlg.Checked(radio), radio == c.checks) << c.id;
            }
        }
        if (!*c.sends && !*c.asks && !c.checks) {
            EXPECT_TRUE(d.dlg.state == before) << c.id;
        }
        EXPECT_EQ(host.ended, 0) << c.id;
        EXPECT_TRUE(CZN62Dlg::HasCommand(c.id) || (!*c.sends && !c.checks)) << c.id;
        CloseCommPort();
    }
}

// The link's and the settings code's messages and questions reach the
// host while the dialog lives, and the defaults afterwards.
TEST_F(DialogTest, ApplicationMessagesGoToTheHostWhileTheDialogLives) {
    FakeHost host;
    host.answerOk = true;
    {
        DialogUnderTest d(host);
        AppMessageBox("Open Err10");
        EXPECT_TRUE(AppConfirm("Save settings ?"));
    }
    AppMessageBox("after");
    EXPECT_FALSE(AppConfirm("Initialize settings ?"));
    EXPECT_EQ(host.messages, std::vector<std::string>{"Open Err10"});
    EXPECT_EQ(host.questions, std::vector<std::string>{"Save settings ?"});
}

TEST_F(DialogTest, PortListOpeningBringsInThePortsPresentNow) {
    FakeHost host;
    DialogUnderTest d(host);
    host.present = {"/dev/ttyACM0(Arduino)", "/dev/ttyUSB0"};
    d.dlg.Text(idc::kPort) = "COM5";
    d.layer.OnPortListOpening();
    EXPECT_EQ(host.portItems, host.present);
    EXPECT_EQ(d.dlg.Text(idc::kPort), "COM5");
}

}  // namespace
}  // namespace zn84
