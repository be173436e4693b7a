/*
 * Identifies the unit on a port without the link's shared state. OpenPort opens the device through
 * OpenControllerLine and closes it when destroyed. Exchange sends one framed command and reads one
 * reply, with its own timing. ProbeUnit runs the three identification commands in turn and turns
 * the first failure into a one-line reason. ProbeUnits starts one thread per port, each writing
 * only its own result slot, and joins them all before it returns.
 */
#include "link/port_probe.h"

#include <string>
#include <thread>

#include "link/comm_port.h"
#include "link/exchange.h"
#include "link/frame.h"
#include "platform/clock.h"
#include "platform/serial_port.h"

namespace zn84 {
namespace {

// The port opened as the link opens it, closed when done.
class OpenPort {
  public:
    // handle_ is declared before failure_, so it already holds kInvalidPort when
    // OpenControllerLine receives it in failure_'s initialiser.
    explicit OpenPort(const std::string& name)
        : failure_(OpenControllerLine(platform::DeviceNameForPort(name), handle_, {},
                                      platform::ShownPortName(name))) {}
    // Closes only a handle that was opened.
    ~OpenPort() {
        if (handle_ != platform::kInvalidPort) platform::ClosePort(handle_);
    }
    OpenPort(const OpenPort&) = delete;
    OpenPort& operator=(const OpenPort&) = delete;

    const std::optional<OpenFailure>& Failure() const { return failure_; }
    platform::PortHandle Handle() const { return handle_; }

  private:
    platform::PortHandle handle_ = platform::kInvalidPort;
    std::optional<OpenFailure> failure_;
};

// The probe's one-line account of an open failure.
std::string ProbeOpenFailureText(const OpenFailure& failure) {
    // kOpen uses the system's text when there is some, else the error number. kSetLine leaves the
    // switch and gets the same text as a value outside the enumerators.
    switch (failure.stage) {
        case OpenStage::kOpen:
            return !failure.systemText.empty()
                       ? "cannot open: " + failure.systemText
                       : "cannot open (system error " + std::to_string(failure.error) + ")";
        case OpenStage::kLineSettings:
            return "not a serial port";
        case OpenStage::kSetLine:
            break;
    }
    return "the line settings were refused";
}

enum class Got { kReply, kNoAnswer, kBadCheck, kGone };

// One byte within `windowMs` of `since`.
int ReadWithin(platform::PortHandle port, std::uint8_t& byte, std::uint32_t since,
               std::uint32_t windowMs) {
    // A read that returns 0 is retried with what remains of the window until the window has
    // passed. Unsigned subtraction keeps elapsed right even when the millisecond counter wraps.
    for (;;) {
        const std::uint32_t elapsed = platform::MilliClock() - since;
        if (elapsed >= windowMs) return 0;
        const int got = platform::ReadPortByte(port, byte, windowMs - elapsed);
        if (got != 0) return got;
    }
}

// The frame exchange of the link, on this port: purge, the frame's parts
// 10 ms apart, then STX, payload to ETX and the check byte, each within
// its window.
Got Exchange(platform::PortHandle port, std::string_view command, std::string& reply) {
    platform::PurgePort(port);
    const std::string frame = BuildFrame(command);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(frame.data());
    platform::SleepMs(10);
    platform::WritePort(port, bytes, 1);
    platform::SleepMs(10);
    // frame.size() - 3 is the payload alone; STX, ETX and the check byte are the frame's other
    // three bytes. The write results are not looked at.
    platform::WritePort(port, bytes + 1, frame.size() - 3);
    platform::SleepMs(10);
    platform::WritePort(port, bytes + frame.size() - 2, 2);

    std::uint8_t byte = 0;
    std::uint32_t since = platform::MilliClock();
    // Bytes before the STX are skipped, all within one window counted from the end of the writes.
    do {
        const int got = ReadWithin(port, byte, since, kReplyWindowMs);
        if (got == platform::kPortGone) return Got::kGone;
        if (got == 0) return Got::kNoAnswer;
    } while (byte != kStx);
    // The payload's window starts at the STX, and the check byte's starts at the ETX.
    since = platform::MilliClock();
    reply.clear();
    for (;;) {
        const int got = ReadWithin(port, byte, since, kReplyWindowMs);
        if (got == platform::kPortGone) return Got::kGone;
        if (got == 0) return Got::kNoAnswer;
        if (byte == kEtx) break;
        // Bytes past 4096 are read until the ETX but not stored, which bounds the reply's size.
        if (reply.size() < 4096) reply += static_cast<char>(byte);
    }
    const int got = ReadWithin(port, byte, platform::MilliClock(), kReplyWindowMs);
    if (got == platform::kPortGone) return Got::kGone;
    if (got == 0) return Got::kNoAnswer;
    return byte == ComputeBcc(reply) ? Got::kReply : Got::kBadCheck;
}

// Drops the reply's first two characters; a reply of two characters or fewer gives an empty
// string.
std::string WithoutTag(const std::string& reply) {
    return reply.size() > 2 ? reply.substr(2) : std::string();
}

}  // namespace

ProbeResult ProbeUnit(const std::string& portName) {
    ProbeResult result;
    result.port = portName;
    const OpenPort port(portName);
    if (port.Failure()) {
        result.failure = ProbeOpenFailureText(*port.Failure());
        return result;
    }
    // The commands go in this order and the probe stops at the first failure, so a unit that does
    // not answer "mr" is not sent the others.
    std::string replies[3];
    const char* commands[3] = {"mr", "vr", "opidsnread1"};
    for (int i = 0; i < 3; ++i) {
        Got got = Exchange(port.Handle(), commands[i], replies[i]);
        // Only a bad check byte earns a second try. No answer, or a port that has gone, ends the
        // probe at once.
        if (got == Got::kBadCheck)
            got = Exchange(port.Handle(), commands[i], replies[i]);  // once more
        if (got != Got::kReply) {
            result.failure = got == Got::kBadCheck ? "replies failed their check byte"
                             : got == Got::kGone   ? "the port has gone"
                                                   : "no answer";
            return result;
        }
    }
    result.answered = true;
    // The "vr" reply is shown whole and the other two without their first two characters, joined
    // by two blanks.
    result.identification =
        WithoutTag(replies[0]) + "  " + replies[1] + "  " + WithoutTag(replies[2]);
    result.serialNumber = WithoutTag(replies[2]);
    return result;
}

std::vector<ProbeResult> ProbeUnits(const std::vector<std::string>& portNames) {
    std::vector<ProbeResult> results(portNames.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < portNames.size(); ++i) {
        // Each thread writes only results[i]. results is sized before any thread starts, so it is
        // never reallocated under them, and the joins end every reference before the return.
        threads.emplace_back([&results, &portNames, i] { results[i] = ProbeUnit(portNames[i]); });
    }
    for (std::thread& t : threads) t.join();
    return results;
}

}  // namespace zn84
