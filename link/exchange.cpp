#include "link/exchange.h"

#include <algorithm>
#include <limits>
#include <string>

#include "link/app_message.h"
#include "link/comm_port.h"
#include "link/frame.h"
#include "link/port_messages.h"
#include "platform/clock.h"

namespace zn84 {
namespace {

constexpr std::uint32_t kPacingMs = 10;
constexpr std::uint32_t kRetryPauseMs = 100;
constexpr int kWriteAttempts = 5;

// After a reply window ran out, the rest of that reply may still be on its
// way. Before the next command, whatever arrives is thrown away until the
// line has been quiet this long, but never for longer than the limit (a line
// that never goes quiet must not stop the tool). A reply up to a quarter of a
// second late is caught whole, with room for the peer's own pacing.
constexpr std::uint32_t kQuietLineMs = 250;
constexpr std::uint32_t kMaxDrainMs = 1500;
bool s_drainBeforeNextCommand = false;
bool s_replyArrived = false;

bool PortClosed() {
    if (g_hComm != platform::kInvalidPort) return false;
    // After the device went away the user has been told once already.
    if (!CommPortHasGone()) AppMessageBox("Open Err10");
    return true;
}

enum class Next { kByte, kTimedOut, kGone };

// Reads the next byte of a stage whose window opened at `start`. A byte that
// is already waiting is taken even at the very end of the window.
Next NextByte(std::uint32_t start, std::uint8_t& byte) {
    for (;;) {
        const std::uint32_t elapsed = platform::MilliClock() - start;
        const std::uint32_t wait = elapsed > kReplyWindowMs ? 0 : kReplyWindowMs + 1 - elapsed;
        const int got = platform::ReadPortByte(g_hComm, byte, wait);
        if (got == 1) return Next::kByte;
        if (got == platform::kPortGone) return Next::kGone;
        if (platform::MilliClock() - start > kReplyWindowMs) return Next::kTimedOut;
    }
}

// Discards a late reply: reads until the line has been quiet for
// kQuietLineMs, or kMaxDrainMs have passed.
void DrainLateReply() {
    const std::uint32_t start = platform::MilliClock();
    std::uint8_t byte = 0;
    while (platform::MilliClock() - start < kMaxDrainMs) {
        if (platform::ReadPortByte(g_hComm, byte, kQuietLineMs) != 1) return;
    }
}

}  // namespace

long WritePortRetry(const std::uint8_t* bytes, std::size_t count) {
    if (g_hComm == platform::kInvalidPort) return 0;
    platform::SleepMs(kPacingMs);
    for (int attempt = 1;; ++attempt) {
        const long written = platform::WritePort(g_hComm, bytes, count);
        // A partial write counts as success: resending part of a frame would
        // corrupt it more than losing its tail.
        if (written > 0) return written;
        if (attempt >= kWriteAttempts) return 0;
        platform::SleepMs(kRetryPauseMs);
    }
}

std::int16_t SendCommand(const std::uint8_t* payload, std::uint16_t length) {
    if (PortClosed()) return -1;
    // Throws away any late reply to an earlier command, so the next reply read
    // belongs to this command. The purge alone only catches what has already
    // arrived; after a time-out the rest may still be coming.
    if (s_drainBeforeNextCommand) {
        s_drainBeforeNextCommand = false;
        DrainLateReply();
    }
    platform::PurgePort(g_hComm);
    const std::uint8_t stx = kStx;
    const std::uint8_t tail[2] = {kEtx, ComputeBcc(payload, length)};
    WritePortRetry(&stx, 1);
    WritePortRetry(payload, length);
    WritePortRetry(tail, 2);
    return 0;
}

std::int16_t SendCommand(std::string_view payload) {
    const auto length = static_cast<std::uint16_t>(
        std::min<std::size_t>(payload.size(), std::numeric_limits<std::uint16_t>::max()));
    return SendCommand(reinterpret_cast<const std::uint8_t*>(payload.data()), length);
}

std::int16_t ReceiveReply(std::uint8_t* store, std::uint16_t capacity) {
    bool badCheck = false;
    return ReceiveReply(store, capacity, badCheck);
}

std::int16_t ExchangeRepeatingBadCheck(std::string_view command, std::uint8_t* store,
                                       std::uint16_t capacity, bool& badCheck) {
    std::int16_t result = -1;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (SendCommand(command) == -1) return -1;
        result = ReceiveReply(store, capacity, badCheck);
        if (!badCheck) return result;
    }
    return result;
}

bool LastReplyArrived() { return s_replyArrived; }

std::int16_t ReceiveReply(std::uint8_t* store, std::uint16_t capacity, bool& badCheck) {
    badCheck = false;
    s_replyArrived = false;
    if (PortClosed()) return -1;

    // Room for payload bytes; the last place of the store is kept for the NUL.
    const std::size_t room = capacity > 0 ? capacity - 1u : 0u;
    std::size_t received = 0;  // payload bytes seen, stored or not
    auto terminate = [&] {
        if (capacity > 0) store[std::min(received, room)] = 0;
    };
    auto failed = [&](Next why) -> std::int16_t {
        terminate();
        if (why == Next::kGone) {
            const std::string message = PortGoneMessage(CommPortName());
            CloseGoneCommPort();
            AppMessageBox(message);
        } else {
            s_drainBeforeNextCommand = true;
            AppMessageBox(kReplyTimeoutMessage);
        }
        return -1;
    };

    std::uint8_t byte = 0;
    const std::uint32_t t0 = platform::MilliClock();
    do {
        if (const Next n = NextByte(t0, byte); n != Next::kByte) return failed(n);
    } while (byte != kStx);  // noise before the frame is dropped

    const std::uint32_t t1 = platform::MilliClock();
    std::uint8_t check = 0;
    for (;;) {
        if (const Next n = NextByte(t1, byte); n != Next::kByte) return failed(n);
        check ^= byte;
        if (byte == kEtx) break;
        if (received < room) store[received] = byte;
        ++received;
    }

    const std::uint32_t t2 = platform::MilliClock();
    std::uint8_t bcc = 0;
    if (const Next n = NextByte(t2, bcc); n != Next::kByte) return failed(n);

    terminate();
    s_replyArrived = true;
    if (bcc != check) {
        badCheck = true;
        return 0;
    }
    const std::size_t stored = std::min(received, room);
    const auto result = static_cast<long>(stored) - 1;
    return static_cast<std::int16_t>(
        std::min<long>(result, std::numeric_limits<std::int16_t>::max()));
}

}  // namespace zn84
