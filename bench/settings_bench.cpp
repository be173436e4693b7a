// Settings benchmark: READ and Save Settings against zn84-sim keeping to the
// real 38400-baud byte rate, each set against its floor.
//
// The floor of an exchange is what the link cannot avoid: the three 10 ms
// pauses before the writes of a command, and 260.4 us of line time for every
// byte of the command frame and of the reply frame (STX, payload, ETX, BCC;
// 10 bits a byte). The bytes are counted from a dry run of the same operation
// against a recording peer that answers from the simulator's model.
//
// A second, lower floor is printed for reference: on a real line the STX and
// the payload travel during the next pause, so only a payload longer than one
// pause (38 bytes) and the last two bytes of the command add line time.
//
// Usage: settings_bench [repetitions=5]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "bench/sim_process.h"
#include "link/app_message.h"
#include "link/comm_port.h"
#include "settings/read_settings.h"
#include "settings/store_commands.h"
#include "sim/controller_model.h"
#include "tests/settings/fake_dialog.h"
#include "tests/support/recording_peer.h"

namespace {

using Clock = std::chrono::steady_clock;
using zn84::test::FakeDialog;

constexpr double kPacingMs = 10.0;
constexpr double kByteMs = 1000.0 * 10.0 / 38400.0;
constexpr double kFrameBytes = 3.0;  // STX, ETX, BCC

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Floors {
    int exchanges = 0;
    std::size_t bytesSent = 0;
    std::size_t bytesReceived = 0;
    double sumMs = 0.0;      // pauses + every byte's line time, one after another
    double overlapMs = 0.0;  // pauses overlapping the command's line time
};

// Runs `op` once against a recording peer and adds up what its exchanges
// cannot take less than.
Floors MeasureFloors(const std::function<void()>& op) {
    std::mutex mutex;
    zn84::sim::ControllerModel model;
    std::vector<std::size_t> replyLengths;
    zn84::test::RecordingPeer peer([&](std::string_view command) -> std::optional<std::string> {
        std::lock_guard<std::mutex> lock(mutex);
        std::string reply = model.Handle(command, 0);
        replyLengths.push_back(reply.size());
        return reply;
    });
    if (!zn84::OpenCommPort(peer.Device())) std::exit(1);
    op();
    zn84::CloseCommPort();

    const std::vector<std::string> commands = peer.Commands();
    std::lock_guard<std::mutex> lock(mutex);
    Floors f;
    f.exchanges = static_cast<int>(commands.size());
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const double n = static_cast<double>(commands[i].size());
        const double m = static_cast<double>(i < replyLengths.size() ? replyLengths[i] : 0);
        f.bytesSent += commands[i].size() + 3;
        f.bytesReceived += static_cast<std::size_t>(m) + 3;
        f.sumMs += 3 * kPacingMs + (n + kFrameBytes + m + kFrameBytes) * kByteMs;
        f.overlapMs += std::max(3 * kPacingMs, 2 * kPacingMs + n * kByteMs) + 2 * kByteMs +
                       (m + kFrameBytes) * kByteMs;
    }
    return f;
}

void Report(const char* what, const std::vector<double>& runs, const Floors& f) {
    const double median = Median(runs);
    std::printf("%-14s %2d exchanges, %4zu bytes out, %4zu bytes in\n", what, f.exchanges,
                f.bytesSent, f.bytesReceived);
    std::printf("               median %8.1f ms (min %.1f, max %.1f, %zu runs)\n", median,
                *std::min_element(runs.begin(), runs.end()),
                *std::max_element(runs.begin(), runs.end()), runs.size());
    std::printf("               floor  %8.1f ms  ratio %.3f  (target <= 1.10)\n", f.sumMs,
                median / f.sumMs);
    std::printf("               line-overlap floor %.1f ms  ratio %.3f\n", f.overlapMs,
                median / f.overlapMs);
}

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
    std::vector<double> saveRuns;
    for (int i = 0; i < repetitions; ++i) {
        auto start = Clock::now();
        zn84::ReadSettings(dlg);
        readRuns.push_back(Ms(Clock::now() - start));
        start = Clock::now();
        zn84::SaveSettings(dlg);
        saveRuns.push_back(Ms(Clock::now() - start));
    }
    zn84::CloseCommPort();
    if (messages != 0) {
        std::printf("%d messages shown: the figures are not valid\n", messages);
        return 1;
    }
    std::printf("zn84-sim --baud-pacing, %d repetitions\n", repetitions);
    Report("READ", readRuns, readFloor);
    Report("Save Settings", saveRuns, saveFloor);
    return 0;
}
