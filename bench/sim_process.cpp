/*
 * Forks zn84-sim with its standard output sent into a pipe, reads the first line the simulator
 * prints and takes the text after the last space as the device path, then keeps the child's pid so
 * that the destructor can stop the simulator with SIGTERM and reap it.
 */
#include "bench/sim_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace zn84::bench {

SimProcess::SimProcess(const std::vector<std::string>& args) {
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        std::vector<char*> argv;
        std::string program = ZN84_SIM_PATH;
        argv.push_back(program.data());
        // execv takes non-const char*, so the const arguments are copied into strings whose
        // buffers can be handed over.
        std::vector<std::string> copy = args;
        for (std::string& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    // The first line ends with the device path.
    std::string line;
    char c = 0;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line.push_back(c);
    ::close(out[0]);
    const auto space = line.rfind(' ');
    if (space == std::string::npos) throw std::runtime_error("zn84-sim did not start: " + line);
    device_ = line.substr(space + 1);
}

SimProcess::~SimProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

}  // namespace zn84::bench
