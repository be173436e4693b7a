// A test run kept in the unit's history: what a snapshot of event test
// gives back, that the unit's texts cannot break its lines, and that the
// snapshot still restores as a settings file.
#include "plans/test_run.h"

#include <gtest/gtest.h>

#include <string>

#include "history/unit_history.h"
#include "settings/settings_file.h"
#include "tests/support/temp_folder.h"

namespace zn84::plans {
namespace {

// Two settings, which is why the loaded snapshot must hold exactly two values.
const char* const kSettings =
    "# ZN84 settings\n"
    "throttle_closed_us = 1100\n"
    "throttle_idle_us = 1250\n";

// Builds a READ header; the snapshot that RecordTestRun writes loads back as kTest, so recording
// sets the event.
history::SnapshotInfo Info(std::string serial) {
    history::SnapshotInfo info = history::NewSnapshotInfo(history::Event::kRead, "zn84ctl", "1.0");
    info.serial = std::move(serial);
    info.model = "ZN84E";
    return info;
}

// A failed run made to strain the text form: a path with a backslash and a blank, a multi-line
// detail, a lone "-" key with empty text, and samples.
TestRun SampleRun() {
    TestRun run;
    run.plan = "C:\\bench plans\\test.toml";
    run.profile = "bench-profile.toml";
    run.port = "COM6";
    // UTC milliseconds and a 60 minute offset, compared field by field after the round trip.
    run.started = {1797156000000LL, 60};
    run.seconds = 14.25;
    run.passed = false;
    auto step = [](std::string name, int line, std::string title) {
        StepOutcome s;
        s.name = std::move(name);
        s.line = line;
        s.title = std::move(title);
        return s;
    };
    StepOutcome profile = step("profile", 0, "apply bench-profile.toml");
    profile.result = StepResult::kPass;
    profile.measured = {{"throttle_idle_us", "1200"}};
    StepOutcome monitor = step("monitor", 31, "monitor 10 s");
    monitor.result = StepResult::kFail;
    // What a unit or a user may put into a text: blanks, a newline that
    // would start a setting, a backslash, a lone "-", bytes that are not UTF-8.
    monitor.detail = "supply_V 10.5 below 11\nthrottle_idle_us = 9999 \\ \xff";
    monitor.seconds = 10.5;
    monitor.measured = {{"supply_V min", "10.5"}, {"-", ""}};
    monitor.limits = {
        {static_cast<std::size_t>(MonitorFieldByKey("supply_V")), {11.0, 15.0, false}},
        {static_cast<std::size_t>(MonitorFieldByKey("3V3_mV")), {{}, {}, true}}};
    for (int i = 0; i < 3; ++i) {
        MonitorSample s;
        s.seconds = 0.5 * i;
        // values[0] counts down from 4294967295, the largest 32-bit unsigned value; the third
        // sample is marked incomplete.
        s.record.values[0] = 4294967295u - i;
        s.record.values[24] = 105;
        s.record.complete = i != 2;
        monitor.samples.push_back(s);
    }
    StepOutcome totals = step("totals", 40, "totals within limits");
    run.steps = {profile, monitor, totals};
    return run;
}

void ExpectSameRun(const TestRun& a, const TestRun& b) {
    EXPECT_EQ(a.plan, b.plan);
    EXPECT_EQ(a.profile, b.profile);
    EXPECT_EQ(a.port, b.port);
    EXPECT_EQ(a.started.utcMs, b.started.utcMs);
    EXPECT_EQ(a.started.offsetMinutes, b.started.offsetMinutes);
    EXPECT_DOUBLE_EQ(a.seconds, b.seconds);
    EXPECT_EQ(a.passed, b.passed);
    ASSERT_EQ(a.steps.size(), b.steps.size());
    for (std::size_t i = 0; i < a.steps.size(); ++i) {
        const StepOutcome &x = a.steps[i], &y = b.steps[i];
        EXPECT_EQ(x.name, y.name);
        EXPECT_EQ(x.line, y.line);
        EXPECT_EQ(x.title, y.title);
        EXPECT_EQ(x.result, y.result);
        EXPECT_EQ(x.detail, y.detail);
        EXPECT_DOUBLE_EQ(x.seconds, y.seconds);
        ASSERT_EQ(x.measured.size(), y.measured.size());
        for (std::size_t m = 0; m < x.measured.size(); ++m) {
            EXPECT_EQ(x.measured[m].key, y.measured[m].key);
            EXPECT_EQ(x.measured[m].text, y.measured[m].text);
        }
        ASSERT_EQ(x.limits.size(), y.limits.size());
        for (std::size_t l = 0; l < x.limits.size(); ++l) {
            EXPECT_EQ(x.limits[l].field, y.limits[l].field);
            EXPECT_EQ(x.limits[l].limit.min, y.limits[l].limit.min);
            EXPECT_EQ(x.limits[l].limit.max, y.limits[l].limit.max);
            EXPECT_EQ(x.limits[l].limit.mustChange, y.limits[l].limit.mustChange);
        }
        ASSERT_EQ(x.samples.size(), y.samples.size());
        for (std::size_t s = 0; s < x.samples.size(); ++s) {
            EXPECT_DOUBLE_EQ(x.samples[s].seconds, y.samples[s].seconds);
            EXPECT_EQ(x.samples[s].record.values, y.samples[s].record.values);
            EXPECT_EQ(x.samples[s].record.complete, y.samples[s].record.complete);
        }
    }
}

TEST(TestRun, KeptInHistoryComesBackWholeAndStillRestores) {
    test::TempFolder dir{"zn84-test-run"};
    const history::HistoryStore store(dir.Path());
    const TestRun run = SampleRun();
    // The returned error is empty on success, and path names the snapshot file written.
    const auto recorded = RecordTestRun(store, Info("00412783"), run, kSettings);
    ASSERT_TRUE(recorded.error.empty()) << recorded.error;

    const history::Snapshot snapshot = history::LoadSnapshot(recorded.path);
    EXPECT_EQ(snapshot.info.event, history::Event::kTest);
    // The detail's newline must not have become a setting.
    ASSERT_EQ(snapshot.values.size(), 2u);
    EXPECT_EQ(snapshot.values.at("throttle_idle_us").items[0], "1250");

    // LastTestRun parses the run back out of the serial's snapshot. FirstFailure skips the passed
    // profile step and returns the monitor step.
    const auto last = LastTestRun(store, "00412783");
    ASSERT_TRUE(last);
    EXPECT_EQ(last->snapshot.path, recorded.path);
    ExpectSameRun(run, last->run);
    ASSERT_NE(last->run.FirstFailure(), nullptr);
    EXPECT_EQ(last->run.FirstFailure()->name, "monitor");
}

TEST(TestRun, NewestRunIsTheLastOneAndOtherSnapshotsAreNone) {
    test::TempFolder dir{"zn84-test-run"};
    const history::HistoryStore store(dir.Path());
    // An empty store has no run for the serial.
    EXPECT_FALSE(LastTestRun(store, "7"));
    TestRun older = SampleRun();
    older.started.utcMs -= 60000;
    auto info = Info("7");
    info.time.utcMs -= 60000;
    ASSERT_TRUE(RecordTestRun(store, info, older, kSettings).error.empty());
    ASSERT_TRUE(store.Record(Info("7"), kSettings).error.empty());  // a plain READ, newer
    // The newer plain READ is passed over; the older test run, known by its start time, is still
    // returned.
    EXPECT_EQ(LastTestRun(store, "7")->run.started.utcMs, older.started.utcMs);

    TestRun newer = SampleRun();
    newer.passed = true;
    auto later = Info("7");
    later.time.utcMs += 1000;
    ASSERT_TRUE(RecordTestRun(store, later, newer, kSettings).error.empty());
    // passed = true tells this newer run apart from the failed one before it.
    EXPECT_TRUE(LastTestRun(store, "7")->run.passed);
}

TEST(TestRun, DamagedLinesAreSkippedNotGuessed) {
    std::string text = TestRunComments(SampleRun());
    // A sample cut short, a step whose result is unknown, a limit on no value.
    text.insert(text.find("# sample:"), "# sample: 1.0 2 3\n# limit: nope 1 2 -\n");
    // The MAYBE step is dropped, and the measured line after it must not attach to the totals
    // step.
    text += "# step: verify 7 MAYBE 1.000 verify -\n# measured: after-a-bad-step 1\n";
    const auto run = ParseTestRunComments(text);
    ASSERT_TRUE(run);
    ASSERT_EQ(run->steps.size(), 3u);
    // The short sample and the limit on an unknown value were skipped, not guessed.
    EXPECT_EQ(run->steps[1].samples.size(), 3u);
    EXPECT_EQ(run->steps[1].limits.size(), 2u);
    EXPECT_TRUE(run->steps[2].measured.empty());
    // A run line with too few fields fails the whole parse.
    EXPECT_FALSE(ParseTestRunComments("# run: too few fields\nthrottle_idle_us = 1\n"));
}

}  // namespace
}  // namespace zn84::plans
