/*
 * Runs zn84ctl as a forked child and measures it. StartZn84ctl builds a null-terminated argv
 * headed by ZN84CTL_PATH, forks, and in the child points standard output at /dev/null before
 * execv. FinishChild then reaps that pid with wait4 and turns the elapsed steady-clock time and
 * the child's resource usage into a ChildRun. RunZn84ctl reads the clock just before the fork and
 * passes it on to FinishChild.
 */
#include "bench/zn84ctl_child.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zn84::bench {

pid_t StartZn84ctl(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {ZN84CTL_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargs;
    // The char pointers point into argv's own strings, so argv must stay alive until execv; data()
    // on a non-const string gives the mutable char* that execv takes.
    for (std::string& a : argv) cargs.push_back(a.data());
    cargs.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // If /dev/null cannot be opened, the child keeps the parent's standard output; standard
        // error is never redirected.
        if (const int null = ::open("/dev/null", O_WRONLY); null >= 0) ::dup2(null, 1);
        ::execv(cargs[0], cargs.data());
        ::_exit(127);
    }
    return pid;
}

ChildRun FinishChild(pid_t pid, std::chrono::steady_clock::time_point start) {
    ChildRun run;
    // A failed fork (-1) leaves every field at its default, so ms stays -1.
    if (pid < 0) return run;
    int status = 0;
    rusage usage{};
    // wait4 blocks until this child ends; any other return also gives the defaults.
    if (::wait4(pid, &status, 0, &usage) != pid) return run;
    run.ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // ru_maxrss is treated as kilobytes, so dividing by 1024 gives megabytes.
    run.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    run.cpuMs = usage.ru_utime.tv_sec * 1000.0 + usage.ru_utime.tv_usec / 1000.0 +
                usage.ru_stime.tv_sec * 1000.0 + usage.ru_stime.tv_usec / 1000.0;
    // A child ended by a signal reports status -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

ChildRun RunZn84ctl(const std::vector<std::string>& args) {
    const auto start = std::chrono::steady_clock::now();
    return FinishChild(StartZn84ctl(args), start);
}

}  // namespace zn84::bench
