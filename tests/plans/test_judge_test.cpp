// The rules of PASS and FAIL, without a unit: what a verify, monitor and
// totals step make of the values, the titles the runner prints, and when a
// step has run out of time.
#include "plans/test_judge.h"

#include <gtest/gtest.h>

#include "monitor/monitor_record.h"

namespace zn84::plans {
namespace {

// Wraps the TOML in a plan that has a profile line and one [[step]]. gtest builds the streamed
// message only on failure, so errors[0] is read only when there is an error. A failed parse
// returns an empty PlanStep, so the checks after it fail and do not crash.
PlanStep OnlyStep(const std::string& toml) {
    const PlanParse parsed = ParseTestPlan("profile = \"p.toml\"\n[[step]]\n" + toml, "p.toml");
    EXPECT_TRUE(parsed.errors.empty()) << parsed.errors[0];
    return parsed.plan ? parsed.plan->steps.at(0) : PlanStep{};
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(TestJudge, TitlesNameWhatEachStepDoes) {
    const std::pair<const char*, const char*> cases[] = {
        {"verify = \"all\"", "verify all"},
        {"verify = \"profile\"", "verify profile"},
        {"throttle = \"idle\"\nvalue = 1200", "throttle idle 1200"},
        {"throttle = \"return\"", "throttle return"},
        {"buzz-off = true", "buzz-off"},
        {"wait = 2.5", "wait 2.5 s"},
        {"monitor = 10", "monitor 10 s"},
        {"totals = \"not-backwards\"", "totals not-backwards"},
    };
    for (const auto& [toml, title] : cases) EXPECT_EQ(StepTitle(OnlyStep(toml)), title) << toml;
}

TEST(TestJudge, AStepRunsOutOfTimeOnlyPastItsLimit) {
    const PlanStep step = OnlyStep("wait = 1\ntimeout = 3");
    // The limit is inclusive: exactly 3 s is still in time, and 3.01 s is not.
    EXPECT_FALSE(RanOutOfTime(step, 3.0));
    EXPECT_TRUE(RanOutOfTime(step, 3.01));
    EXPECT_EQ(OutOfTimeDetail(step), "ran out of its time limit (3 s)");
}

// When every setting matches, the detail only counts them. Otherwise it names each setting with
// the unit's value and the wanted value, and a key missing from the unit reads "nothing".
TEST(TestJudge, VerifyNamesEverySettingThatDiffersWithBothValues) {
    const SettingValues wanted = {{"idling_speed_rpm", {{"2800"}}}, {"max_speed_rpm", {{"7500"}}}};
    SettingValues unit = wanted;
    const Judgement same = JudgeVerify(wanted, unit);
    EXPECT_TRUE(same.passed);
    EXPECT_EQ(same.detail, "2 settings as wanted");
    unit["idling_speed_rpm"] = {{"3000"}};
    unit.erase("max_speed_rpm");
    const Judgement j = JudgeVerify(wanted, unit);
    EXPECT_FALSE(j.passed);
    EXPECT_TRUE(Has(j.detail, "idling_speed_rpm: the unit holds 3000, not 2800")) << j.detail;
    EXPECT_TRUE(Has(j.detail, "max_speed_rpm: the unit holds nothing, not 7500")) << j.detail;
}

// Sets supply_V, in tenths of a volt, and 3V3_mV, and leaves every other field at 0.
MonitorRecord Sample(std::uint32_t supplyTenths, std::uint32_t v33) {
    MonitorRecord r;
    r.complete = true;
    for (std::size_t i = 0; i < kMonitorFieldCount; ++i) {
        const std::string_view key = kMonitorFields[i].key;
        r.values[i] = key == "supply_V" ? supplyTenths : key == "3V3_mV" ? v33 : 0;
    }
    return r;
}

// supply_V has a min of 11.0 V, and 3V3_mV must change. In the second case, 105 tenths is 10.5 V,
// below 11, so the step fails and reports lowest 10.5 and highest 12. In the third case, 3V3 stays
// 3300. With no samples at all, the step fails as well.
TEST(TestJudge, MonitorFailsOnABoundCrossedOrAFrozenHeartbeatAndMeasuresEachValue) {
    const PlanStep step = OnlyStep(
        "monitor = 1\nlimits.supply_V = { min = 11.0 }\nlimits.3V3_mV = { must_change = true }");
    struct Case {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> samples;  // supply (tenths), 3V3
        bool passed;
        const char* detail;
    };
    const Case cases[] = {
        {{{120, 3300}, {125, 3301}}, true, "every value held over 2 samples"},
        {{{120, 3300}, {105, 3301}}, false, "supply_V out of its limits (lowest 10.5, highest 12)"},
        {{{120, 3300}, {121, 3300}}, false, "3V3_mV never changed (3300 throughout)"},
        {{}, false, "no sample was taken"},
    };
    for (const Case& c : cases) {
        LimitWatch watch(step.limits);
        for (const auto& [supply, v33] : c.samples) watch.Add(Sample(supply, v33));
        const Judgement j = JudgeMonitor(watch);
        EXPECT_EQ(j.passed, c.passed) << c.detail;
        EXPECT_EQ(j.detail, c.detail);
    }
    LimitWatch watch(step.limits);
    watch.Add(Sample(120, 3300));
    watch.Add(Sample(130, 3302));
    const Judgement j = JudgeMonitor(watch);
    // The two limited fields give three measured values each. Here supply_V's min is 120 tenths,
    // that is 12, and its mean is (12 + 13) / 2 = 12.5.
    ASSERT_EQ(j.measured.size(), 6u);
    EXPECT_EQ(j.measured[0].key, "supply_V min");
    EXPECT_EQ(j.measured[0].text, "12");
    EXPECT_EQ(j.measured[2].key, "supply_V mean");
    EXPECT_EQ(j.measured[2].text, "12.5");
}

TEST(TestJudge, TotalsAreReadAsShownAndATimeInSeconds) {
    EXPECT_EQ(TotalNumber("     1234567\r\n", false), 1234567.0);
    // With the time flag, "h:m:s" becomes seconds, and blanks around the colons are allowed. For
    // example, 134 : 17 : 53 gives 483,473 s. An empty part, a blank inside a number, a colon
    // without the flag and a minus sign all give nullopt.
    EXPECT_EQ(TotalNumber("12:34:56\r\n", true), 12 * 3600 + 34 * 60 + 56.0);
    EXPECT_EQ(TotalNumber("134 : 17 : 53\r\n", true), 134 * 3600 + 17 * 60 + 53.0);
    EXPECT_EQ(TotalNumber("1 :  : 2", true), std::nullopt);
    EXPECT_EQ(TotalNumber("", false), std::nullopt);
    EXPECT_EQ(TotalNumber("12 34", false), std::nullopt);
    EXPECT_EQ(TotalNumber("12:34", false), std::nullopt);
    EXPECT_EQ(TotalNumber("-5", false), std::nullopt);
}

TEST(TestJudge, TotalsWithinHoldEachLimitedTotal) {
    const PlanStep step =
        OnlyStep("totals = \"within\"\nlimits.total_operation_time = { max = 3600 }");
    // The max is inclusive: 3600 passes and 3601 fails. The second TotalsNow entry is reported as
    // total_fuel_consumption_ml.
    const TotalsNow ok = {3600, 10, 0, 0};
    EXPECT_TRUE(JudgeTotals(step, ok, nullptr).passed);
    const Judgement over = JudgeTotals(step, {3601, 10, 0, 0}, nullptr);
    EXPECT_FALSE(over.passed);
    EXPECT_EQ(over.detail, "total_operation_time is 3601, outside max 3600");
    ASSERT_EQ(over.measured.size(), 4u);
    EXPECT_EQ(over.measured[1].key, "total_fuel_consumption_ml");
    const Judgement none = JudgeTotals(step, {std::nullopt, 10, 0, 0}, nullptr);
    EXPECT_FALSE(none.passed);
    EXPECT_EQ(none.detail, "total_operation_time: the unit gave no count");
}

// Without earlier totals, the step passes with a note. Earlier values are matched by key, so
// "supply_V min" is ignored. Fuel at 50 now, against 51 before, fails the step.
TEST(TestJudge, TotalsNotBackwardsAgainstAnEarlierRun) {
    const PlanStep step = OnlyStep("totals = \"not-backwards\"");
    const TotalsNow now = {100, 50, 0, 0};
    const Judgement first = JudgeTotals(step, now, nullptr);
    EXPECT_TRUE(first.passed);
    EXPECT_EQ(first.detail, "no earlier totals of this unit to compare with");
    const std::vector<Measured> same = {{"total_operation_time", "100"},
                                        {"total_fuel_consumption_ml", "50"}};
    EXPECT_TRUE(JudgeTotals(step, now, &same).passed);
    const std::vector<Measured> higher = {{"total_fuel_consumption_ml", "51"},
                                          {"supply_V min", "99"}};
    const Judgement back = JudgeTotals(step, now, &higher);
    EXPECT_FALSE(back.passed);
    EXPECT_EQ(back.detail, "total_fuel_consumption_ml went backwards: 50, was 51");
}

TEST(TestJudge, ARunPassesOnlyWhenEveryStepPassed) {
    // Default-made steps have not passed. An empty list and a step appended later also make the
    // run fail.
    std::vector<StepOutcome> steps(2);
    EXPECT_FALSE(RunPassed({}));
    EXPECT_FALSE(RunPassed(steps));
    for (auto& s : steps) s.result = StepResult::kPass;
    EXPECT_TRUE(RunPassed(steps));
    steps.push_back({});
    EXPECT_FALSE(RunPassed(steps)) << "a step not run is no pass";
}

}  // namespace
}  // namespace zn84::plans
