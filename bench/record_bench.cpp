// zn84ctl report against its target, run by hand (never a timed test): the
// service record of a unit with 1,000 snapshots of history whose newest
// test run watched a 10-minute monitor step (1,200 samples) written in
// under 1 s and under 50 MB of page. The worst case of that run: every one
// of the 25 live values limited (a chart each) and changing at every sample.
//  - the whole `zn84ctl report SERIAL -o page.html` process, start to exit,
//    best and median of five, with its peak memory and the page's size.
// Usage: record_bench
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/zn84ctl_child.h"
#include "history/unit_history.h"
#include "plans/test_run.h"
#include "settings/settings_file.h"
#include "tests/support/sample_test_run.h"

namespace {

constexpr const char* kSerial = "00412783";
constexpr int kSnapshots = 1000;
constexpr std::size_t kSamples = 1200;

using Run = zn84::bench::ChildRun;

Run Report(const std::string& history, const std::string& page) {
    return zn84::bench::RunZn84ctl(
        {"--history", history, "report", kSerial, "-o", page, "--force"});
}

zn84::SettingValues Factory() {
    const char* text =
        "throttle_closed_us = 1100\nthrottle_idle_us = 1250\nthrottle_open_us = 1900\n"
        "throttle_start_pct = 30\nidling_speed_rpm = 2800\nmax_speed_rpm = 7500\n"
        "end_of_starting_mode_rev = 1200\nfuel_increase_rate_pct = 20\ntrim_center_us = 1500\n"
        "head_temp_compensation = [130, 126, 122, 118, 114, 110, 106, 103, 100, 100, 100, 98, "
        "96, 94, 92, 90]\n"
        "altitude_correction = [100, 97, 94, 91, 88, 85, 82, 79, 76, 73, 70, 67, 64]\n"
        "throttle_channel = 1\nstarter_channel = 2\nfuel_trim_channel = 3\n"
        "ignition_switch_channel = 4\ncomm_interface = 0\n";
    return zn84::ParseSettingsText(text, true).values;
}

// 999 snapshots, each changing a setting or two, then the test run.
bool FillHistory(const std::string& root) {
    const zn84::history::HistoryStore store(root);
    zn84::SettingValues values = Factory();
    zn84::history::SnapshotInfo info =
        zn84::history::NewSnapshotInfo(zn84::history::Event::kRead, "record_bench", "1");
    info.serial = kSerial;
    info.model = "ZN84E";
    info.firmware = "V107";
    info.time = {1'797'000'000'000LL, 60};
    for (int i = 0; i + 1 < kSnapshots; ++i) {
        info.event = i % 3 == 0 ? zn84::history::Event::kWrite : zn84::history::Event::kRead;
        info.time.utcMs += 3'600'000;
        values["idling_speed_rpm"].items = {std::to_string(2000 + i % 7 * 100)};
        if (i % 5 == 0) values["altitude_correction"].items[i % 13] = std::to_string(60 + i % 40);
        const auto r = store.Record(info, zn84::FormatSettingsText(values, {}));
        if (r.path.empty()) {
            std::fprintf(stderr, "record_bench: %s\n", r.error.c_str());
            return false;
        }
    }
    zn84::plans::TestRun run = zn84::test::SampleTestRun(kSamples, true);
    // Every value limited and moving at every sample: a chart each, and
    // each pixel column of each line needs its points.
    zn84::plans::StepOutcome& monitor = run.steps[2];
    monitor.limits.clear();
    for (std::size_t f = 0; f < zn84::kMonitorFieldCount; ++f)
        monitor.limits.push_back({f, {10.0, 1000.0, true}});
    std::uint32_t seed = 12345;
    for (zn84::plans::MonitorSample& s : monitor.samples) {
        for (std::uint32_t& v : s.record.values) {
            seed = seed * 1664525u + 1013904223u;
            v = 100 + (seed >> 24);
        }
    }
    info.time.utcMs += 3'600'000;
    const auto r =
        zn84::plans::RecordTestRun(store, info, run, zn84::FormatSettingsText(values, {}));
    if (r.path.empty()) {
        std::fprintf(stderr, "record_bench: %s\n", r.error.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main() {
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("record_bench." + std::to_string(getpid())))
            .string();
    std::filesystem::create_directories(dir);
    const std::string history = dir + "/history";
    const std::string page = dir + "/record.html";
    int status = 1;
    if (FillHistory(history)) {
        std::vector<Run> runs;
        for (int i = 0; i < 5; ++i) runs.push_back(Report(history, page));
        std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.ms < b.ms; });
        double peak = 0;
        bool ok = true;
        for (const Run& r : runs) {
            peak = std::max(peak, r.peakMb);
            ok = ok && r.status == 0;
        }
        std::printf("%-34s %d snapshots, a monitor step of %zu samples, %zu values limited\n",
                    "record:", kSnapshots, kSamples, zn84::kMonitorFieldCount);
        // What the page holds: a band per limited value, a row per snapshot.
        std::ifstream in(page, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
        const auto count = [&](const std::string& part) {
            std::size_t n = 0;
            for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
                ++n;
            return n;
        };
        std::printf("%-34s %zu bands, %zu table rows\n", "drawn:", count("class=\"band\""),
                    count("<tr"));
        ok = ok && count("class=\"band\"") == zn84::kMonitorFieldCount &&
             count("<tr") > static_cast<std::size_t>(kSnapshots);
        const double pageMb =
            static_cast<double>(std::filesystem::file_size(page)) / (1024.0 * 1024.0);
        std::printf("%-34s best %.0f ms, median %.0f ms (target < 1000 ms)\n",
                    "zn84ctl report, start to exit:", runs.front().ms, runs[2].ms);
        std::printf("%-34s %.1f MB\n", "peak memory (max RSS):", peak);
        std::printf("%-34s %.2f MB (target < 50 MB)\n", "page size:", pageMb);
        status = ok && runs[2].ms < 1000 && pageMb < 50 ? 0 : 1;
        if (!ok) std::printf("zn84ctl report failed, or its page lacks a part\n");
    }
    std::filesystem::remove_all(dir);
    return status;
}
