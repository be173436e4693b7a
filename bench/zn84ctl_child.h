#pragma once
// zn84ctl as a child of a benchmark: started with its standard output out
// of sight (the result lines would bury the figures), then timed and
// measured to its end.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace zn84::bench {

struct ChildRun {
    double ms = -1;     // wall time from start to end; -1 when it never ran
    double peakMb = 0;  // peak resident memory
    double cpuMs = 0;   // user + system time
    int status = -1;    // the exit status; -1 when it did not exit
};

// Starts the zn84ctl built beside the benchmark (ZN84CTL_PATH) with
// `args`; -1 when it could not be started.
pid_t StartZn84ctl(const std::vector<std::string>& args);

// Waits for `pid`, started at `start`.
ChildRun FinishChild(pid_t pid, std::chrono::steady_clock::time_point start);

// Both: one whole zn84ctl run.
ChildRun RunZn84ctl(const std::vector<std::string>& args);

}  // namespace zn84::bench
