// The bench test plan reader on any bytes: it never crashes, and it either
// refuses the plan with errors that are each one line naming the file and a
// line, or gives a plan every step of which the runner can trust.
#include <string>
#include <string_view>

#include "plans/test_plan.h"
#include "settings/catalogue.h"
#include "tests/fuzz/fuzz_check.h"

using namespace zn84::plans;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const PlanParse parsed = ParseTestPlan(text, "f.toml");
    FUZZ_CHECK(parsed.plan.has_value() == parsed.errors.empty(),
               "a plan must come with no error, and errors with no plan");
    for (const std::string& e : parsed.errors) {
        FUZZ_CHECK(e.rfind("f.toml:", 0) == 0, "error does not name the file: " + e);
        FUZZ_CHECK(e.find('\n') == std::string::npos,
                   "error is not one line: " + fuzzcheck::Show(e));
        const std::size_t at = e.find(':', 7);
        FUZZ_CHECK(at != std::string::npos && at > 7 && e.find_first_not_of("0123456789", 7) == at,
                   "error names no line: " + fuzzcheck::Show(e));
    }
    if (!parsed.plan) return 0;
    FUZZ_CHECK(!parsed.plan->steps.empty(), "a plan with no step");
    for (const PlanStep& s : parsed.plan->steps) {
        FUZZ_CHECK(s.timeoutS > 0, "a step without a time limit");
        FUZZ_CHECK(s.seconds >= 0 && s.timeoutS >= s.seconds, "a step that outlasts its limit");
        for (const LiveLimit& l : s.limits) {
            FUZZ_CHECK(l.field < zn84::kMonitorFieldCount, "a limit on no field");
            FUZZ_CHECK(!(l.limit.min && l.limit.max && *l.limit.min > *l.limit.max),
                       "min above max");
        }
        for (const TotalLimit& l : s.totalLimits) {
            FUZZ_CHECK(l.total < zn84::kTotals.size(), "a limit on no counter");
            FUZZ_CHECK(!l.limit.mustChange, "must_change on a counter");
        }
    }
    const MergedLimits merged = MergedMonitorLimits(*parsed.plan, "f.toml");
    for (const std::string& e : merged.errors)
        FUZZ_CHECK(e.rfind("f.toml:", 0) == 0, "merge error does not name the file: " + e);
    return 0;
}
