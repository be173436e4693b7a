#pragma once
// Runs the zn84ctl executable as a user would, with its standard input
// given and its output, error text and exit status collected.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace zn84::test {

struct CtlResult {
    int status = -1;
    std::string out;
    std::string err;

    // The lines of the error text, for "one clear line" checks.
    std::vector<std::string> ErrLines() const {
        std::vector<std::string> lines;
        std::size_t start = 0;
        while (start < err.size()) {
            const auto nl = err.find('\n', start);
            lines.push_back(err.substr(start, nl - start));
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
        return lines;
    }
};

inline std::string SlurpFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// zn84ctl running in the background; Wait() collects it.
class CtlProcess {
  public:
    // `asOtherUser`: run as the user "nobody" when the test runs as root,
    // whom file permissions do not stop.
    // `fileSizeLimit`: the child's RLIMIT_FSIZE in bytes (as `ulimit -f`),
    // negative for none.
    CtlProcess(const std::vector<std::string>& args, const std::string& input = "",
               bool asOtherUser = false, long fileSizeLimit = -1) {
        dir_.Write("in", input);

        // ZN84CTL runs the same cases against another build (an older one,
        // to see a case fail before its mend).
        const char* other = std::getenv("ZN84CTL");
        std::vector<std::string> argv = {other && *other ? other : ZN84CTL_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> cargs;
        for (std::string& a : argv) cargs.push_back(a.data());
        cargs.push_back(nullptr);
        const std::string in = dir_.File("in"), out = dir_.File("out"), err = dir_.File("err");
        // zn84ctl keeps a history of every unit it reads: a test that does
        // not choose a place keeps it in this run's folder, never in the
        // home of whoever runs the tests.
        const std::string history = dir_.File("history");

        pid_ = ::fork();
        if (pid_ == 0) {
            const int fdIn = ::open(in.c_str(), O_RDONLY);
            const int fdOut = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            const int fdErr = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            ::dup2(fdIn, 0);
            ::dup2(fdOut, 1);
            ::dup2(fdErr, 2);
            if (asOtherUser && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
                ::_exit(126);
            }
            if (!std::getenv("ZN84_HISTORY") && !std::getenv("XDG_STATE_HOME"))
                ::setenv("ZN84_HISTORY", history.c_str(), 1);
            if (fileSizeLimit >= 0) {
                const rlimit limit{static_cast<rlim_t>(fileSizeLimit),
                                   static_cast<rlim_t>(fileSizeLimit)};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            ::execv(cargs[0], cargs.data());
            ::_exit(127);
        }
    }
    ~CtlProcess() {
        if (pid_ > 0) Wait();
    }
    CtlProcess(const CtlProcess&) = delete;
    CtlProcess& operator=(const CtlProcess&) = delete;

    pid_t Pid() const { return pid_; }

    CtlResult Wait() {
        int wstatus = 0;
        ::waitpid(pid_, &wstatus, 0);
        pid_ = -1;
        CtlResult result;
        result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
        result.out = dir_.Read("out");
        result.err = dir_.Read("err");
        return result;
    }

  private:
    pid_t pid_ = -1;
    TempFolder dir_{"zn84ctl-run"};
};

inline CtlResult RunCtl(const std::vector<std::string>& args, const std::string& input = "",
                        bool asOtherUser = false, long fileSizeLimit = -1) {
    return CtlProcess(args, input, asOtherUser, fileSizeLimit).Wait();
}

}  // namespace zn84::test
