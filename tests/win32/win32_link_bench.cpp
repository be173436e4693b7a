// bench/link_bench for the Win32 branch: the same three figures, against the
// ports named in ZN84_PORT_GOOD and ZN84_PORT_SILENT (scripts/wine_test.sh
// --bench links them to zn84-sim under Wine; on Windows, name real ports).
//  (a) one exchange ("vr") minus the 30 ms of pacing sleeps every command has;
//  (b) how long a silent peer takes to give "RES TO";
//  (c) CPU time this process spends while waiting for a reply that never
//      comes, over all the waits of (b) and divided by their number: the
//      process clock may tick in 10 ms steps (it does under Wine), too
//      coarse for one wait alone.
// Usage: win32_link_bench [exchanges=200] [timeouts=5]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "link/app_message.h"
#include "link/comm_port.h"
#include "link/exchange.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double CpuMs() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto ms = [](FILETIME t) {
        return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) |
                                   t.dwLowDateTime) /
               1e4;
    };
    return ms(kernel) + ms(user);
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[i];
}

std::string Port(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr ? value : "";
}

}  // namespace

int main(int argc, char** argv) {
    const int exchanges = argc > 1 ? std::atoi(argv[1]) : 200;
    const int timeouts = argc > 2 ? std::atoi(argv[2]) : 5;
    const std::string good = Port("ZN84_PORT_GOOD");
    const std::string silent = Port("ZN84_PORT_SILENT");
    if (good.empty() || silent.empty() || exchanges < 1 || timeouts < 1) {
        std::fputs(
            "usage: win32_link_bench [exchanges] [timeouts], with ZN84_PORT_GOOD and "
            "ZN84_PORT_SILENT naming the ports\n",
            stderr);
        return 2;
    }
    int messages = 0;
    zn84::SetAppMessageHandler([&](std::string_view) { ++messages; });

    if (!zn84::OpenCommPort(good)) return 1;
    std::vector<double> overhead;
    std::uint8_t store[150];
    for (int i = 0; i < exchanges; ++i) {
        const auto start = Clock::now();
        zn84::SendCommand("vr");
        const auto result = zn84::ReceiveReply(store, sizeof store);
        const double ms = Ms(Clock::now() - start);
        if (result == -1) {
            std::printf("exchange %d failed\n", i);
            return 1;
        }
        overhead.push_back(ms - 30.0);
    }
    zn84::CloseCommPort();
    std::printf(
        "(a) exchange minus 30 ms pacing, %d exchanges: median %.3f ms, p90 %.3f ms, "
        "max %.3f ms\n",
        exchanges, Percentile(overhead, 0.5), Percentile(overhead, 0.9), Percentile(overhead, 1.0));

    if (!zn84::OpenCommPort(silent)) return 1;
    std::vector<double> wait;
    const double cpu0 = CpuMs();
    for (int i = 0; i < timeouts; ++i) {
        messages = 0;
        const auto start = Clock::now();
        const auto result = zn84::ReceiveReply(store, sizeof store);
        wait.push_back(Ms(Clock::now() - start));
        if (result != -1 || messages != 1) {
            std::printf("silent peer did not time out\n");
            return 1;
        }
    }
    const double cpu = CpuMs() - cpu0;
    zn84::CloseCommPort();
    std::printf(
        "(b) silent peer to \"RES TO\", %d waits: min %.2f ms, median %.2f ms, max %.2f ms\n",
        timeouts, Percentile(wait, 0), Percentile(wait, 0.5), Percentile(wait, 1.0));
    std::printf("(c) CPU time of this process per ~1000 ms wait: %.2f ms (%.1f ms over %d waits)\n",
                cpu / timeouts, cpu, timeouts);
    return 0;
}
