#include "sim/pty_line.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace zn84::sim {

namespace {

// Raw both ways: a cooked pty echoes, treats ETX (0x03) as the interrupt
// character, swallows 0x11/0x13 and turns 0x0D into 0x0A, all of which can be
// payload or check bytes on this line.
bool MakeRaw(int fd) {
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) return false;
    cfmakeraw(&tio);
    tio.c_iflag &= ~static_cast<tcflag_t>(IXOFF | IXANY | INPCK);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | CRTSCTS);
    tio.c_cflag |= CLOCAL | CREAD;
    cfsetispeed(&tio, B38400);
    cfsetospeed(&tio, B38400);
    return tcsetattr(fd, TCSANOW, &tio) == 0;
}

void SetError(std::string* error, const char* step) {
    if (error) *error = std::string(step) + ": " + std::strerror(errno);
}

}  // namespace

std::optional<PtyLine> PtyLine::Open(std::string* error) {
    PtyLine line;
    line.master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (line.master_ < 0) {
        SetError(error, "posix_openpt");
        return std::nullopt;
    }
    char name[128] = {};
    if (grantpt(line.master_) != 0 || unlockpt(line.master_) != 0 ||
        ptsname_r(line.master_, name, sizeof name) != 0) {
        SetError(error, "preparing the pty slave");
        return std::nullopt;
    }
    line.slavePath_ = name;
    const int flags = fcntl(line.master_, F_GETFL);
    if (flags < 0 || fcntl(line.master_, F_SETFL, flags | O_NONBLOCK) != 0 ||
        !MakeRaw(line.master_)) {
        SetError(error, "setting up the pty master");
        return std::nullopt;
    }
    line.heldSlave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    // The slave's settings are shared by everyone who opens it, so making
    // the held fd raw also hands the tool a raw line from the start.
    if (line.heldSlave_ < 0 || !MakeRaw(line.heldSlave_)) {
        SetError(error, name);
        return std::nullopt;
    }
    return line;
}

PtyLine::PtyLine(PtyLine&& other) noexcept
    : master_(std::exchange(other.master_, -1)),
      heldSlave_(std::exchange(other.heldSlave_, -1)),
      slavePath_(std::move(other.slavePath_)) {}

PtyLine& PtyLine::operator=(PtyLine&& other) noexcept {
    if (this != &other) {
        Close();
        master_ = std::exchange(other.master_, -1);
        heldSlave_ = std::exchange(other.heldSlave_, -1);
        slavePath_ = std::move(other.slavePath_);
    }
    return *this;
}

PtyLine::~PtyLine() { Close(); }

int PtyLine::UnreadBySlave() const {
    int count = 0;
    if (heldSlave_ < 0 || ioctl(heldSlave_, FIONREAD, &count) != 0) return 0;
    return count;
}

void PtyLine::Close() {
    if (master_ >= 0) close(std::exchange(master_, -1));
    if (heldSlave_ >= 0) close(std::exchange(heldSlave_, -1));
}

}  // namespace zn84::sim
