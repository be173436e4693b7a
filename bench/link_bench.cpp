// Link benchmark against zn84-sim on a pseudo-terminal:
//  (a) one exchange ("vr") minus the 30 ms of pacing sleeps every command has;
//  (b) how long a silent peer takes to give "RES TO";
//  (c) CPU time this process spends while waiting for a reply that never comes.
// Usage: link_bench [exchanges=200] [timeouts=5]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "bench/sim_process.h"
#include "link/app_message.h"
#include "link/comm_port.h"
#include "link/exchange.h"

namespace {

using Clock = std::chrono::steady_clock;

// Converts a steady-clock duration to fractional milliseconds.
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Reads the CPU time of the whole process, all threads included, in milliseconds.
double CpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    // The index is the nearest rank. With 200 values, p=0.9 gives 0.9*199+0.5=179.6, which is
    // index 179. p=0 gives the minimum and p=1 the maximum.
    const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[i];
}

}  // namespace

int main(int argc, char** argv) {
    const int exchanges = argc > 1 ? std::atoi(argv[1]) : 200;
    const int timeouts = argc > 2 ? std::atoi(argv[2]) : 5;
    int messages = 0;
    // Counts the application messages. Part (b) expects exactly one per wait, the timeout's.
    zn84::SetAppMessageHandler([&](std::string_view) { ++messages; });

    {
        zn84::bench::SimProcess sim({});
        if (!zn84::OpenCommPort(sim.Device())) return 1;
        std::vector<double> overhead;
        std::uint8_t store[150];
        for (int i = 0; i < exchanges; ++i) {
            const auto start = Clock::now();
            zn84::SendCommand("vr");
            // A result of -1 marks a failed exchange, which makes the overhead figures
            // meaningless, so the run stops.
            const auto result = zn84::ReceiveReply(store, sizeof store);
            const double ms = Ms(Clock::now() - start);
            if (result == -1) {
                std::printf("exchange %d failed\n", i);
                return 1;
            }
            // The 30 ms of pacing sleeps is a fixed cost of every command, so only the time above
            // it is kept.
            overhead.push_back(ms - 30.0);
        }
        zn84::CloseCommPort();
        std::printf(
            "(a) exchange minus 30 ms pacing, %d exchanges: median %.3f ms, p90 %.3f ms, "
            "max %.3f ms\n",
            exchanges, Percentile(overhead, 0.5), Percentile(overhead, 0.9),
            Percentile(overhead, 1.0));
    }

    {
        // The silent simulator never answers, so each ReceiveReply runs until its timeout.
        zn84::bench::SimProcess sim({"--silent"});
        if (!zn84::OpenCommPort(sim.Device())) return 1;
        std::vector<double> wait;
        std::vector<double> cpu;
        std::uint8_t store[150];
        for (int i = 0; i < timeouts; ++i) {
            // The count is reset per wait so that the check below sees only this wait's messages.
            messages = 0;
            const double cpu0 = CpuMs();
            const auto start = Clock::now();
            // No command is sent, so this measures only the receive path waiting on silence.
            const auto result = zn84::ReceiveReply(store, sizeof store);
            wait.push_back(Ms(Clock::now() - start));
            cpu.push_back(CpuMs() - cpu0);
            // A timeout must return -1 and raise exactly one message. Anything else means the wait
            // ended another way, so the timings are not reported.
            if (result != -1 || messages != 1) {
                std::printf("silent peer did not time out\n");
                return 1;
            }
        }
        zn84::CloseCommPort();
        std::printf(
            "(b) silent peer to \"RES TO\", %d waits: min %.2f ms, median %.2f ms, "
            "max %.2f ms\n",
            timeouts, Percentile(wait, 0), Percentile(wait, 0.5), Percentile(wait, 1.0));
        std::printf("(c) CPU time of this process per ~1000 ms wait: median %.3f ms, max %.3f ms\n",
                    Percentile(cpu, 0.5), Percentile(cpu, 1.0));
    }
    return 0;
}
