/*
 * Measures the line-time floors of an operation and prints a benchmark's runs against them.
 * MeasureFloors opens the comm port on a recording peer whose replies come from the simulator's
 * controller model, runs the operation once, closes the port, and then sums each recorded
 * exchange's cost from the command and reply lengths. Floors from separate dry runs are added with
 * +=, and ReportAgainstFloor prints the median of the runs as a ratio to both sums.
 */
#include "bench/line_floor.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>

#include "link/comm_port.h"
#include "sim/controller_model.h"
#include "tests/support/recording_peer.h"

namespace zn84::bench {
namespace {

constexpr double kPacingMs = 10.0;
// 10 bits a byte at 38400 baud, about 0.2604 ms per byte.
constexpr double kByteMs = 1000.0 * 10.0 / 38400.0;
constexpr double kFrameBytes = 3.0;  // STX, ETX, BCC

}  // namespace

Floors& Floors::operator+=(const Floors& other) {
    exchanges += other.exchanges;
    bytesSent += other.bytesSent;
    bytesReceived += other.bytesReceived;
    sumMs += other.sumMs;
    overlapMs += other.overlapMs;
    return *this;
}

Floors MeasureFloors(const std::function<void()>& op) {
    // The peer's handler and the summing below both touch replyLengths, so both take this mutex.
    std::mutex mutex;
    zn84::sim::ControllerModel model;
    std::vector<std::size_t> replyLengths;
    zn84::test::RecordingPeer peer([&](std::string_view command) -> std::optional<std::string> {
        std::lock_guard<std::mutex> lock(mutex);
        std::string reply = model.Handle(command, 0);
        replyLengths.push_back(reply.size());
        return reply;
    });
    // Without an open port there are no exchanges to count, so the benchmark stops.
    if (!zn84::OpenCommPort(peer.Device())) std::exit(1);
    op();
    zn84::CloseCommPort();

    const std::vector<std::string> commands = peer.Commands();
    std::lock_guard<std::mutex> lock(mutex);
    Floors f;
    f.exchanges = static_cast<int>(commands.size());
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const double n = static_cast<double>(commands[i].size());
        // A command with no recorded reply counts as a zero-byte reply payload.
        const double m = static_cast<double>(i < replyLengths.size() ? replyLengths[i] : 0);
        f.bytesSent += commands[i].size() + 3;
        f.bytesReceived += static_cast<std::size_t>(m) + 3;
        // For example, a 2-byte command with a 10-byte reply gives 30 + (2+3+10+3)*0.2604, about
        // 34.69 ms.
        f.sumMs += 3 * kPacingMs + (n + kFrameBytes + m + kFrameBytes) * kByteMs;
        // The command's payload runs during the pauses, so it adds time only past 20 ms of bytes,
        // which is more than 38 payload bytes. For n=2 and m=10 this gives 30 + 0.52 + 3.39, about
        // 33.91 ms.
        f.overlapMs += std::max(3 * kPacingMs, 2 * kPacingMs + n * kByteMs) + 2 * kByteMs +
                       (m + kFrameBytes) * kByteMs;
    }
    return f;
}

double Median(std::vector<double> v) {
    // The vector is sorted by value. With an even count this returns the upper middle value, so
    // for four runs it is the third smallest.
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void ReportAgainstFloor(const char* what, const std::vector<double>& runs, const Floors& f) {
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

}  // namespace zn84::bench
