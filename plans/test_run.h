#pragma once
// One run of a test plan on one unit: each step's result, what it measured
// and the samples its monitor steps took. A run is kept in the unit's
// history as a snapshot of event "test": the snapshot's comment lines carry
// the run, its settings part is what the unit held at the end, so the file
// still restores as it is and the service record needs nothing else.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/snapshot_info.h"
#include "history/unit_history.h"
#include "monitor/monitor_record.h"
#include "plans/live_limits.h"

namespace zn84::plans {

enum class StepResult { kPass, kFail, kNotRun };

// "PASS", "FAIL", "NOT RUN".
std::string_view StepResultName(StepResult result);

struct Measured {
    std::string key;   // a monitor or totals key, or a setting's key ("supply_V min")
    std::string text;  // the value as shown ("11.9")
};

struct MonitorSample {
    double seconds = 0;  // since the step started
    MonitorRecord record;
};

struct StepOutcome {
    // StepKindName of the step's kind, or "profile" for applying the plan's
    // profile before the first step.
    std::string name;
    int line = 0;       // the plan line its [[step]] starts on; 0 for the profile
    std::string title;  // what it did, one line ("monitor 10 s", "throttle idle 1200")
    StepResult result = StepResult::kNotRun;
    std::string detail;  // why it failed, or a short word on what it found; may be empty
    double seconds = 0;  // how long it took
    std::vector<Measured> measured;
    LiveLimits limits;                   // a monitor step's limits, for drawing them
    std::vector<MonitorSample> samples;  // a monitor step's samples, in order
};

struct TestRun {
    std::string plan;     // the plan file as given on the command line
    std::string profile;  // the profile's path as the plan gave it; empty for none
    std::string port;     // the port as shown to the user
    history::SnapshotTime started;
    double seconds = 0;              // the whole run
    bool passed = false;             // every step ran and passed
    std::vector<StepOutcome> steps;  // in the plan's order, the profile first when there is one

    // The first step that failed, or nothing.
    const StepOutcome* FirstFailure() const;
};

// The run as comment lines ("# run ...", "# step ...", "# sample ..."),
// each ending in "\n", for a snapshot file after its header. Texts keep
// every byte readable and on its line (history::ShownText).
std::string TestRunComments(const TestRun& run);

// The run from a snapshot file's text (header, run lines, settings);
// nothing when the file holds no run. Lines that cannot be read are
// skipped, never guessed at.
std::optional<TestRun> ParseTestRunComments(std::string_view fileText);

// Keeps `run` in the unit's history: a snapshot of event test (`info`'s
// event is set to it) holding the run and then `settingsText`, the settings
// in the backup form as the unit held them at the end of the run.
history::Recorded RecordTestRun(const history::HistoryStore& store, history::SnapshotInfo info,
                                const TestRun& run, std::string_view settingsText);

// The unit's newest test run in `store` with the snapshot that holds it;
// nothing when it has none that can be read.
struct RecordedRun {
    history::Snapshot snapshot;
    TestRun run;
};
std::optional<RecordedRun> LastTestRun(const history::HistoryStore& store, std::string_view serial);
// The same from snapshots already listed (HistoryStore::Snapshots, newest
// first); with `wanted`, the newest run it accepts.
std::optional<RecordedRun> LastTestRun(const std::vector<history::Snapshot>& snapshots,
                                       const std::function<bool(const TestRun&)>& wanted = nullptr);

// Every value of a lifetime counter (settings/catalogue's kTotals) the run
// measured, in the order its steps measured them.
std::vector<Measured> MeasuredTotals(const TestRun& run);

}  // namespace zn84::plans
