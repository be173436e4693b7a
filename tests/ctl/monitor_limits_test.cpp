// zn84ctl monitor --limits against the simulator with a value pushed out of
// bounds: the CSV's last column names it in every row, the table marks it,
// and the summary of each limited value goes where it keeps the CSV clean.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <variant>

#include "platform/clock.h"
#include "sim/live_switches.h"
#include "tests/ctl/ctl_fixture.h"
#include "tests/ctl/run_ctl.h"
#include "tests/support/running_sim.h"

namespace zn84::test {
namespace {

// One monitor step limits supply_V to 11 to 15 and head_C to at most 400; these keys name the
// CSV's last column and the summary lines.
constexpr const char* kPlan = R"([[step]]
monitor = 5
limits.supply_V = { min = 11.0, max = 15.0 }
limits.head_C = { max = 400 }
)";

std::string PlanFile(const TempDir& dir, const std::string& text) {
    const std::string path = dir.File("plan.toml");
    std::ofstream(path) << text;
    return path;
}

// The value is parsed as a live switch would be and applied under the server's lock on the model;
// 10.5 V is below the plan's minimum of 11, and std::get throws if parsing did not give a value.
void BatteryLow(RunningSim& sim) {
    const auto v = sim::ParseLiveValue(sim::LiveSwitch::kLive, "supply_V=10.5");
    sim.Server().WithModel([&](sim::ControllerModel& model) {
        sim::ApplyLiveValue(model, std::get<sim::LiveValue>(v), platform::MilliClock());
    });
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Standard output is cut at each CRLF into the header and three rows; every data row names
// supply_V alone in its last column because head_C stays under its maximum, and the summary, with
// its "lowest", appears only on standard error.
TEST(CtlMonitorLimits, CsvNamesTheValuesOutOfBoundsAndSummarisesOnStandardError) {
    TempDir dir;
    RunningSim sim;
    BatteryLow(sim);
    const CtlResult r = RunCtl({"monitor", "--limits", PlanFile(dir, kPlan), "--count", "3",
                                "--interval", "100", "--csv", "-", "--port", sim.Device()});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> rows;
    for (std::size_t at = 0; at < r.out.size();) {
        const std::size_t end = r.out.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << r.out;
        rows.push_back(r.out.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_EQ(rows.size(), 4u) << r.out;
    EXPECT_EQ(rows[0].substr(rows[0].rfind(',')), ",limits");
    for (std::size_t i = 1; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].substr(rows[i].rfind(',')), ",supply_V") << rows[i];
    EXPECT_FALSE(Contains(r.out, "lowest"));
    EXPECT_TRUE(Contains(r.err, "limits: OUT OF LIMITS")) << r.err;
    EXPECT_TRUE(Contains(r.err,
                         "supply_V   lowest 10.5, highest 10.5, mean 10.5 V over 3 samples "
                         "(min 11, max 15): OUT"))
        << r.err;
    EXPECT_TRUE(Contains(r.err, "head_C")) << r.err;
    EXPECT_TRUE(Contains(r.err, "(max 400): ok")) << r.err;
}

// Not a terminal: no colour codes, the value out of bounds ends in "!".
TEST(CtlMonitorLimits, TableMarksTheValueWithoutColourCodesOffATerminal) {
    TempDir dir;
    RunningSim sim;
    BatteryLow(sim);
    // Output captured through a pipe is not a terminal, so the table must carry no escape byte and
    // mark the value with "!".
    const CtlResult r = RunCtl({"monitor", "--limits", PlanFile(dir, kPlan), "--count", "2",
                                "--interval", "100", "--port", sim.Device()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(Contains(r.out, "\x1b")) << r.out;
    EXPECT_TRUE(Contains(r.out, " 10.5! ")) << r.out;
    EXPECT_TRUE(Contains(r.out, "limits: OUT OF LIMITS")) << r.out;
}

// A bad plan or two steps at odds are refused before the port is opened.
TEST(CtlMonitorLimits, RefusesABadPlanBeforeOpeningThePort) {
    TempDir dir;
    const struct {
        const char* plan;
        const char* error;
    } cases[] = {
        {"[[step]]\nmonitor = 5\nlimits.volts = { max = 1 }\n",
         "plan.toml:3: no live value 'volts' (the keys are the columns of zn84ctl monitor)"},
        {"[[step]]\nmonitor = 5\nlimits.head_C = { max = 1 }\n[[step]]\nmonitor = 5\n"
         "limits.head_C = { max = 2 }\n",
         "plan.toml:4: the limit on head_C differs from the one in the step at line 1"},
        {"[[step]]\nwait = 5\n", "plan.toml: no monitor step limits a value"},
    };
    for (const auto& c : cases) {
        const CtlResult r =
            RunCtl({"monitor", "--limits", PlanFile(dir, c.plan), "--port", "/nonexistent/port"});
        EXPECT_EQ(r.status, 2) << r.err;
        ASSERT_EQ(r.ErrLines().size(), 1u) << r.err;
        EXPECT_TRUE(Contains(r.err, c.error)) << r.err;
    }
}

}  // namespace
}  // namespace zn84::test
