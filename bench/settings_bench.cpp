// Settings benchmark: READ and Save Settings against zn84-sim keeping to the
// real 38400-baud byte rate, each set against its floor, and what the
// dialog's snapshot of the unit after a READ adds to it (into a throw-away
// history store in the temporary folder).
//
// Floors: see bench/line_floor.h.
//
// Usage: settings_bench [repetitions=5]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "bench/line_floor.h"
#include "bench/sim_process.h"
#include "dialog/unit_recording.h"
#include "link/app_message.h"
#include "link/comm_port.h"
#include "settings/read_settings.h"
#include "settings/store_commands.h"
#include "sim/controller_model.h"
#include "tests/settings/fake_dialog.h"
#include "tests/support/recording_peer.h"

namespace {

using Clock = std::chrono::steady_clock;
using zn84::bench::Floors;
using zn84::bench::MeasureFloors;
using zn84::test::FakeDialog;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
    const int repetitions = std::max(1, argc > 1 ? std::atoi(argv[1]) : 5);
    int messages = 0;
    zn84::SetAppMessageHandler([&](std::string_view text) {
        ++messages;
        std::fprintf(stderr, "message: %.*s\n", static_cast<int>(text.size()), text.data());
    });
    zn84::SetAppConfirmHandler([](std::string_view) { return true; });

    // The traffic of both operations, from the state a READ leaves.
    FakeDialog dry;
    const Floors readFloor = MeasureFloors([&] { zn84::ReadSettings(dry); });
    const Floors saveFloor = MeasureFloors([&] { zn84::SaveSettings(dry); });

    zn84::bench::SimProcess sim({"--baud-pacing"});
    if (!zn84::OpenCommPort(sim.Device())) return 1;
    FakeDialog dlg;
    std::vector<double> readRuns;
    std::vector<double> recordRuns;
    std::vector<double> saveRuns;
    const std::filesystem::path store =
        std::filesystem::temp_directory_path() / ("zn84-bench-history-" + std::to_string(getpid()));
    for (int i = 0; i < repetitions; ++i) {
        auto start = Clock::now();
        zn84::ReadSettings(dlg);
        readRuns.push_back(Ms(Clock::now() - start));
        start = Clock::now();
        const zn84::UnitRecording recorded =
            zn84::RecordDialogUnit(dlg, zn84::history::Event::kRead, store.string(), sim.Device());
        recordRuns.push_back(Ms(Clock::now() - start));
        if (!recorded.recorded) {
            std::printf("no snapshot kept (%s): the figures are not valid\n",
                        recorded.error.c_str());
            return 1;
        }
        start = Clock::now();
        zn84::SaveSettings(dlg);
        saveRuns.push_back(Ms(Clock::now() - start));
    }
    zn84::CloseCommPort();
    std::filesystem::remove_all(store);
    if (messages != 0) {
        std::printf("%d messages shown: the figures are not valid\n", messages);
        return 1;
    }
    std::printf("zn84-sim --baud-pacing, %d repetitions\n", repetitions);
    zn84::bench::ReportAgainstFloor("READ", readRuns, readFloor);
    zn84::bench::ReportAgainstFloor("Save Settings", saveRuns, saveFloor);
    std::sort(recordRuns.begin(), recordRuns.end());
    // The worst run is mostly the disk's: the snapshot is flushed before it
    // gets its name, and a busy disk holds that flush up now and then.
    std::printf(
        "snapshot after READ: median %.2f ms, 90th percentile %.2f ms, worst %.2f ms "
        "(%zu runs)\n",
        recordRuns[recordRuns.size() / 2], recordRuns[recordRuns.size() * 9 / 10],
        recordRuns.back(), recordRuns.size());
    return 0;
}
