// The live-value switches: a bench plan's FAIL paths are tried against the
// simulator, so a value must show exactly what the switch says, in the
// field's unit, and everything else must stay as the model makes it.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <variant>

#include "sim/controller_model.h"
#include "sim/live_switches.h"

namespace zn84::sim {
namespace {

constexpr std::size_t kSupply = 2, kHeadTemp = 6, kSpeed = 10, kRunTime = 12, kTotalTime = 23;

std::array<std::uint32_t, kMonitorFields> At(ControllerModel& model, std::uint32_t ms) {
    model.Handle("MON", ms);  // the model advances on a command, as on the line
    return model.MonitorValues();
}

LiveValue Parsed(LiveSwitch kind, std::string_view text) {
    const auto parsed = ParseLiveValue(kind, text);
    EXPECT_TRUE(std::holds_alternative<LiveValue>(parsed)) << text;
    return std::holds_alternative<LiveValue>(parsed) ? std::get<LiveValue>(parsed)
                                                     : LiveValue{kind, 0, 0};
}

TEST(LiveValues, SwitchesSetMoveOrHoldOneValueAndLeaveTheRest) {
    ControllerModel plain, changed;
    ApplyLiveValue(changed, Parsed(LiveSwitch::kLive, "supply_V=10.5"), 0);  // tenths of a volt
    ApplyLiveValue(changed, Parsed(LiveSwitch::kDrift, "head_C=2"), 0);
    At(plain, 30'000);
    At(changed, 30'000);
    ApplyLiveValue(changed, Parsed(LiveSwitch::kFreeze, "run"), 30'000);
    const auto heldRun = changed.MonitorValues()[kRunTime];
    EXPECT_GT(heldRun, 0u);

    const auto p = At(plain, 90'000);
    const auto c = At(changed, 90'000);
    EXPECT_EQ(c[kSupply], 105u);
    EXPECT_EQ(static_cast<std::int16_t>(c[kHeadTemp]),
              static_cast<std::int16_t>(p[kHeadTemp]) + 180);
    EXPECT_EQ(c[kRunTime], heldRun);  // the heartbeat stopped ...
    EXPECT_GT(p[kRunTime], heldRun);  // ... where the engine ran on
    for (std::size_t i : {kSpeed, kTotalTime}) EXPECT_EQ(c[i], p[i]) << i;
    // READ's totals are the monitor's counters, overrides included.
    ControllerModel stopped, fresh;
    ApplyLiveValue(stopped, Parsed(LiveSwitch::kFreeze, "total"), 0);
    EXPECT_EQ(stopped.Handle("TOT", 90'000), fresh.Handle("TOT", 0));
}

TEST(LiveValues, ValuesPastWhatAFieldCarriesStayAtItsEnds) {
    ControllerModel model;
    ApplyLiveValue(model, Parsed(LiveSwitch::kLive, "head_C=-5"), 0);
    ApplyLiveValue(model, Parsed(LiveSwitch::kLive, "rpm=99999"), 0);
    ApplyLiveValue(model, Parsed(LiveSwitch::kDrift, "total=-1000000000"), 0);
    const auto v = At(model, 20'000);
    EXPECT_EQ(v[kHeadTemp], 0xFFFBu);  // a signed 16-bit field carries its pattern
    EXPECT_EQ(v[kSpeed], 0x7FFFu);
    EXPECT_EQ(v[kTotalTime], 0u);
}

TEST(LiveValues, BadSwitchTextsAreRefusedWithTheReason) {
    struct Case {
        LiveSwitch kind;
        std::string text;
        std::string says;
    };
    const Case cases[] = {
        {LiveSwitch::kLive, "supply_V", "KEY=NUMBER"},
        {LiveSwitch::kLive, "supply_V=", "KEY=NUMBER"},
        {LiveSwitch::kLive, "supply_V=1x", "KEY=NUMBER"},
        {LiveSwitch::kDrift, "head_C=nan", "KEY=NUMBER"},
        {LiveSwitch::kLive, "=3", "no live value"},
        {LiveSwitch::kLive, "volts=3", "head_C"},
        {LiveSwitch::kFreeze, "", "no live value"},
        {LiveSwitch::kFreeze, "run=1", "no live value"},
    };
    for (const Case& c : cases) {
        const auto parsed = ParseLiveValue(c.kind, c.text);
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << c.text;
        EXPECT_NE(std::get<std::string>(parsed).find(c.says), std::string::npos)
            << c.text << ": " << std::get<std::string>(parsed);
    }
}

}  // namespace
}  // namespace zn84::sim
