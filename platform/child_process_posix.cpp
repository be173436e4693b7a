/*
 * Starts and waits for child processes with posix_spawn and waitpid. The child's pid is the id
 * that StartChild returns and WaitForChild takes.
 */
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/child_process.h"

extern char** environ;

namespace platform {

std::string ExecutablePath() {
    char path[PATH_MAX];
    // readlink adds no terminator, so the string is built from the length it returns; the result
    // is empty on failure.
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

std::intptr_t StartChild(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The argv pointers point into `all`, which lives until posix_spawn has returned.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    return pid;
}

int WaitForChild(std::intptr_t child) {
    int status = 0;
    while (::waitpid(static_cast<pid_t>(child), &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    // A child ended by a signal gives -1, as does any waitpid failure other than EINTR.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace platform
