/*
 * Implements PtyPair: the constructor opens a pty, makes the master raw and non-blocking, and
 * closes the slave so the code under test opens the port by its path. Write and ReadFor poll the
 * master with time limits, and PlayScript runs timed writes on one background thread. The
 * destructor joins the script before closing the master, so the script never writes to a closed
 * descriptor.
 */
#include "tests/support/pty_pair.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace zn84::test {

PtyPair::PtyPair() {
    int slave = -1;
    char name[256] = {};
    // openpty writes the slave's path into name, which is kept as slavePath_.
    if (::openpty(&master_, &slave, name, nullptr, nullptr) != 0) {
        throw std::runtime_error("openpty failed");
    }
    // The master side must not translate bytes either.
    termios t{};
    ::tcgetattr(master_, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(master_, TCSANOW, &t);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    // Close the slave: the code under test opens it by name like a real port.
    ::close(slave);
    slavePath_ = name;
}

PtyPair::~PtyPair() {
    WaitScript();
    CloseMaster();
}

void PtyPair::Write(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else {
            pollfd p{master_, POLLOUT, 0};
            // Waits up to a second for room; if the port side never drains, the rest of the bytes
            // are dropped silently.
            if (::poll(&p, 1, 1000) <= 0) return;
        }
    }
}

std::string PtyPair::ReadFor(int quietMs, int maxMs) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(maxMs);
    std::string got;
    while (Clock::now() < end) {
        pollfd p{master_, POLLIN, 0};
        // A gap of quietMs without a byte ends the read early, before maxMs.
        if (::poll(&p, 1, quietMs) <= 0) break;
        char buf[512];
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0) break;  // EIO: the port side is not open
        got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
}

void PtyPair::CloseMaster() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
}

void PtyPair::PlayScript(std::vector<Step> steps) {
    // Joins any earlier script first, because assigning to a joinable std::thread terminates the
    // program.
    WaitScript();
    script_ = std::thread([this, steps = std::move(steps)] {
        for (const Step& step : steps) {
            std::this_thread::sleep_for(std::chrono::milliseconds(step.delayMs));
            Write(step.bytes);
        }
    });
}

void PtyPair::WaitScript() {
    if (script_.joinable()) script_.join();
}

std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

}  // namespace zn84::test
