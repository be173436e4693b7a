// Time from process start to the main dialog first shown, and peak resident
// memory, over repeated runs of startup_probe.
// Usage: startup_bench [runs=20]   (uses the current QT_QPA_PLATFORM / DISPLAY)
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

// Reads CLOCK_MONOTONIC, the same clock startup_probe prints, so a reading taken here and one
// taken in the probe can be subtracted.
long long NowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 20;
    std::vector<double> ms;
    std::vector<long> kib;
    for (int i = 0; i < runs; ++i) {
        int out[2];
        if (pipe(out) != 0) return 1;
        // The clock is read before fork, so the measured time also covers fork and exec.
        const long long start = NowNs();
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            execl(ZN84_PROBE_PATH, ZN84_PROBE_PATH, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        std::string text;
        char buf[128];
        ssize_t n = 0;
        while ((n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
        close(out[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        long long shown = 0;
        long rss = 0;
        // The probe prints nanoseconds and KiB: a shown time of 2,500,000,000 against a start of
        // 2,380,000,000 gives 120.0 ms.
        if (std::sscanf(text.c_str(), "%lld %ld", &shown, &rss) != 2) {
            std::fprintf(stderr, "probe failed: %s\n", text.c_str());
            return 1;
        }
        ms.push_back(static_cast<double>(shown - start) / 1e6);
        kib.push_back(rss);
    }
    // Each list is sorted on its own, so the median time and the median memory can come from
    // different runs.
    std::sort(ms.begin(), ms.end());
    std::sort(kib.begin(), kib.end());
    std::printf("start to dialog shown, %d runs: min %.1f ms, median %.1f ms, max %.1f ms\n", runs,
                ms.front(), ms[ms.size() / 2], ms.back());
    std::printf("peak resident memory: median %.1f MB, max %.1f MB\n", kib[kib.size() / 2] / 1024.0,
                kib.back() / 1024.0);
    return 0;
}
