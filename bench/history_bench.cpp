// The units' history at the size of a busy workshop: 1,000 units with 100
// snapshots each (targets: listing the units under 1 s and 100 MB), and one
// unit's 100 snapshots with their changes. Each listing runs in a child
// process of its own so that its peak memory is its own.
//
// Usage: history_bench [units=1000] [snapshots=100] [repetitions=3]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "history/store_names.h"
#include "history/unit_history.h"
#include "platform/folders.h"
#include "settings/settings_check.h"
#include "settings/settings_file.h"
#include "tests/support/temp_folder.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace zn84;

// Factory settings with the idling speed varied, so every snapshot has a
// change to find.
std::string SettingsText(int variant) {
    SettingValues values;
    for (const SettingKey& key : SettingKeys()) {
        SettingValue value;
        const std::size_t n = key.kind == KeyKind::kTable ? key.table->fieldIds.size() : 1;
        for (std::size_t i = 0; i < n; ++i) value.items.push_back(std::to_string(1 + i));
        values.emplace(std::string(key.key), value);
    }
    values["idling_speed_rpm"].items[0] = std::to_string(2000 + variant % 50);
    const std::vector<std::string> header = {"zn84ctl backup of the unit on /dev/ttyUSB0"};
    return FormatSettingsText(values, header);
}

// The files as the store names them, written plainly: making 100,000 of
// them through the store's fsync would time the disk, not the listing.
void Fill(const std::string& root, int units, int snapshots) {
    std::vector<std::string> texts;
    for (int v = 0; v < 50; ++v) texts.push_back(SettingsText(v));
    const history::HistoryStore store(root);
    for (int u = 0; u < units; ++u) {
        history::SnapshotInfo info;
        info.serial = std::to_string(10000000 + u);
        info.model = "ZN84E";
        info.firmware = "V107";
        info.program = "history_bench";
        info.host = "bench";
        const std::string folder = store.UnitFolder(info.serial);
        platform::MakeFolders(folder);
        for (int s = 0; s < snapshots; ++s) {
            info.time = {1797156000000LL + s * 60000LL, 60};
            std::ofstream out(folder + "/" + history::SnapshotFileName(info, 1, s));
            out << history::InfoHeader(info) << texts[static_cast<std::size_t>(s % 50)];
        }
    }
}

struct Run {
    double ms = 0;
    long maxRssKb = 0;
    std::size_t found = 0;
};

template <typename Work>
Run InChild(Work work) {
    std::fflush(stdout);  // or the child's copy of the buffer is printed again
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        const auto start = Clock::now();
        const std::size_t found = work();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        const std::string line = std::to_string(ms) + " " + std::to_string(found);
        (void)!::write(pipeFds[1], line.data(), line.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    char buffer[64] = {};
    (void)!::read(pipeFds[0], buffer, sizeof buffer - 1);
    ::close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    Run run;
    run.maxRssKb = usage.ru_maxrss;
    std::sscanf(buffer, "%lf %zu", &run.ms, &run.found);
    return run;
}

void Report(const char* what, std::vector<Run> runs) {
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.ms < b.ms; });
    const Run& median = runs[runs.size() / 2];
    long rss = 0;
    for (const Run& r : runs) rss = std::max(rss, r.maxRssKb);
    std::printf("%-44s median %8.1f ms  (best %.1f, worst %.1f)  peak RSS %6.1f MB  found %zu\n",
                what, median.ms, runs.front().ms, runs.back().ms, rss / 1024.0, median.found);
}

}  // namespace

int main(int argc, char** argv) {
    const int units = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int snapshots = argc > 2 ? std::atoi(argv[2]) : 100;
    const int repetitions = argc > 3 ? std::atoi(argv[3]) : 3;
    zn84::test::TempFolder dir("zn84-history-bench");
    const std::string root = dir.Path() + "/units";
    const auto start = Clock::now();
    Fill(root, units, snapshots);
    std::printf("%d units x %d snapshots written in %.1f s\n", units, snapshots,
                std::chrono::duration<double>(Clock::now() - start).count());
    std::system(("du -sh " + root).c_str());

    const history::HistoryStore store(root);
    std::vector<Run> list;
    std::vector<Run> one;
    for (int r = 0; r < repetitions; ++r) {
        list.push_back(InChild([&] {
            std::vector<history::UnitSummary> found;
            store.Units(found);
            return found.size();
        }));
        one.push_back(InChild([&] {
            std::vector<history::Snapshot> found;
            store.Snapshots("10000500", found);
            return found.size();
        }));
    }
    // zn84ctl history as a user runs it: the whole process, output to
    // /dev/null.
    std::vector<Run> command;
    for (int r = 0; r < repetitions; ++r) {
        std::fflush(stdout);
        const auto began = Clock::now();
        const pid_t child = ::fork();
        if (child == 0) {
            std::freopen("/dev/null", "w", stdout);
            ::execl(ZN84CTL_PATH, ZN84CTL_PATH, "history", "--history", root.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        rusage usage{};
        ::wait4(child, &status, 0, &usage);
        Run run;
        run.ms = std::chrono::duration<double, std::milli>(Clock::now() - began).count();
        run.maxRssKb = usage.ru_maxrss;
        run.found = WIFEXITED(status) ? static_cast<std::size_t>(WEXITSTATUS(status)) : 255;
        command.push_back(run);
    }
    Report("zn84ctl history (process; found = status)", command);
    Report("units listed (history)", list);
    Report("one unit's snapshots with changes", one);

    // What recording adds to a READ in zn84ctl read: the unit against its
    // newest snapshot, then one snapshot written (fsync and rename).
    std::vector<double> added;
    const std::string text = SettingsText(7);
    for (int r = 0; r < 50; ++r) {
        const auto began = Clock::now();
        const auto newest = store.Newest("10000500");
        const ParsedSettings parsed = ParseSettingsText(text, false);
        const auto changed = ChangedKeys(newest->values, parsed.values);
        history::SnapshotInfo info = history::NewSnapshotInfo(history::Event::kRead, "bench", "1");
        info.serial = "10000500";
        const history::Recorded recorded = store.Record(info, text);
        added.push_back(std::chrono::duration<double, std::milli>(Clock::now() - began).count());
        if (recorded.path.empty() || changed.size() > 16)
            std::printf("%s\n", recorded.error.c_str());
    }
    std::sort(added.begin(), added.end());
    std::printf("%-44s median %8.2f ms  (best %.2f, 90th %.2f, worst %.2f)\n",
                "recording added to a READ", added[added.size() / 2], added.front(),
                added[added.size() * 9 / 10], added.back());
    return 0;
}
