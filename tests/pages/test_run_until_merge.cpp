// Stands in for plans/test_run.cpp until it lands on this branch.
#include "plans/test_run.h"

namespace zn84::plans {
std::string_view StepResultName(StepResult result) {
    return result == StepResult::kPass ? "PASS" : result == StepResult::kFail ? "FAIL" : "NOT RUN";
}
const StepOutcome* TestRun::FirstFailure() const {
    for (const StepOutcome& s : steps)
        if (s.result == StepResult::kFail) return &s;
    return nullptr;
}
}  // namespace zn84::plans
