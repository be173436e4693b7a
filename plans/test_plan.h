#pragma once
// A bench test plan: the file a technician writes (TOML), checked whole
// before anything goes to a unit. Every error is one line "FILE:LINE: what
// is wrong", and a plan with any error is refused as a whole.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plans/live_limits.h"

namespace zn84::plans {

enum class StepKind { kVerify, kThrottle, kBuzzOff, kWait, kMonitor, kTotals };

// The step's key in the file ("buzz-off").
std::string_view StepKindName(StepKind kind);

enum class VerifyScope { kAll, kProfile };
enum class ThrottleMove { kClosed, kIdle, kOpen, kReturn };
enum class TotalsCheck { kWithin, kNotBackwards };

struct TotalLimit {
    std::size_t total = 0;  // index into kTotals (settings/catalogue.h), by key
    ValueLimit limit;       // mustChange is never set here
};

struct PlanStep {
    StepKind kind = StepKind::kWait;
    int line = 0;         // where its [[step]] starts
    double timeoutS = 0;  // the given one or the kind's default
    VerifyScope verify = VerifyScope::kAll;
    ThrottleMove throttle = ThrottleMove::kReturn;
    long long throttleValue = 0;  // servo position in us; not for return
    double seconds = 0;           // wait and monitor
    LiveLimits limits;            // monitor
    TotalsCheck totals = TotalsCheck::kWithin;
    std::vector<TotalLimit> totalLimits;  // totals
};

struct TestPlan {
    std::string profile;  // as written, relative to the plan's folder; empty for none
    std::vector<PlanStep> steps;
};

struct PlanParse {
    std::optional<TestPlan> plan;     // only when there is no error
    std::vector<std::string> errors;  // "FILE:LINE: what is wrong", in line order
};

// The time limit of a step that gives none.
double DefaultTimeout(StepKind kind, double seconds);

// `name` is how errors name the file.
PlanParse ParseTestPlan(std::string_view text, const std::string& name);

// The file a plan's `profile` names: the plan names it relative to its own
// folder (an absolute path stays as it is).
std::string ProfilePath(const std::string& planPath, const std::string& profile);

// Reads and parses the file at `path`.
PlanParse LoadTestPlan(const std::string& path);

// The limits of all the plan's monitor steps, merged: a key limited by two
// steps keeps one limit only when both say the same; otherwise an error
// naming the key and both lines.
struct MergedLimits {
    LiveLimits limits;
    std::vector<std::string> errors;
};
MergedLimits MergedMonitorLimits(const TestPlan& plan, const std::string& name);

}  // namespace zn84::plans
