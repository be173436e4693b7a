#pragma once
// Runs the zn84ctl executable as a user would, with its standard input
// given and its output, error text and exit status collected.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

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

// `asOtherUser`: run as the user "nobody" when the test runs as root, whom
// file permissions do not stop.
inline CtlResult RunCtl(const std::vector<std::string>& args, const std::string& input = "",
                        bool asOtherUser = false) {
    char dir[] = "/tmp/zn84ctl-run-XXXXXX";
    if (!::mkdtemp(dir)) throw std::runtime_error("mkdtemp failed");
    const std::string in = std::string(dir) + "/in", out = std::string(dir) + "/out",
                      err = std::string(dir) + "/err";
    std::ofstream(in, std::ios::binary) << input;

    std::vector<std::string> argv = {ZN84CTL_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargs;
    for (std::string& a : argv) cargs.push_back(a.data());
    cargs.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fdIn = ::open(in.c_str(), O_RDONLY);
        const int fdOut = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        const int fdErr = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        ::dup2(fdIn, 0);
        ::dup2(fdOut, 1);
        ::dup2(fdErr, 2);
        if (asOtherUser && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(126);
        ::execv(cargs[0], cargs.data());
        ::_exit(127);
    }
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    CtlResult result;
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    result.out = SlurpFile(out);
    result.err = SlurpFile(err);
    for (const std::string& f : {in, out, err}) ::unlink(f.c_str());
    ::rmdir(dir);
    return result;
}

}  // namespace zn84::test
