// Keeps a test run in a unit's history beside what zn84ctl recorded there,
// for the browser check of the service record:
//   record_test_run HISTORY SERIAL [pass|fail] [PROFILE]
// The run's settings are those of the unit's newest snapshot.
#include <cstdio>
#include <string>

#include "history/unit_history.h"
#include "plans/test_run.h"
#include "tests/support/sample_test_run.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: record_test_run HISTORY SERIAL [pass|fail] [PROFILE]\n");
        return 2;
    }
    const zn84::history::HistoryStore store(argv[1]);
    const auto newest = store.Newest(argv[2]);
    if (!newest) {
        std::fprintf(stderr, "record_test_run: no snapshot of %s in %s\n", argv[2], argv[1]);
        return 2;
    }
    const bool failing = argc > 3 && std::string(argv[3]) == "fail";
    const zn84::plans::TestRun run =
        zn84::test::SampleTestRun(1200, failing, argc > 4 ? argv[4] : "");
    zn84::history::SnapshotInfo info = newest->info;
    info.time = zn84::history::NowTime();
    info.stage.clear();
    const auto recorded =
        zn84::plans::RecordTestRun(store, info, run, zn84::FormatSettingsText(newest->values, {}));
    if (recorded.path.empty()) {
        std::fprintf(stderr, "record_test_run: %s\n", recorded.error.c_str());
        return 6;
    }
    std::printf("%s\n", recorded.path.c_str());
    return 0;
}
