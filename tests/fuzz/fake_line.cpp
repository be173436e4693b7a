// The fake serial port and clock; see fake_line.h for the script format.
#include "tests/fuzz/fake_line.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <utility>

#include "link/frame.h"
#include "platform/clock.h"
#include "platform/serial_port.h"
#include "tests/fuzz/fuzz_check.h"

namespace fuzzline {
namespace {

// 2^32 - 1.5 s: the first exchanges already cross the wrap of MilliClock.
constexpr std::uint32_t kClockStartMs = 0xFFFFFA24u;
// The one handle OpenDevice hands out; RequireOpen rejects every other value.
constexpr platform::PortHandle kFakePort = 7;
// One byte at 38400 baud, 8N1.
constexpr std::uint64_t kByteWriteUs = 260;

constexpr std::uint8_t kEscape = 0xFF;
constexpr std::uint8_t kEndSegment = 0x00;
constexpr std::uint8_t kHangUp = 0x01;
// Stored in Event::byte in place of a data byte, which is always 0 to 255, so it can never be
// mistaken for one.
constexpr int kHangUpEvent = -1;

struct Event {
    // StartNextSegment adds nowUs to this when the segment starts.
    std::uint64_t atUs;  // from its segment's start, then (in flight) absolute
    int byte;            // or kHangUpEvent
};

// All state of the one fake line; Reset and Release replace it whole.
struct Line {
    std::vector<std::vector<Event>> segments;
    std::size_t nextSegment = 0;
    std::deque<Event> inFlight;  // sorted by arrival
    std::uint64_t nowUs = 0;
    bool open = false;
    bool gone = false;
    int lastError = 0;
    std::vector<Delivery> delivered;

    // Which write of a frame comes next: STX, payload, or ETX with its check byte.
    enum class Writing { kIdle, kPayload, kTail } writing = Writing::kIdle;
    std::string payload;
    std::vector<std::string> frames;
};

Line& L() {
    // A function-local static, so the functions in both namespaces share the same line.
    static Line line;
    return line;
}

// Bytes before any FF 00 go into the first segment. Pauses add up within a segment and start again
// at zero after FF 00: FF 05 adds 4000 us, FF 93 adds (0x93 - 0x7F) * 50000 = 1000000 us. An FF as
// the last input byte is dropped, and a trailing FF 00 leaves an empty last segment.
std::vector<std::vector<Event>> ParseScript(const std::uint8_t* data, std::size_t size) {
    std::vector<std::vector<Event>> segments(1);
    std::uint64_t at = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] != kEscape) {
            // Bytes with no pause between them share one arrival time.
            segments.back().push_back({at, data[i]});
            continue;
        }
        if (++i == size) break;
        const std::uint8_t code = data[i];
        if (code == kEscape) {
            segments.back().push_back({at, kEscape});
        } else if (code == kEndSegment) {
            segments.emplace_back();
            at = 0;
        } else if (code == kHangUp) {
            segments.back().push_back({at, kHangUpEvent});
        } else if (code <= 0x7F) {
            at += (code - 1u) * 1000u;
        } else {
            at += (code - 0x7Fu) * 50'000u;
        }
    }
    return segments;
}

// Does nothing once the script is used up; otherwise moves the segment's times to absolute ones
// counted from now.
void StartNextSegment() {
    Line& l = L();
    if (l.nextSegment >= l.segments.size()) return;
    // Where the events already in flight end and the new segment's begin, for the merge.
    const auto middle = static_cast<std::ptrdiff_t>(l.inFlight.size());
    for (Event e : l.segments[l.nextSegment++]) {
        e.atUs += l.nowUs;
        l.inFlight.push_back(e);
    }
    // Both runs are in time order already; late bytes of the last reply and
    // the new one's interleave by arrival.
    std::inplace_merge(l.inFlight.begin(), l.inFlight.begin() + middle, l.inFlight.end(),
                       [](const Event& a, const Event& b) { return a.atUs < b.atUs; });
}

// A hang-up that has happened by now takes the line, and whatever was still
// unread on it, away.
void Settle() {
    // The scan stops at the first event still in the future, so a hang-up counts only once its
    // time has come; it then drops even the bytes due before it that were never read.
    Line& l = L();
    for (const Event& e : l.inFlight) {
        if (e.atUs > l.nowUs) break;
        if (e.byte == kHangUpEvent) {
            l.gone = true;
            l.lastError = EIO;
            l.inFlight.clear();
            return;
        }
    }
}

// Aborts the run through FUZZ_CHECK, naming the call, when the link uses a closed port or a handle
// it was not given.
void RequireOpen(platform::PortHandle port, const char* call) {
    FUZZ_CHECK(
        L().open && port == kFakePort,
        std::string(call) + " on a port that is not open (handle " + std::to_string(port) + ")");
}

// A zero-length write is ignored while idle and before the tail, but in the payload state it is
// taken as the empty payload.
void CheckWrite(const std::uint8_t* bytes, std::size_t count) {
    Line& l = L();
    const std::string chunk(reinterpret_cast<const char*>(bytes), count);
    switch (l.writing) {
        case Line::Writing::kIdle:
            if (count == 0) return;
            FUZZ_CHECK(chunk.size() == 1 && bytes[0] == zn84::kStx,
                       "a write that does not start a frame: " + fuzzcheck::Show(chunk));
            l.writing = Line::Writing::kPayload;
            return;
        case Line::Writing::kPayload:
            FUZZ_CHECK(chunk.find(static_cast<char>(zn84::kStx)) == std::string::npos &&
                           chunk.find(static_cast<char>(zn84::kEtx)) == std::string::npos,
                       "frame payload holds STX or ETX: " + fuzzcheck::Show(chunk));
            // Kept until the tail's check byte can be compared with ComputeBcc of it.
            l.payload = chunk;
            l.writing = Line::Writing::kTail;
            return;
        case Line::Writing::kTail:
            if (count == 0) return;  // the retries of an empty payload
            FUZZ_CHECK(chunk.size() == 2 && bytes[0] == zn84::kEtx &&
                           bytes[1] == zn84::ComputeBcc(l.payload),
                       "frame of payload " + fuzzcheck::Show(l.payload) +
                           " ends with a wrong tail: " + fuzzcheck::Show(chunk));
            l.frames.push_back(std::move(l.payload));
            // Clearing after the move leaves the string surely empty for the next frame.
            l.payload.clear();
            l.writing = Line::Writing::kIdle;
            return;
    }
}

}  // namespace

void Reset(const std::uint8_t* script, std::size_t size, bool replyWaiting) {
    L() = Line{};
    L().segments = ParseScript(script, size);
    // The first segment starts at virtual time zero, before any purge.
    if (replyWaiting) StartNextSegment();
}

void Release() { L() = Line{}; }

std::uint64_t NowUs() { return L().nowUs; }
void AdvanceMs(std::uint32_t ms) { L().nowUs += std::uint64_t{ms} * 1000u; }

// inFlight is kept sorted, so its front is the earliest arrival.
std::optional<std::uint64_t> NextArrivalUs() {
    if (L().inFlight.empty()) return std::nullopt;
    return L().inFlight.front().atUs;
}

bool Idle() { return L().inFlight.empty() && L().nextSegment >= L().segments.size(); }

std::vector<Delivery> TakeDelivered() { return std::exchange(L().delivered, {}); }
std::vector<std::string> TakeFrames() { return std::exchange(L().frames, {}); }

// Settles first, so a hang-up whose time has passed counts even if nothing was read since.
bool Gone() {
    Settle();
    return L().gone;
}

}  // namespace fuzzline

namespace platform {

using fuzzline::L;

std::uint32_t MilliClock() {
    // Starts 1500 ms below 2^32, so the 32-bit value passes 0xFFFFFFFF and reads 0 at 1500 virtual
    // ms.
    return static_cast<std::uint32_t>(fuzzline::kClockStartMs + L().nowUs / 1000u);
}

void SleepMs(std::uint32_t ms) { fuzzline::AdvanceMs(ms); }

std::string DeviceNameForPort(const std::string& portName) {
    // An empty name stays empty, so OpenDevice refuses it with ENOENT.
    return portName.empty() ? std::string() : "/dev/fuzz/" + portName;
}

std::string ShownPortName(const std::string& portName) { return DeviceNameForPort(portName); }

PortHandle OpenDevice(const std::string& deviceName) {
    auto& l = L();
    if (deviceName.empty()) {
        l.lastError = ENOENT;
        return kInvalidPort;
    }
    // Only one open at a time; a second open fails with EBUSY.
    if (l.open) {
        l.lastError = EBUSY;
        return kInvalidPort;
    }
    // A device plugged in again after it went away works again (what was on
    // its way went with it); the next reply is the script's next segment.
    l.open = true;
    // Reopening clears the hang-up and any half-written frame but does not restart the script;
    // what was in flight was already dropped by the hang-up.
    l.gone = false;
    l.writing = fuzzline::Line::Writing::kIdle;
    return fuzzline::kFakePort;
}

bool GetLineSettings(PortHandle port, LineSettings& settings) {
    fuzzline::RequireOpen(port, "GetLineSettings");
    settings = LineSettings{};
    return true;
}

void SetControllerLine(LineSettings&) {}

bool SetLineSettings(PortHandle port, const LineSettings&) {
    fuzzline::RequireOpen(port, "SetLineSettings");
    return true;
}

void SetPollingTimeouts(PortHandle port) { fuzzline::RequireOpen(port, "SetPollingTimeouts"); }
void RaiseDtr(PortHandle port) { fuzzline::RequireOpen(port, "RaiseDtr"); }
void RaiseRts(PortHandle port) { fuzzline::RequireOpen(port, "RaiseRts"); }

// Drops bytes that have arrived but were not read, keeps those still on their way, then starts the
// next segment's reply; after a hang-up it does nothing.
void PurgePort(PortHandle port) {
    fuzzline::RequireOpen(port, "PurgePort");
    auto& l = L();
    fuzzline::Settle();
    if (l.gone) return;
    while (!l.inFlight.empty() && l.inFlight.front().atUs <= l.nowUs) l.inFlight.pop_front();
    fuzzline::StartNextSegment();
}

long WritePort(PortHandle port, const std::uint8_t* bytes, std::size_t count) {
    fuzzline::RequireOpen(port, "WritePort");
    auto& l = L();
    fuzzline::Settle();
    if (l.gone) return -1;
    // Each byte costs 260 virtual us before the write is checked, e.g. 520 us for an ETX and its
    // check byte.
    l.nowUs += count * fuzzline::kByteWriteUs;
    fuzzline::CheckWrite(bytes, count);
    return static_cast<long>(count);
}

int ReadPortByte(PortHandle port, std::uint8_t& out, std::uint32_t waitMs) {
    fuzzline::RequireOpen(port, "ReadPortByte");
    auto& l = L();
    fuzzline::Settle();
    if (l.gone) return kPortGone;
    // Waiting is virtual: with nothing due by the deadline the clock jumps to it and 0 reports a
    // timeout.
    const std::uint64_t deadline = l.nowUs + std::uint64_t{waitMs} * 1000u;
    if (l.inFlight.empty() || l.inFlight.front().atUs > deadline) {
        l.nowUs = deadline;
        return 0;
    }
    const fuzzline::Event e = l.inFlight.front();
    l.inFlight.pop_front();
    // A byte that arrived while the link was busy is read at the current time; a later one moves
    // the clock to its arrival, e.g. now 1000 us, byte due at 3000 us, so the clock moves to 3000.
    l.nowUs = std::max(l.nowUs, e.atUs);
    if (e.byte == fuzzline::kHangUpEvent) {
        l.gone = true;
        l.lastError = EIO;
        l.inFlight.clear();
        return kPortGone;
    }
    out = static_cast<std::uint8_t>(e.byte);
    l.delivered.push_back({out, l.nowUs});
    return 1;
}

// gone and inFlight are left as they are; only the open flag and the frame state change.
void ClosePort(PortHandle port) {
    if (port == kInvalidPort) return;
    fuzzline::RequireOpen(port, "ClosePort");
    L().open = false;
    // A frame cut off by a vanished device ends with the handle.
    L().writing = fuzzline::Line::Writing::kIdle;
}

// Set only by a failed open or a hang-up, and cleared only by Reset.
int LastPortError() { return L().lastError; }

std::string PortErrorText(int error) { return "fake line error " + std::to_string(error); }

PortFault ClassifyPortError(int error) {
    // A missing device and a hang-up both read as no device; EBUSY and anything else read as
    // another fault.
    return error == ENOENT || error == EIO ? PortFault::kNoDevice : PortFault::kOther;
}

}  // namespace platform
