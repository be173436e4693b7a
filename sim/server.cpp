#include "sim/server.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <thread>
#include <vector>

#include "link/frame.h"
#include "platform/clock.h"

namespace zn84::sim {

namespace {

// Noise cycles through bytes that upset careless receivers (ETX, flow
// control, CR, the high bit), never STX: an STX would start a bogus frame
// instead of being noise before the real one.
constexpr std::uint8_t kNoisePattern[] = {0xFF, 0x00, 0x03, 0x55, 0x11,
                                          0xAA, 0x13, 0x0D, 0x7F, 0x80};

// Noise and padding are for testing the tool's buffers, a few hundred bytes
// at most; the cap keeps an absurd option from exhausting memory.
constexpr std::uint32_t kMaxFaultBytes = 65536;

// A UART does not wait for the receiver. When the pty's buffer is full (the
// tool stopped reading), the rest of a reply is dropped after this long.
constexpr int kWriteStallMs = 200;

// Before a hang-up, how long to wait for the tool to read the last reply, and
// how often to look (the kernel hands written bytes to the slave a moment
// later, so the first look is never immediate).
constexpr int kDeliveryWaitMs = 1000;
constexpr int kDeliveryPollMs = 5;

// If the line ever reports a hang-up while we still hold the slave, pause
// between checks instead of spinning.
constexpr int kHangupRetryMs = 50;

std::string NoiseBytes(std::uint32_t count) {
    std::string noise;
    noise.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        noise.push_back(static_cast<char>(kNoisePattern[i % std::size(kNoisePattern)]));
    }
    return noise;
}

}  // namespace

std::string Printable(std::string_view bytes) {
    std::string text;
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            text.push_back(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            text += hex;
        }
    }
    return text;
}

Server::Server(PtyLine line, FaultOptions faults)
    : line_(std::move(line)),
      slavePath_(line_.SlavePath()),
      faults_(faults),
      model_(platform::MilliClock()) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        stopRead_ = fds[0];
        stopWrite_ = fds[1];
    }
}

Server::~Server() {
    if (stopRead_ >= 0) close(stopRead_);
    if (stopWrite_ >= 0) close(stopWrite_);
}

void Server::Stop() noexcept {
    const int savedErrno = errno;  // a signal handler must not disturb errno
    stopRequested_.store(true);
    if (stopWrite_ >= 0) {
        [[maybe_unused]] const auto ignored = write(stopWrite_, "x", 1);
    }
    errno = savedErrno;
}

void Server::SetFaults(const FaultOptions& faults) {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_ = faults;
}

FaultOptions Server::Faults() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return faults_;
}

void Server::Log(const std::string& line) const {
    if (logger_) logger_(line);
}

Server::EndReason Server::Serve() {
    if (!line_.IsOpen() || stopRead_ < 0) return EndReason::kFailed;
    char buffer[512];
    while (!stopRequested_.load()) {
        pollfd fds[2] = {{line_.MasterFd(), POLLIN, 0}, {stopRead_, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return EndReason::kFailed;
        }
        if (fds[1].revents != 0) break;
        if (fds[0].revents & POLLNVAL) return EndReason::kFailed;
        if (fds[0].revents & POLLIN) {
            const ssize_t got = read(line_.MasterFd(), buffer, sizeof buffer);
            if (got > 0) {
                EndReason end{};
                if (OnBytes({buffer, static_cast<std::size_t>(got)}, end)) return end;
                continue;
            }
            if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        }
        // POLLHUP, POLLERR or EIO: no slave is open, which the held slave
        // should prevent. Wait for one instead of spinning.
        if (!WaitUntil(Clock::now() + std::chrono::milliseconds(kHangupRetryMs))) break;
    }
    return EndReason::kStopped;
}

bool Server::OnBytes(std::string_view bytes, EndReason& end) {
    // Bytes that reach the pty together would have trickled in one by one on
    // the real line; give each the time it would have finished arriving.
    const auto start = std::max(Clock::now(), lineInBusyUntil_);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        auto frame = reader_.Push(static_cast<std::uint8_t>(bytes[i]));
        if (!frame) continue;
        const auto arrived = start + kByteTime * static_cast<long long>(i + 1);
        if (Answer(*frame, arrived, end)) return true;
    }
    lineInBusyUntil_ = start + kByteTime * static_cast<long long>(bytes.size());
    return false;
}

bool Server::Answer(const ReceivedFrame& frame, Clock::time_point commandEnd, EndReason& end) {
    end = EndReason::kStopped;
    // A real controller cannot tell a corrupted command from noise, so it
    // stays quiet and lets the tool time out.
    if (!frame.bccOk) {
        Log("<< " + Printable(frame.payload) + "  (bad check byte, ignored)");
        return false;
    }
    FaultOptions faults;
    std::string payload;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        faults = faults_;
        // A unit that acknowledges a setting write and keeps its old value.
        const bool forgotten = !faults.forgetWrite.empty() &&
                               std::string_view(frame.payload).starts_with(faults.forgetWrite);
        payload = forgotten ? std::string(kReplyOk)
                            : model_.Handle(frame.payload, platform::MilliClock());
        if (!faults.ack.empty() && payload == kReplyOk) payload = faults.ack;
        for (const auto& [command, reply] : faults.replies) {
            if (frame.payload == command) payload = reply;
        }
    }
    Log("<< " + Printable(frame.payload));
    if (faults.silent || (faults.silentAfter != 0 && repliesSent_.load() >= faults.silentAfter)) {
        Log(">> (silent)");
        return false;
    }

    std::string notes;
    if (payload.size() < std::min(faults.overlongBytes, kMaxFaultBytes)) {
        payload.resize(std::min(faults.overlongBytes, kMaxFaultBytes), ' ');
        notes += " [overlong]";
    }
    std::string bytes = BuildFrame(payload);
    const std::uint32_t number = repliesSent_.load() + 1;
    if (faults.badBccEvery != 0 && number % faults.badBccEvery == 0) {
        bytes.back() = static_cast<char>(bytes.back() ^ 0x5A);
        notes += " [bad check byte]";
    }
    if (faults.cutFrame) {
        // STX and at least one payload byte, so the tool is mid-payload.
        bytes.resize(1 + std::max<std::size_t>(1, payload.size() / 2));
        notes += " [cut]";
    }
    if (faults.noiseBytes != 0) {
        bytes.insert(0, NoiseBytes(std::min(faults.noiseBytes, kMaxFaultBytes)));
        notes += " [noise]";
    }

    auto start = faults.baudPacing ? std::max(commandEnd, Clock::now()) : Clock::now();
    start += std::chrono::milliseconds(faults.delayMs);
    // Counted before the last byte leaves: a test that has read the whole
    // reply must find it counted, and the tool can be faster than this
    // thread once the bytes are out.
    repliesSent_.fetch_add(1);
    if (!WaitUntil(start) || !SendBytes(bytes, faults.baudPacing, start)) {
        repliesSent_.fetch_sub(1);
        return true;
    }
    Log(">> " + Printable(payload) + notes);

    if (faults.hangupAfter != 0 && repliesSent_.load() >= faults.hangupAfter) {
        // Closing the master flushes whatever the slave has not read yet, so
        // let the tool take the last reply first: the adapter is unplugged
        // after the reply, not during it.
        const auto giveUp = Clock::now() + std::chrono::milliseconds(kDeliveryWaitMs);
        do {
            if (!WaitUntil(Clock::now() + std::chrono::milliseconds(kDeliveryPollMs))) return true;
        } while (line_.UnreadBySlave() > 0 && Clock::now() < giveUp);
        line_.Close();
        Log("-- line closed after " + std::to_string(repliesSent_.load()) + " replies");
        end = EndReason::kHungUp;
        return true;
    }
    return false;
}

bool Server::WaitUntil(Clock::time_point when) {
    for (;;) {
        if (stopRequested_.load()) return false;
        const auto left = when - Clock::now();
        if (left <= Clock::duration::zero()) return true;
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(left).count();
        if (ms < 2) {
            // Sub-millisecond precision for byte pacing; short enough that
            // a stop request still ends it promptly.
            std::this_thread::sleep_until(when);
            continue;
        }
        pollfd stop{stopRead_, POLLIN, 0};
        if (poll(&stop, 1, static_cast<int>(ms - 1)) < 0 && errno != EINTR) {
            std::this_thread::sleep_until(when);  // cannot wait on the pipe; still wait
        }
    }
}

bool Server::SendBytes(std::string_view bytes, bool paced, Clock::time_point start) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        if (paced && !WaitUntil(start + kByteTime * static_cast<long long>(sent))) return false;
        const std::size_t chunk = paced ? 1 : bytes.size() - sent;
        const ssize_t n = write(line_.MasterFd(), bytes.data() + sent, chunk);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) break;  // the line is gone; nothing to send to
        pollfd fds[2] = {{line_.MasterFd(), POLLOUT, 0}, {stopRead_, POLLIN, 0}};
        const int ready = poll(fds, 2, kWriteStallMs);
        if (stopRequested_.load()) return false;
        if (ready == 0) {
            Log("-- reply cut short: nobody reads the line");
            break;
        }
    }
    return true;
}

}  // namespace zn84::sim
