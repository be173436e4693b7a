/*
 * Tests ParseTestPlan and LoadTestPlan, which turn TOML text or a file into a PlanParse that holds
 * either a plan of ordered steps or error lines of the form file:line: message. The checks cover
 * the shipped example, the fields each step kind fills in, exactly one refusal per faulty plan,
 * several faults reported in line order, and text that is not TOML. MergedMonitorLimits then takes
 * an already parsed plan, joins the limits of its monitor steps, and refuses two steps that set
 * different limits on the same value.
 */
#include "plans/test_plan.h"

#include <gtest/gtest.h>

#include <string>

namespace zn84::plans {
namespace {

TEST(TestPlan, ShippedExampleUsesEveryStepKind) {
    // Reads the example under the source tree, so the build must define ZN84_SOURCE_DIR.
    const std::string path = std::string(ZN84_SOURCE_DIR) + "/examples/bench-test.toml";
    const PlanParse parsed = LoadTestPlan(path);
    ASSERT_TRUE(parsed.plan) << (parsed.errors.empty() ? "" : parsed.errors[0]);
    bool seen[6] = {};
    // The kind is cast to int to index seen, so this relies on every StepKind value lying from 0
    // to 5.
    for (const PlanStep& s : parsed.plan->steps) seen[static_cast<int>(s.kind)] = true;
    for (int k = 0; k < 6; ++k)
        EXPECT_TRUE(seen[k]) << StepKindName(static_cast<StepKind>(k)) << " missing";
    EXPECT_FALSE(parsed.plan->profile.empty());
}

TEST(TestPlan, ReadsEachStepWithItsLineAndTimeLimit) {
    const PlanParse parsed = ParseTestPlan(R"(profile = "p.json"

[[step]]
verify = "profile"

[[step]]
throttle = "open"
value = 1800
timeout = 2.5

[[step]]
wait = 3

[[step]]
monitor = 10
[step.limits]
supply_V = { min = 11.5, max = 14 }
run = { must_change = true }

[[step]]
totals = "not-backwards"
limits.power_consumption_w = { min = 0 }
)",
                                           "p.toml");
    ASSERT_TRUE(parsed.plan) << parsed.errors[0];
    const auto& steps = parsed.plan->steps;
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_EQ(parsed.plan->profile, "p.json");
    EXPECT_EQ(steps[0].verify, VerifyScope::kProfile);
    EXPECT_EQ(steps[1].line, 6);
    EXPECT_EQ(steps[1].throttle, ThrottleMove::kOpen);
    EXPECT_EQ(steps[1].throttleValue, 1800);
    EXPECT_DOUBLE_EQ(steps[1].timeoutS, 2.5);
    // A wait step without a timeout gets DefaultTimeout for its kind and length, which must come
    // out above the 3 s wait itself.
    EXPECT_DOUBLE_EQ(steps[2].timeoutS, DefaultTimeout(StepKind::kWait, 3));
    EXPECT_GT(steps[2].timeoutS, 3);
    // Limits keep the order they are written in, supply_V then run, and each field is an index
    // into kMonitorFields.
    ASSERT_EQ(steps[3].limits.size(), 2u);
    EXPECT_EQ(kMonitorFields[steps[3].limits[0].field].key, "supply_V");
    EXPECT_EQ(steps[3].limits[0].limit.min, 11.5);
    EXPECT_EQ(steps[3].limits[0].limit.max, 14.0);
    EXPECT_TRUE(steps[3].limits[1].limit.mustChange);
    EXPECT_EQ(steps[4].totals, TotalsCheck::kNotBackwards);
    ASSERT_EQ(steps[4].totalLimits.size(), 1u);
    // In a totals step the limits go to totalLimits; power_consumption_w is counter 3, its fourth
    // place in the list that the unknown-counter error names.
    EXPECT_EQ(steps[4].totalLimits[0].total, 3u);
}

// Each plan is refused with exactly one line naming the file, the line of
// the fault and what is wrong.
TEST(TestPlan, RefusesWithOneLinePerFault) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"[[step]]\nwait = 1\n[[step]]\nsleep = 2\n",
         "t.toml:3: step says what to do with none of verify, throttle, buzz-off, wait, monitor, "
         "totals"},
        {"[[step]]\nwait = 1\nvalue = 3\n", "t.toml:3: unknown key 'value' in a wait step"},
        {"[[step]]\nwait = 1\nmonitor = 3\n",
         "t.toml:3: a step does one thing: this one says both wait and monitor"},
        {"[[step]]\nmonitor = 5\nlimits.volts = { max = 3 }\n",
         "t.toml:3: no live value 'volts' (the keys are the columns of zn84ctl monitor)"},
        {"[[step]]\nmonitor = 5\nlimits.head_C = { min = 90, max = 10 }\n",
         "t.toml:3: head_C: min 90 is above max 10"},
        {"[[step]]\nmonitor = 5\nlimits.head_C = { max = \"hot\" }\n",
         "t.toml:3: head_C.max must be a number"},
        {"[[step]]\nmonitor = 5\nlimits.head_C = { maximum = 3 }\n",
         "t.toml:3: unknown key 'maximum' in the limit on head_C (min, max, must_change)"},
        {"[[step]]\nmonitor = 5\nlimits.head_C = {}\n",
         "t.toml:3: limit on head_C limits nothing: give min, max or must_change = true"},
        {"[[step]]\nwait = -1\n", "t.toml:2: wait must be 0 or more seconds, not -1"},
        {"[[step]]\nmonitor = 0\n", "t.toml:2: monitor must be above 0 seconds, not 0"},
        {"[[step]]\nverify = \"all\"\ntimeout = -2\n",
         "t.toml:3: timeout must be above 0 seconds, not -2"},
        {"[[step]]\nmonitor = 30\ntimeout = 10\n",
         "t.toml:3: timeout 10 s is shorter than the monitor of 30 s"},
        {"[[step]]\nthrottle = \"idle\"\n",
         "t.toml:2: throttle = \"idle\" needs a value (servo position in us)"},
        {"[[step]]\nthrottle = \"return\"\nvalue = 5\n",
         "t.toml:3: throttle = \"return\" takes no value"},
        {"[[step]]\nthrottle = \"half\"\n",
         "t.toml:2: throttle must be one of closed, idle, open, return"},
        {"[[step]]\nthrottle = \"open\"\nvalue = 1.5\n",
         "t.toml:3: value must be a whole number of us from 0 to 65535"},
        {"[[step]]\nverify = \"profile\"\n",
         "t.toml:2: verify = \"profile\" but the plan names no profile"},
        {"[[step]]\nbuzz-off = false\n", "t.toml:2: buzz-off takes true"},
        {"[[step]]\ntotals = \"within\"\n",
         "t.toml:2: totals = \"within\" needs limits, such as limits.total_operation_time = { max "
         "= 3600 }"},
        {"[[step]]\ntotals = \"within\"\nlimits.hours = { max = 1 }\n",
         "t.toml:3: no lifetime counter 'hours' (total_operation_time, total_fuel_consumption_ml, "
         "generated_electricity_w, power_consumption_w)"},
        {"[[step]]\ntotals = \"within\"\nlimits.power_consumption_w = { must_change = true }\n",
         "t.toml:3: unknown key 'must_change' in the limit on power_consumption_w (min, max)"},
        {"profile = 3\n[[step]]\nwait = 1\n",
         "t.toml:1: profile must be the path of a profile file, in quotes"},
        {"version = 2\n[[step]]\nwait = 1\n",
         "t.toml:1: unknown key 'version' (a plan has profile and [[step]]s)"},
        {"step = 5\n", "t.toml:1: step must be written as [[step]] tables"},
        {"profile = \"p.json\"\n", "t.toml:1: the plan has no [[step]]"},
    };
    for (const Case& c : cases) {
        const PlanParse parsed = ParseTestPlan(c.text, "t.toml");
        EXPECT_FALSE(parsed.plan) << c.text;
        // Exactly one error per case, so one fault must not also raise a second error that follows
        // from it.
        ASSERT_EQ(parsed.errors.size(), 1u) << c.text;
        EXPECT_EQ(parsed.errors[0], c.error) << c.text;
    }
}

TEST(TestPlan, NotTomlNamesTheLineOfTheFault) {
    const PlanParse parsed = ParseTestPlan("[[step]]\nwait = 1\nwait = 2\n", "t.toml");
    ASSERT_EQ(parsed.errors.size(), 1u);
    EXPECT_EQ(parsed.errors[0].rfind("t.toml:3: ", 0), 0u) << parsed.errors[0];
    // Bytes that are no text; a table header the TOML reader asserts on; an
    // accented letter where white space may stand, which its white-space
    // table takes for unreachable.
    for (const std::string& text : {std::string("\x00\xff\x01", 3), std::string("[}"),
                                    std::string("[ \xc3\xa9]"), std::string("t=i\n")}) {
        const PlanParse bad = ParseTestPlan(text, "t.toml");
        ASSERT_EQ(bad.errors.size(), 1u);
        EXPECT_EQ(bad.errors[0].rfind("t.toml:1: ", 0), 0u) << bad.errors[0];
        EXPECT_EQ(bad.errors[0].find('\n'), std::string::npos) << bad.errors[0];
    }
}

TEST(TestPlan, ReportsEveryFaultInLineOrder) {
    const PlanParse parsed = ParseTestPlan(
        "[[step]]\nmonitor = 5\nlimits.nope = { max = 1 }\n[[step]]\nwait = -3\n", "t.toml");
    ASSERT_EQ(parsed.errors.size(), 2u);
    EXPECT_EQ(parsed.errors[0].substr(0, 9), "t.toml:3:");
    EXPECT_EQ(parsed.errors[1].substr(0, 9), "t.toml:5:");
}

TEST(TestPlan, MergesMonitorLimitsAndRefusesConflicts) {
    const auto plan = ParseTestPlan(R"([[step]]
monitor = 5
limits.head_C = { max = 200 }
[[step]]
monitor = 5
limits.head_C = { max = 200 }
limits.rpm = { min = 1 }
)",
                                    "t.toml");
    ASSERT_TRUE(plan.plan);
    const MergedLimits merged = MergedMonitorLimits(*plan.plan, "t.toml");
    EXPECT_TRUE(merged.errors.empty());
    // A limit given twice in the same form counts once, so head_C and rpm make 2 merged limits.
    EXPECT_EQ(merged.limits.size(), 2u);

    const auto conflict = ParseTestPlan(
        "[[step]]\nmonitor = 5\nlimits.head_C = { max = 200 }\n[[step]]\nmonitor = 5\n"
        "limits.head_C = { max = 150 }\n",
        "t.toml");
    ASSERT_TRUE(conflict.plan);
    const MergedLimits refused = MergedMonitorLimits(*conflict.plan, "t.toml");
    ASSERT_EQ(refused.errors.size(), 1u);
    EXPECT_EQ(refused.errors[0],
              "t.toml:4: the limit on head_C differs from the one in the step at line 1");
}

TEST(TestPlan, MissingFileIsOneLine) {
    const PlanParse parsed = LoadTestPlan("/nonexistent/plan.toml");
    EXPECT_FALSE(parsed.plan);
    ASSERT_EQ(parsed.errors.size(), 1u);
    // A file that cannot be read gives one error that starts with the path and ": ", with no line
    // number.
    EXPECT_EQ(parsed.errors[0].rfind("/nonexistent/plan.toml: ", 0), 0u);
}

}  // namespace
}  // namespace zn84::plans
