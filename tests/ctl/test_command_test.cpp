// zn84ctl test against the simulator on a pseudo-terminal: the shipped
// example plan passes on a fresh unit, and each way a plan fails (a live
// value out of bounds, a frozen heartbeat, a setting not kept, totals gone
// backwards, a step out of time, a unit that stops answering) is a FAIL
// naming its step, with status 8, the throttle handed back and the run kept
// in the unit's history.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "platform/clock.h"
#include "sim/live_switches.h"
#include "tests/ctl/ctl_fixture.h"
#include "tests/ctl/run_ctl.h"
#include "tests/support/running_sim.h"

namespace zn84::test {
namespace {

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto nl = text.find('\n', at);
        lines.push_back(text.substr(at, nl - at));
        if (nl == std::string::npos) break;
        at = nl + 1;
    }
    return lines;
}

// The test runs' snapshots in history folder `root`, oldest first.
std::vector<std::string> TestSnapshots(const std::string& root) {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root, ec)) {
        if (!e.is_regular_file()) continue;
        const std::string text = SlurpFile(e.path().string());
        if (Contains(text, "\n# event: test\n") && Contains(text, "\n# run: "))
            found.push_back(e.path().string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

void Live(RunningSim& sim, sim::LiveSwitch kind, const std::string& text) {
    const auto v = sim::ParseLiveValue(kind, text);
    ASSERT_TRUE(std::holds_alternative<sim::LiveValue>(v)) << text;
    sim.Server().WithModel([&](sim::ControllerModel& model) {
        sim::ApplyLiveValue(model, std::get<sim::LiveValue>(v), platform::MilliClock());
    });
}

// A short plan with every kind of step that talks to the unit; the
// profile changes a setting, so a unit that does not keep it is found.
constexpr const char* kProfile = "idling_speed_rpm = 3000\nmax_speed_rpm = 7500\n";
constexpr const char* kPlan = R"(profile = "profile.toml"
[[step]]
verify = "profile"
[[step]]
throttle = "idle"
value = 1200
[[step]]
monitor = 1.5
limits.supply_V = { min = 11.0, max = 15.0 }
limits.3V3_mV = { must_change = true }
[[step]]
totals = "not-backwards"
[[step]]
buzz-off = true
)";

struct Bench {
    TempDir dir;
    std::string plan = dir.Write("plan.toml", kPlan);
    std::string profile = dir.Write("profile.toml", kProfile);
    std::string history = dir.File("history");

    CtlResult Test(const std::string& port, std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"test", plan, "--port", port, "--history", history};
        args.insert(args.end(), more.begin(), more.end());
        return RunCtl(args);
    }
};

TEST(CtlTest, TheExamplePlanPassesOnAFreshSimulator) {
    RunningSim sim;
    TempDir dir;
    const std::string history = dir.File("history");
    const CtlResult r = RunCtl({"test", ZN84_SOURCE_DIR "/examples/bench-test.toml", "--port",
                                sim.Device(), "--history", history});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 11u) << r.out;
    EXPECT_TRUE(lines[0].starts_with("testing ZN84E V107 00412783 on ")) << lines[0];
    const char* titles[] = {"profile bench-profile.toml",
                            "verify profile",
                            "buzz-off",
                            "throttle idle 1200",
                            "wait 2 s",
                            "throttle return",
                            "monitor 10 s",
                            "totals not-backwards",
                            "totals within"};
    for (std::size_t i = 0; i < std::size(titles); ++i) {
        EXPECT_TRUE(Contains(lines[i + 1], std::to_string(i) + "  " + titles[i])) << lines[i + 1];
        EXPECT_TRUE(Contains(lines[i + 1] + " ", " PASS ")) << lines[i + 1];
    }
    EXPECT_EQ(lines[10], "PASS");
    const auto kept = TestSnapshots(history);
    ASSERT_EQ(kept.size(), 1u);
    const std::string text = SlurpFile(kept[0]);
    EXPECT_TRUE(Contains(text, "# measured: 3V3_mV\\x20min ")) << text;
    EXPECT_TRUE(Contains(text, "\nidling_speed_rpm = 2800 ")) << "the settings at the end";
}

TEST(CtlTest, EachFaultFailsTheStepThatMeetsItAndTheThrottleGoesBack) {
    struct Case {
        const char* what;
        sim::FaultOptions faults;
        void (*prepare)(RunningSim&);
        std::size_t failing;  // the number of the step that fails
        const char* detail;   // part of its line
    };
    sim::FaultOptions forget;
    forget.forgetWrite = "is ";
    const Case cases[] = {
        {"battery low",
         {},
         [](RunningSim& s) { Live(s, sim::LiveSwitch::kLive, "supply_V=10.5"); },
         3,
         "supply_V out of its limits (lowest 10.5, highest 10.5)"},
        {"heartbeat frozen",
         {},
         [](RunningSim& s) { Live(s, sim::LiveSwitch::kFreeze, "3V3_mV"); },
         3,
         "3V3_mV never changed"},
        {"setting not kept", forget, nullptr, 0, "idling_speed_rpm: the unit holds 2800, not 3000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench bench;
        RunningSim sim(c.faults);
        if (c.prepare) c.prepare(sim);
        const CtlResult r = bench.Test(sim.Device());
        EXPECT_EQ(r.status, 8) << r.out << r.err;
        const auto lines = Lines(r.out);
        ASSERT_GE(lines.size(), 8u) << r.out;
        const std::string& failed = lines[1 + c.failing];
        EXPECT_TRUE(Contains(failed, " FAIL ")) << failed;
        EXPECT_TRUE(Contains(failed, c.detail)) << failed;
        for (std::size_t i = c.failing + 1; i <= 5; ++i)
            EXPECT_TRUE(Contains(lines[1 + i], " NOT RUN")) << lines[1 + i];
        // The throttle moved at step 2: a FAIL after it hands it back.
        const bool moved = c.failing > 2;
        EXPECT_EQ(Contains(r.out, "throttle return (the plan's throttle handed back) PASS"), moved)
            << r.out;
        EXPECT_EQ(
            sim.Server().WithModel([](sim::ControllerModel& m) { return m.ServoOverrideUs(); }), 0)
            << "the throttle is not left held";
        EXPECT_TRUE(lines.back().starts_with("FAIL: ")) << lines.back();
        EXPECT_EQ(TestSnapshots(bench.history).size(), 1u);
    }
}

// The unit stops answering during the monitor step, the adapter unplugged
// or the unit silent on a line still there: a FAIL naming the step, and the
// run is still kept, with the settings READ at the start.
TEST(CtlTest, AUnitThatStopsAnsweringMidPlanIsAFailAndTheRunIsKept) {
    constexpr std::uint32_t kReplies = 23 + 1 + 2;  // the READ, the buzz-off, two samples
    sim::FaultOptions hangUp;
    hangUp.hangupAfter = kReplies;
    sim::FaultOptions silent;
    silent.silentAfter = kReplies;
    for (const sim::FaultOptions& faults : {hangUp, silent}) {
        SCOPED_TRACE(faults.silentAfter ? "silent" : "hung up");
        TempDir dir;
        const std::string plan = dir.Write("plan.toml",
                                           "[[step]]\nbuzz-off = true\n[[step]]\nmonitor = 2\n"
                                           "[[step]]\nbuzz-off = true\n");
        RunningSim sim(faults);
        const std::string history = dir.File("history");
        const std::string record = dir.File("record.html");
        const CtlResult r = RunCtl(
            {"test", plan, "--port", sim.Device(), "--history", history, "--report", record});
        EXPECT_EQ(r.status, 8) << r.out << r.err;
        auto lines = Lines(r.out);
        ASSERT_EQ(lines.size(), 6u) << r.out;
        EXPECT_TRUE(lines.back().starts_with("wrote the service record of unit 00412783"))
            << lines.back();
        lines.pop_back();
        EXPECT_TRUE(Contains(lines[2], "monitor 2 s")) << lines[2];
        EXPECT_TRUE(Contains(lines[2], "FAIL    the unit stopped answering: MON: no reply"))
            << lines[2];
        EXPECT_TRUE(Contains(lines[3], "NOT RUN")) << lines[3];
        EXPECT_EQ(lines[4], "FAIL: monitor 2 s");
        const auto kept = TestSnapshots(history);
        ASSERT_EQ(kept.size(), 1u) << r.err;
        const std::string text = SlurpFile(kept[0]);
        EXPECT_TRUE(Contains(text, " FAIL\n")) << text;
        EXPECT_TRUE(Contains(text, "\nidling_speed_rpm = 2800 ")) << text;
        // The record is written all the same, from what the history kept.
        const std::string page = SlurpFile(record);
        EXPECT_TRUE(Contains(page, "the unit stopped answering")) << page.substr(0, 2000);
        // The plan had no totals step: the record shows those of the READ
        // the run began with.
        EXPECT_FALSE(Contains(page, "not recorded")) << page.substr(0, 3000);
    }
}

// A unit slower than a step's time limit fails that step by name.
TEST(CtlTest, AStepThatRunsOutOfTimeFails) {
    TempDir dir;
    const std::string plan =
        dir.Write("plan.toml", "[[step]]\nbuzz-off = true\ntimeout = 0.1\n[[step]]\nwait = 1\n");
    sim::FaultOptions slow;
    slow.delayMs = 120;
    RunningSim sim(slow);
    const CtlResult r = RunCtl({"test", plan, "--port", sim.Device(), "--no-history"});
    EXPECT_EQ(r.status, 8) << r.out << r.err;
    EXPECT_TRUE(Contains(r.out,
                         " 1  buzz-off                   FAIL    ran out of its time limit "
                         "(0.1 s)\n"))
        << r.out;
    EXPECT_TRUE(Contains(r.out, " 2  wait 1 s                   NOT RUN")) << r.out;
    EXPECT_TRUE(r.out.ends_with("\nFAIL: buzz-off\n")) << r.out;
}

// The totals an earlier run measured are the floor for the next: a unit
// whose fuel counter shows less than it did fails "not-backwards".
TEST(CtlTest, TotalsThatWentBackwardsSinceTheLastRunFail) {
    TempDir dir;
    const std::string plan = dir.Write("plan.toml", "[[step]]\ntotals = \"not-backwards\"\n");
    const std::string history = dir.File("history");
    sim::FaultOptions more;
    more.replies = {{"TFC", "0 7FFFFFF0"}};
    {
        RunningSim sim(more);
        const CtlResult first =
            RunCtl({"test", plan, "--port", sim.Device(), "--history", history});
        EXPECT_EQ(first.status, 0) << first.out << first.err;
        EXPECT_TRUE(Contains(first.out, "no earlier totals of this unit")) << first.out;
    }
    RunningSim sim;
    const CtlResult r = RunCtl({"test", plan, "--port", sim.Device(), "--history", history});
    EXPECT_EQ(r.status, 8) << r.out << r.err;
    EXPECT_TRUE(Contains(r.out, "total_fuel_consumption_ml went backwards: ")) << r.out;
    EXPECT_TRUE(Contains(r.out, ", was 2147483632")) << r.out;
    EXPECT_EQ(TestSnapshots(history).size(), 2u);
}

// verify = "all" holds the unit to its newest snapshot before the run: a
// setting changed behind the history's back is found.
TEST(CtlTest, VerifyAllFindsASettingChangedSinceTheNewestSnapshot) {
    TempDir dir;
    const std::string plan = dir.Write("plan.toml", "[[step]]\nverify = \"all\"\n");
    const std::string history = dir.File("history");
    RunningSim sim;
    EXPECT_EQ(RunCtl({"read", "--port", sim.Device(), "--history", history}).status, 0);
    const CtlResult same = RunCtl({"test", plan, "--port", sim.Device(), "--history", history});
    EXPECT_EQ(same.status, 0) << same.out << same.err;
    EXPECT_TRUE(Contains(same.out, "16 settings as wanted (against the newest snapshot"))
        << same.out;
    EXPECT_EQ(
        RunCtl({"write", "max_speed_rpm=7000", "--port", sim.Device(), "--no-history"}).status, 0);
    const CtlResult r = RunCtl({"test", plan, "--port", sim.Device(), "--history", history});
    EXPECT_EQ(r.status, 8) << r.out << r.err;
    EXPECT_TRUE(Contains(r.out, "max_speed_rpm: the unit holds 7000, not 7500")) << r.out;
}

// A plan with errors names each with its line and sends nothing.
TEST_F(CtlOnModel, APlanWithErrorsIsRefusedWholeAndNothingIsSent) {
    const std::string plan = dir_.Write("plan.toml",
                                        "[[step]]\nmonitor = 1\nlimits.supply_V = { min = 15, "
                                        "max = 11 }\n[[step]]\nwobble = 3\n");
    const CtlResult r = Ctl({"test", plan});
    EXPECT_EQ(r.status, 2) << r.err;
    const auto lines = r.ErrLines();
    ASSERT_EQ(lines.size(), 3u) << r.err;
    EXPECT_TRUE(lines[0].starts_with("zn84ctl: " + plan + ":3: ")) << lines[0];
    EXPECT_TRUE(lines[1].starts_with("zn84ctl: " + plan + ":4: ")) << lines[1];
    EXPECT_EQ(lines[2], "zn84ctl: " + plan + ": nothing was sent");
    EXPECT_TRUE(peer_.Commands().empty());
    EXPECT_TRUE(r.out.empty()) << r.out;
}

// Three units at once, one of them with a low battery: a row per unit and
// the worst status.
// Two runs never share a port: one that finds it held stops before the
// first byte, and a run that crashed leaves nothing held behind.
TEST(CtlTest, APortHeldByAnotherRunIsRefusedAndACrashedRunFreesIt) {
    TempDir dir;
    const std::string plan = dir.Write("plan.toml", "[[step]]\nbuzz-off = true\n");
    RunningSim sim;
    const std::string device = sim.Device();
    // Another run holding the port: it opens and locks it as zn84ctl does,
    // then is killed where it stands.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY);
        const char ok = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
        (void)!::write(ready[1], &ok, 1);
        for (;;) ::pause();
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    const CtlResult busy = RunCtl({"test", plan, "--port", device, "--no-history"});
    EXPECT_EQ(busy.status, 3) << busy.out << busy.err;
    EXPECT_TRUE(Contains(busy.err, "in use")) << busy.err;
    EXPECT_TRUE(busy.out.empty()) << busy.out;
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    const CtlResult freed = RunCtl({"test", plan, "--port", device, "--no-history"});
    EXPECT_EQ(freed.status, 0) << freed.out << freed.err;
}

TEST(CtlTest, AllRunsEveryUnitAtOnceAndSummarises) {
    Bench bench;
    std::vector<std::unique_ptr<RunningSim>> sims;
    for (int i = 0; i < 3; ++i) {
        sims.push_back(std::make_unique<RunningSim>());
        sims.back()->Server().WithModel(
            [&](sim::ControllerModel& m) { m.SetSerialNumber("0000000" + std::to_string(i + 1)); });
    }
    Live(*sims[1], sim::LiveSwitch::kLive, "supply_V=10.5");
    const std::string records = bench.dir.File("records");
    std::vector<std::string> args = {"test",        bench.plan, "--all", "--history",
                                     bench.history, "--report", records};
    for (const auto& s : sims) args.insert(args.end(), {"--only", s->Device()});
    // How much faster than one by one is bench/test_bench's to measure.
    const CtlResult r = RunCtl(args);
    EXPECT_EQ(r.status, 8) << r.out << r.err;
    std::vector<std::string> table;
    bool inTable = false;
    for (const std::string& line : Lines(r.out)) {
        if (line.starts_with("port ")) inTable = true;
        if (line.starts_with("wrote ")) inTable = false;
        if (inTable) table.push_back(line);
    }
    ASSERT_EQ(table.size(), 4u) << r.out;
    EXPECT_TRUE(Contains(table[0], "serial") && Contains(table[0], "first failing step"));
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(table[i + 1].starts_with(sims[i]->Device())) << table[i + 1];
        EXPECT_TRUE(Contains(table[i + 1], "  0000000" + std::to_string(i + 1) + "  "))
            << table[i + 1];
    }
    EXPECT_TRUE(Contains(table[1], "  PASS    -")) << table[1];
    EXPECT_TRUE(Contains(table[2], "  FAIL    monitor 1.5 s: supply_V out of its limits"))
        << table[2];
    EXPECT_TRUE(Contains(table[3], "  PASS    -")) << table[3];
    // Each unit's lines name its port.
    EXPECT_TRUE(Contains(r.out, sims[2]->Device() + ":  3  monitor 1.5 s")) << r.out;
    EXPECT_EQ(TestSnapshots(bench.history).size(), 3u) << "each unit's run in its history";
    // A record per unit, named by serial number, and the bench's summary
    // linking each.
    const std::string index = SlurpFile(records + "/index.html");
    for (int i = 1; i <= 3; ++i) {
        const std::string name = "0000000" + std::to_string(i) + ".html";
        EXPECT_TRUE(Contains(index, "href=\"" + name + "\"")) << index;
        EXPECT_TRUE(Contains(SlurpFile(records + "/" + name), "0000000" + std::to_string(i)));
    }
    EXPECT_TRUE(Contains(SlurpFile(records + "/00000002.html"), "FAIL"));
    // Again without --force: every page there is kept, the run still fails.
    const CtlResult again = RunCtl(args);
    EXPECT_EQ(again.status, 8) << again.err;
    EXPECT_TRUE(Contains(again.err, "--force")) << again.err;
}

}  // namespace
}  // namespace zn84::test
