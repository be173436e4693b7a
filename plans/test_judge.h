#pragma once
// Judging a test run's steps from what the unit answered: plain functions
// over values, so that every rule of PASS and FAIL is tested without a
// unit. The runner (zn84ctl test) does the talking and calls these.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plans/live_limits.h"
#include "plans/test_plan.h"
#include "plans/test_run.h"
#include "settings/settings_file.h"

namespace zn84::plans {

// What one step came to.
struct Judgement {
    bool passed = false;
    std::string detail;  // why it failed, or a short word on what it found
    std::vector<Measured> measured;
};

// "closed", "idle", "open", "return": as plans and the throttle command
// name the moves.
std::string_view ThrottleMoveName(ThrottleMove move);

// One line naming what the step does: "verify profile", "throttle idle
// 1200", "buzz-off", "wait 2 s", "monitor 10 s", "totals not-backwards".
std::string StepTitle(const PlanStep& step);

// Whether a step that took `seconds` ran out of its time limit, and the
// words for it.
bool RanOutOfTime(const PlanStep& step, double seconds);
std::string OutOfTimeDetail(const PlanStep& step);

// Every setting `wanted` names against what the unit holds: a FAIL names
// each setting that differs with both values.
Judgement JudgeVerify(const SettingValues& wanted, const SettingValues& unit);

// A monitor step's samples held to its limits: a FAIL names each value out
// of bounds (with its lowest and highest) or frozen; each limited value's
// lowest, highest and mean are measured ("supply_V min", ...). No sample at
// all is a FAIL.
Judgement JudgeMonitor(const LimitWatch& watch);

// A total as READ shows it ("     1234567", "12:34:56") as a number in the
// unit plans give its limits in (seconds for a time). Nothing when the text
// holds none.
std::optional<double> TotalNumber(std::string_view shown, bool isTime);

// The four totals (kTotals' order) as READ now shows them; nothing where
// the unit gave none.
using TotalsNow = std::array<std::optional<double>, 4>;

// A totals step: "within" holds each limited total to its limit;
// "not-backwards" holds each total to the value `earlier` measured for the
// same key (a previous run's totals; none known is a PASS that says so).
// Every total read is measured under its key.
Judgement JudgeTotals(const PlanStep& step, const TotalsNow& now,
                      const std::vector<Measured>* earlier);

// A number as measured values and details show it ("10.5", "360000"):
// every count a total can hold exactly.
std::string ShownNumber(double value);

// True when every step ran and passed (and there is at least one).
bool RunPassed(const std::vector<StepOutcome>& steps);

}  // namespace zn84::plans
