#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>

#include "platform/clock.h"
#include "platform/serial_port.h"

namespace platform {
namespace {

thread_local int t_lastError = 0;

// The line settings each open device had before we changed them, by handle.
// Ports are opened and closed from several threads at once (zn84ctl asks
// every port in parallel), so the table is only touched under its lock; the
// system calls on a handle need none, as one thread owns each handle.
class SavedLineTable {
  public:
    void Keep(int fd, const termios& line) {
        const std::lock_guard<std::mutex> hold(lock_);
        lines_[fd] = line;
    }
    // The settings kept for `fd`, which are forgotten: the handle's number
    // may come back for another device once it is closed.
    std::optional<termios> Take(int fd) {
        const std::lock_guard<std::mutex> hold(lock_);
        const auto it = lines_.find(fd);
        if (it == lines_.end()) return std::nullopt;
        const termios line = it->second;
        lines_.erase(it);
        return line;
    }

  private:
    std::mutex lock_;
    std::map<int, termios> lines_;
};

SavedLineTable& SavedLines() {
    static SavedLineTable saved;
    return saved;
}

bool Fail() {
    t_lastError = errno;
    return false;
}

// "COMn" with n a positive decimal number and nothing else.
bool ParseComNumber(const std::string& name, unsigned long& number) {
    if (name.size() < 4 || name.compare(0, 3, "COM") != 0) return false;
    number = 0;
    for (std::size_t i = 3; i < name.size(); ++i) {
        const char c = name[i];
        if (c < '0' || c > '9' || number > 100000) return false;
        number = number * 10 + static_cast<unsigned long>(c - '0');
    }
    return number >= 1;
}

// Settings that must hold for the line to carry every byte unchanged; used
// both to set them and to check that the driver kept them.
bool IsControllerLine(const termios& t) {
    const tcflag_t iflagOff =
        IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK;
    const tcflag_t lflagOff = ECHO | ECHONL | ICANON | ISIG | IEXTEN;
    return (t.c_iflag & iflagOff) == 0 && (t.c_oflag & OPOST) == 0 && (t.c_lflag & lflagOff) == 0 &&
           (t.c_cflag & CSIZE) == CS8 && (t.c_cflag & (PARENB | CSTOPB | CRTSCTS)) == 0 &&
           (t.c_cflag & (CLOCAL | CREAD)) == (CLOCAL | CREAD) && cfgetospeed(&t) == B38400 &&
           // Some drivers report an input speed of 0, meaning "as output".
           (cfgetispeed(&t) == B38400 || cfgetispeed(&t) == B0) && t.c_cc[VMIN] == 1 &&
           t.c_cc[VTIME] == 0;
}

}  // namespace

std::string DeviceNameForPort(const std::string& portName) {
    if (portName.empty()) return {};
    unsigned long number = 0;
    if (ParseComNumber(portName, number)) return "/dev/ttyS" + std::to_string(number - 1);
    if (portName.front() == '/') return portName;
    return "/dev/" + portName;
}

std::string ShownPortName(const std::string& portName) { return DeviceNameForPort(portName); }

PortHandle OpenDevice(const std::string& deviceName) {
    if (deviceName.empty()) {
        t_lastError = ENOENT;
        return kInvalidPort;
    }
    // Non-blocking so that open() does not wait for carrier on real modems
    // and reads never block; waiting is done with poll() against a deadline.
    const int fd = ::open(deviceName.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        Fail();
        return kInvalidPort;
    }
    // Exclusive use, as the controller protocol cannot share a line: another
    // program reading the port would steal reply bytes. flock() stops a second
    // instance of this tool even when run as root (root ignores TIOCEXCL);
    // TIOCEXCL stops other programs. On a non-terminal TIOCEXCL fails, and the
    // line-settings step reports that.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        Fail();
        ::close(fd);
        return kInvalidPort;
    }
    ::ioctl(fd, TIOCEXCL);
    termios before{};
    if (::tcgetattr(fd, &before) == 0) SavedLines().Keep(fd, before);
    return fd;
}

bool GetLineSettings(PortHandle port, LineSettings& settings) {
    if (::tcgetattr(port, &settings) != 0) return Fail();
    return true;
}

void SetControllerLine(LineSettings& t) {
    // cfmakeraw leaves several flags on that break this protocol: IXOFF/IXANY
    // (0x11 and 0x13 are ordinary check bytes here), INPCK, CSTOPB and CRTSCTS.
    ::cfmakeraw(&t);
    t.c_iflag &= ~static_cast<tcflag_t>(IXOFF | IXANY | INPCK);
    t.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | CRTSCTS | PARENB | CSIZE);
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    // VMIN 1 with O_NONBLOCK: an empty read fails with EAGAIN, so a read of 0
    // bytes can only mean a hang-up. (VMIN 0 would return 0 for both.)
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    ::cfsetispeed(&t, B38400);
    ::cfsetospeed(&t, B38400);
}

bool SetLineSettings(PortHandle port, const LineSettings& settings) {
    if (::tcsetattr(port, TCSANOW, &settings) != 0) return Fail();
    // tcsetattr succeeds when any one change was applied, so read back.
    termios applied{};
    if (::tcgetattr(port, &applied) != 0) return Fail();
    if (!IsControllerLine(applied)) {
        t_lastError = EINVAL;
        return false;
    }
    return true;
}

void SetPollingTimeouts(PortHandle) {
    // Nothing to do: O_NONBLOCK already makes reads return at once, and
    // ReadPortByte does the waiting with poll().
}

void RaiseDtr(PortHandle port) {
    int bits = TIOCM_DTR;
    ::ioctl(port, TIOCMBIS, &bits);  // ENOTTY/EINVAL on virtual lines: harmless
}

void RaiseRts(PortHandle port) {
    int bits = TIOCM_RTS;
    ::ioctl(port, TIOCMBIS, &bits);
}

void PurgePort(PortHandle port) { ::tcflush(port, TCIOFLUSH); }

long WritePort(PortHandle port, const std::uint8_t* bytes, std::size_t count) {
    // Same bound as the Windows write time-out: 1 ms per byte plus 1 ms.
    const std::uint32_t start = MilliClock();
    const std::uint32_t limit = static_cast<std::uint32_t>(count) + 1u;
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(port, bytes + done, count - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            t_lastError = errno;
            return done > 0 ? static_cast<long>(done) : -1;
        }
        const std::uint32_t elapsed = MilliClock() - start;
        if (elapsed >= limit) break;
        pollfd p{port, POLLOUT, 0};
        ::poll(&p, 1, static_cast<int>(limit - elapsed));
    }
    return static_cast<long>(done);
}

int ReadPortByte(PortHandle port, std::uint8_t& out, std::uint32_t waitMs) {
    const std::uint32_t start = MilliClock();
    for (;;) {
        const ssize_t n = ::read(port, &out, 1);
        if (n == 1) return 1;
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            // End of file (hang-up; CLOCAL is set, so not a dropped carrier)
            // or an error such as EIO/ENXIO: the device has gone, and nothing
            // can arrive on this handle any more.
            t_lastError = n == 0 ? EIO : errno;
            return kPortGone;
        }
        const std::uint32_t elapsed = MilliClock() - start;
        if (elapsed >= waitMs) return 0;
        pollfd p{port, POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(waitMs - elapsed));
        if (r > 0 && (p.revents & POLLIN) == 0) {
            // POLLHUP/POLLERR/POLLNVAL without data.
            t_lastError = (p.revents & POLLNVAL) != 0 ? EBADF : EIO;
            return kPortGone;
        }
    }
}

void ClosePort(PortHandle port) {
    if (port == kInvalidPort) return;
    if (const std::optional<termios> saved = SavedLines().Take(port)) {
        // TCSADRAIN: the last command's bytes leave at the speed they were
        // written at. A device that has gone fails this at once.
        ::tcsetattr(port, TCSADRAIN, &*saved);
    }
    // Clear exclusive mode first: when another process still holds the
    // terminal open (a simulator does), TIOCEXCL would outlive this close and
    // lock us out of our own next Open.
    ::ioctl(port, TIOCNXCL);
    ::close(port);
}

int LastPortError() { return t_lastError; }

// strerror's text, without its buffer shared between threads.
std::string PortErrorText(int error) { return std::generic_category().message(error); }

PortFault ClassifyPortError(int error) {
    switch (error) {
        case ENOENT:
        case ENODEV:
        case ENXIO:
        case EIO:  // an on-board port name with no hardware behind it
            return PortFault::kNoDevice;
        case EACCES:
        case EPERM:
            return PortFault::kNoPermission;
        case EBUSY:
        case EWOULDBLOCK:  // flock: another copy of the tool holds it
            return PortFault::kInUse;
        case ENOTTY:
            return PortFault::kNotSerial;
        default:
            return PortFault::kOther;
    }
}

}  // namespace platform
