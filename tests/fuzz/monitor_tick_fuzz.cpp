// The monitor's tick cycle with the controller's MON replies from the fuzz
// input: sends on one tick, receives on the next, stops itself when a reply
// does not come, and shows every sample whole. The ticks arrive 250 ms of
// virtual time apart, so a slow reply or a late one meets the tick as it
// would on a real line.
//
// Input: a count of steps, the steps (tick, toggle a sensor box, press
// MONITOR), then the line script (fake_line.h), one segment per "MON".
#include <algorithm>

#include "monitor/monitor_poll.h"
#include "res/dialog_template.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/link_session.h"
#include "tests/monitor/monitor_fakes.h"

namespace {

using zn84::test::FakeMonitorDialog;
using zn84::test::FakeMonitorTimer;

constexpr std::size_t kMaxSteps = 64;
constexpr unsigned kTickMs = zn84::g_nSamplePeriod / 2;

constexpr int kSensorBoxes[zn84::kSensorCount] = {
    zn84::idc::kCurrent1, zn84::idc::kCurrent2, zn84::idc::kCurrent3,   zn84::idc::kCurrent4,
    zn84::idc::kVoltage1, zn84::idc::kVoltage2, zn84::idc::kFuelLevel1, zn84::idc::kFuelLevel2,
};

constexpr int kExchangeButtons[] = {
    zn84::idc::kRead,
    zn84::idc::kThClose,
    zn84::idc::kThOpen,
    zn84::idc::kThIdle,
    zn84::idc::kThReturn,
    zn84::idc::kSaveSettings,
    zn84::idc::kInitializeSettings,
    zn84::idc::kBuzzOff,
};

std::size_t Lines(const std::string& text) {
    std::size_t lines = 0;
    for (std::size_t pos = 0; (pos = text.find("\r\n", pos)) != std::string::npos; pos += 2)
        ++lines;
    return lines;
}

// The monitor and its buttons agree with whether it runs, and only a
// running monitor has a timer.
void CheckState(const FakeMonitorDialog& dlg, const FakeMonitorTimer& timer) {
    FUZZ_CHECK(!zn84::g_bTimerBusy, "a tick ended still marked busy");
    FUZZ_CHECK(zn84::g_bMonitoring == (timer.running != 0),
               std::string("monitoring is ") + (zn84::g_bMonitoring ? "on" : "off") +
                   " but the timer " + (timer.running != 0 ? "runs" : "is stopped"));
    // With the port closed under it (its device went away) the dialog shows
    // the closed state instead, which is the front end's business.
    for (int id : kExchangeButtons) {
        if (zn84::g_hComm == platform::kInvalidPort) break;
        FUZZ_CHECK(dlg.Enabled(id) != zn84::g_bMonitoring,
                   "button " + std::to_string(id) + (dlg.Enabled(id) ? " enabled" : " disabled") +
                       " while monitoring is " + (zn84::g_bMonitoring ? "on" : "off"));
    }
    const std::string expected = zn84::g_bMonitoring ? "Mon Stop" : "Mon Start";
    FUZZ_CHECK(dlg.ControlBytes(zn84::idc::kMonitor) == expected,
               "MONITOR reads \"" + dlg.ControlBytes(zn84::idc::kMonitor) + "\"");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzinput::Reader in(data, size);
    std::vector<std::uint8_t> steps(std::min<std::size_t>(in.Byte(), kMaxSteps));
    for (std::uint8_t& step : steps) step = in.Byte();
    fuzzlink::Begin(in.Rest(), in.RestSize(), false);
    zn84::test::ResetMonitorState("");
    const int heartbeatAtStart = zn84::g_nHeartbeat;

    FakeMonitorDialog dlg;
    dlg.text[zn84::idc::kMonitor] = "Mon Start";
    FakeMonitorTimer timer;
    zn84::OnMonitorButton(dlg, timer);
    int samples = 0;

    for (std::uint8_t step : steps) {
        fuzzlink::Messages().clear();
        switch (step % 4) {
            case 0:
            case 1: {
                // Ticks come only from a running timer.
                fuzzline::AdvanceMs(kTickMs);
                if (timer.running == 0) break;
                dlg.writes.clear();
                const bool receiving = zn84::g_bReplyPending;
                zn84::OnMonitorTick(dlg, timer);
                const std::vector<std::string> frames = fuzzline::TakeFrames();
                FUZZ_CHECK(
                    frames.empty() || (frames.size() == 1 && frames[0] == "MON" && !receiving),
                    "a tick sent \"" + fuzzcheck::Show(frames.empty() ? "" : frames[0]) + "\"");
                if (!receiving) break;
                const bool shown =
                    std::count(dlg.writes.begin(), dlg.writes.end(), zn84::idc::kMonitorText) > 0;
                // A receive either shows a sample or, having told the user, stops.
                FUZZ_CHECK(shown != !zn84::g_bMonitoring,
                           std::string("a receive tick ") +
                               (shown ? "showed a sample" : "showed nothing") +
                               " and monitoring is " + (zn84::g_bMonitoring ? "on" : "off"));
                // (A stop can come without a message of its own: an empty
                // reply frame reads as -1, and the user was told once already
                // when the device went away.)
                FUZZ_CHECK(!shown || fuzzlink::Messages().empty(),
                           "a sample shown, and also \"" + fuzzlink::Messages()[0] + "\"");
                if (!shown) break;
                const std::string& text = dlg.text[zn84::idc::kMonitorText];
                std::size_t sensors = 0;
                for (int id : kSensorBoxes) sensors += dlg.IsControlChecked(id) ? 1 : 0;
                FUZZ_CHECK(Lines(text) == 15 + sensors, std::to_string(Lines(text)) +
                                                            " lines in the monitor box with " +
                                                            std::to_string(sensors) + " sensors");
                const bool star = (heartbeatAtStart + samples) % 2 == 0;
                FUZZ_CHECK(text.ends_with(star ? "\r\n*\r\n" : "\r\n-\r\n"),
                           "the heartbeat did not flip");
                ++samples;
                for (int id : {zn84::idc::kGeneratedPower, zn84::idc::kPowerConsumption,
                               zn84::idc::kTotalTime, zn84::idc::kTotalFuel}) {
                    FUZZ_CHECK(std::count(dlg.writes.begin(), dlg.writes.end(), id) == 1,
                               "summary box " + std::to_string(id) + " not shown once");
                }
                break;
            }
            case 2: {
                const int box = kSensorBoxes[(step / 4) % zn84::kSensorCount];
                dlg.SetControlChecked(box, !dlg.IsControlChecked(box));
                break;
            }
            case 3:
                // The user opens the port again after it went away.
                if (zn84::g_hComm == platform::kInvalidPort) fuzzlink::OpenPort();
                zn84::OnMonitorButton(dlg, timer);
                fuzzline::TakeFrames();
                break;
        }
        CheckState(dlg, timer);
    }
    if (zn84::g_bMonitoring) zn84::OnMonitorButton(dlg, timer);
    fuzzlink::End();
    return 0;
}
