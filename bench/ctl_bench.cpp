// zn84ctl benchmark, against zn84-sim --baud-pacing, the whole process
// timed as a script would see it:
//   - backup against READ's floor, restore against READ's plus Save's
//     (restore reads the unit, then saves);
//   - eight units backed up at once, each on its own simulator, against one
//     backup alone (target <= 1.2x), by eight processes and by backup --all;
//   - ports --probe over the eight against one;
//   - monitor at its smallest interval: samples per second against what the
//     line allows, and CPU used (target under 2 % of a core).
//
// Usage: ctl_bench [repetitions=5] [monitor_seconds=60]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/line_floor.h"
#include "bench/sim_process.h"
#include "bench/zn84ctl_child.h"
#include "ctl/commands.h"
#include "link/app_message.h"
#include "settings/memory_dialog.h"
#include "settings/read_settings.h"
#include "settings/store_commands.h"
#include "tests/support/temp_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

pid_t Start(const std::vector<std::string>& args) { return zn84::bench::StartZn84ctl(args); }

// Waits for `pid`; exits the benchmark when it failed. Its CPU time (user +
// system, ms) goes to `cpuMs` when given.
void Finish(pid_t pid, double* cpuMs = nullptr) {
    const zn84::bench::ChildRun run = zn84::bench::FinishChild(pid, Clock::now());
    if (run.status != 0) {
        std::fprintf(stderr, "zn84ctl failed (status %d): the figures are not valid\n", run.status);
        std::exit(1);
    }
    if (cpuMs) *cpuMs = run.cpuMs;
}

double Timed(const std::vector<std::string>& args) {
    const auto start = Clock::now();
    Finish(Start(args));
    return Ms(Clock::now() - start);
}

}  // namespace

int main(int argc, char** argv) {
    const int repetitions = std::max(1, argc > 1 ? std::atoi(argv[1]) : 5);
    const int monitorSeconds = std::max(1, argc > 2 ? std::atoi(argv[2]) : 60);
    zn84::SetAppConfirmHandler([](std::string_view) { return true; });

    zn84::MemoryDialog dry;
    const auto readFloor = zn84::bench::MeasureFloors([&] { zn84::ReadSettings(dry); });
    auto restoreFloor = readFloor;
    restoreFloor += zn84::bench::MeasureFloors([&] { zn84::SaveSettings(dry); });

    const zn84::test::TempFolder folder("zn84ctl-bench");
    const std::string& dir = folder.Path();
    const std::string file = folder.File("unit.txt");

    std::vector<double> backupRuns;
    std::vector<double> restoreRuns;
    {
        zn84::bench::SimProcess sim({"--baud-pacing"});
        for (int i = 0; i < repetitions; ++i) {
            backupRuns.push_back(Timed({"backup", file, "--force", "--port", sim.Device()}));
            // Without the automatic backup: the same work as before it was
            // added, so the ratio stays comparable (the backup is one file
            // write of the READ restore makes anyway).
            restoreRuns.push_back(
                Timed({"restore", file, "--yes", "--no-backup", "--port", sim.Device()}));
        }
    }
    std::printf("zn84-sim --baud-pacing, %d repetitions, whole zn84ctl processes\n", repetitions);
    zn84::bench::ReportAgainstFloor("backup", backupRuns, readFloor);
    zn84::bench::ReportAgainstFloor("restore", restoreRuns, restoreFloor);

    // Eight units at once, as `xargs -P 8` would run them.
    constexpr int kUnits = 8;
    std::vector<std::unique_ptr<zn84::bench::SimProcess>> sims;
    for (int i = 0; i < kUnits; ++i) {
        sims.push_back(std::make_unique<zn84::bench::SimProcess>(std::vector<std::string>{
            "--baud-pacing", "--serial", "0000000" + std::to_string(i + 1)}));
    }
    std::vector<double> parallelRuns;
    for (int r = 0; r < repetitions; ++r) {
        const auto start = Clock::now();
        std::vector<pid_t> pids;
        for (int i = 0; i < kUnits; ++i) {
            pids.push_back(Start(
                {"backup", file + std::to_string(i), "--force", "--port", sims[i]->Device()}));
        }
        for (pid_t pid : pids) Finish(pid);
        parallelRuns.push_back(Ms(Clock::now() - start));
    }
    const double single = zn84::bench::Median(backupRuns);
    const double eight = zn84::bench::Median(parallelRuns);
    std::printf(
        "8 backups at once  median %.1f ms, one alone %.1f ms, ratio %.3f (target <= 1.2)\n", eight,
        single, eight / single);

    // ports --probe over the eight against one, and backup --all of the
    // eight against one backup alone.
    std::vector<std::string> probeAll = {"ports", "--probe"};
    std::vector<std::string> backupAll = {"backup", "--all", dir};
    for (const auto& sim : sims) {
        for (auto* args : {&probeAll, &backupAll}) {
            args->push_back("--only");
            args->push_back(sim->Device());
        }
    }
    std::vector<double> probeOne;
    std::vector<double> probeEight;
    std::vector<double> allRuns;
    for (int r = 0; r < repetitions; ++r) {
        probeOne.push_back(Timed({"ports", "--probe", "--only", sims[0]->Device()}));
        probeEight.push_back(Timed(probeAll));
        allRuns.push_back(Timed(backupAll));
    }
    sims.clear();
    std::printf("ports --probe  8 units median %.1f ms, 1 unit %.1f ms, ratio %.3f\n",
                zn84::bench::Median(probeEight), zn84::bench::Median(probeOne),
                zn84::bench::Median(probeEight) / zn84::bench::Median(probeOne));
    std::printf(
        "backup --all of 8  median %.1f ms, one backup alone %.1f ms, ratio %.3f (target <= 1.2)\n",
        zn84::bench::Median(allRuns), single, zn84::bench::Median(allRuns) / single);

    // Monitor at its floor interval. One MON exchange on the line: 30 ms of
    // pauses, 6 bytes out, 120 back (117-byte payload), 260.4 us a byte.
    const double exchangeMs = 30.0 + (6 + 120) * 1000.0 * 10.0 / 38400.0;
    {
        zn84::bench::SimProcess sim({"--baud-pacing"});
        const std::string csv = folder.File("mon.csv");
        const auto start = Clock::now();
        double cpuMs = 0;
        Finish(Start({"monitor", "--interval", std::to_string(zn84::cli::kMinMonitorIntervalMs),
                      "--duration", std::to_string(monitorSeconds), "--csv", csv, "--port",
                      sim.Device()}),
               &cpuMs);
        const double wallMs = Ms(Clock::now() - start);
        std::ifstream in(csv);
        long rows = -1;  // the header
        for (std::string line; std::getline(in, line);) ++rows;
        std::printf(
            "monitor --interval %u for %d s: %ld samples, %.2f samples/s "
            "(interval allows %.2f, the line %.2f); CPU %.2f %% of a core (target < 2 %%)\n",
            zn84::cli::kMinMonitorIntervalMs, monitorSeconds, rows, rows * 1000.0 / wallMs,
            1000.0 / zn84::cli::kMinMonitorIntervalMs, 1000.0 / exchangeMs, 100.0 * cpuMs / wallMs);
    }
    return 0;
}
