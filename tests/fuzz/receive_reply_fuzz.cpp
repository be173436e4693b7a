// ReceiveReply against any byte stream with any timing, into heap stores of
// exactly the sizes the tool uses, so one byte written past one is caught.
//
// Input: a byte of store sizes (two bits per call), a byte saying before
// which calls a command goes out first (which drains and purges the line
// and starts the next reply segment), then the line script (fake_line.h).
#include <algorithm>
#include <cstring>
#include <vector>

#include "link/frame.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/link_session.h"

namespace {

constexpr std::uint16_t kStoreSizes[4] = {12, 20, 150, 300};
constexpr int kMaxCalls = 16;
constexpr std::uint64_t kWindowUs = std::uint64_t{zn84::kReplyWindowMs} * 1000u;
// A stage that times out may take its window, one more millisecond for the
// last read, and a millisecond of rounding to whole milliseconds.
constexpr std::uint64_t kStageLimitUs = kWindowUs + 2000u;
// A command after a time-out: the drain (at most 1.5 s, plus the last wait
// for a quiet line, which is shorter than a reply window), then three paced
// writes; on a device that has gone, each write is tried five times, 100 ms
// apart.
constexpr std::uint64_t kSendLimitUs = (1500u + zn84::kReplyWindowMs + 3u * 10u + 5u) * 1000u;
constexpr std::uint64_t kWriteRetriesUs = 3u * 4u * 100u * 1000u;

// What the link read during one receive, split as a frame.
struct Parsed {
    bool started = false;   // an STX was read
    bool ended = false;     // and then an ETX
    bool complete = false;  // and then a check byte
    std::string payload;
    std::uint8_t bcc = 0;
    std::uint64_t stxAt = 0;
    std::uint64_t etxAt = 0;
    std::size_t trailing = 0;  // bytes read after the check byte
};

Parsed Parse(const std::vector<fuzzline::Delivery>& read) {
    Parsed p;
    for (const fuzzline::Delivery& d : read) {
        if (p.complete) {
            ++p.trailing;
        } else if (p.ended) {
            p.complete = true;
            p.bcc = d.byte;
        } else if (p.started) {
            if (d.byte == zn84::kEtx) {
                p.ended = true;
                p.etxAt = d.atUs;
            } else {
                p.payload.push_back(static_cast<char>(d.byte));
            }
        } else if (d.byte == zn84::kStx) {
            p.started = true;
            p.stxAt = d.atUs;
        }
    }
    return p;
}

std::string Describe(std::int16_t result, const Parsed& p, std::uint16_t capacity) {
    return "ReceiveReply returned " + std::to_string(result) + " into a store of " +
           std::to_string(capacity) + " for payload \"" + fuzzcheck::Show(p.payload) + "\"" +
           (p.complete  ? " (complete frame)"
            : p.ended   ? " (no check byte)"
            : p.started ? " (no ETX)"
                        : " (no STX)");
}

void CheckStored(const std::vector<std::uint8_t>& store, const Parsed& p, std::int16_t result) {
    const std::uint16_t capacity = static_cast<std::uint16_t>(store.size());
    const std::size_t stored = std::min<std::size_t>(p.payload.size(), capacity - 1u);
    FUZZ_CHECK(std::memcmp(store.data(), p.payload.data(), stored) == 0 && store[stored] == 0,
               Describe(result, p, capacity) + ": the store does not hold the payload's first " +
                   std::to_string(stored) + " bytes and a NUL");
}

void CheckReceive(const std::vector<std::uint8_t>& store, std::int16_t result,
                  std::uint64_t startUs) {
    const auto capacity = static_cast<std::uint16_t>(store.size());
    const Parsed p = Parse(fuzzline::TakeDelivered());
    const std::string what = Describe(result, p, capacity);
    const std::vector<std::string>& messages = fuzzlink::Messages();

    FUZZ_CHECK(std::memchr(store.data(), 0, capacity) != nullptr, what + ": the store has no NUL");
    FUZZ_CHECK(result >= -1 && result <= capacity - 2, what + ": result out of range");

    if (messages.empty()) {
        // A reply: a whole frame was read, and nothing after it (those bytes
        // would belong to the next reply).
        FUZZ_CHECK(p.complete, what + ": a result without a whole frame and without a message");
        FUZZ_CHECK(p.trailing == 0, what + ": read " + std::to_string(p.trailing) +
                                        " bytes past the frame's check byte");
        CheckStored(store, p, result);
        const long stored =
            static_cast<long>(std::min<std::size_t>(p.payload.size(), capacity - 1u));
        const bool bccOk = p.bcc == zn84::ComputeBcc(p.payload);
        const long expected = bccOk ? stored - 1 : 0;
        FUZZ_CHECK(result == expected, what + ": expected " + std::to_string(expected));
        return;
    }

    FUZZ_CHECK(
        messages.size() == 1 && result == -1,
        what + ": " + std::to_string(messages.size()) + " messages, first \"" + messages[0] + "\"");
    FUZZ_CHECK(!p.complete, what + ": failed with \"" + messages[0] + "\" after a whole frame");
    if (fuzzline::Gone()) {
        FUZZ_CHECK(zn84::g_hComm == platform::kInvalidPort,
                   what + ": the device has gone but the port is still open");
        return;
    }
    FUZZ_CHECK(messages[0] == "RES TO", what + ": unexpected message \"" + messages[0] + "\"");
    // The stage that ran out, and when its window opened.
    const std::uint64_t stageStart = p.ended ? p.etxAt : p.started ? p.stxAt : startUs;
    const std::uint64_t now = fuzzline::NowUs();
    FUZZ_CHECK(now - stageStart <= kStageLimitUs, what + ": timed out " +
                                                      std::to_string((now - stageStart) / 1000) +
                                                      " ms after its stage began");
    const auto next = fuzzline::NextArrivalUs();
    FUZZ_CHECK(!next || *next > stageStart + kWindowUs,
               what + ": timed out although a byte arrived " +
                   std::to_string((*next - stageStart) / 1000) + " ms into the window");
    // What had arrived of the payload is in the store, as far as it fits.
    if (p.started) CheckStored(store, p, result);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzinput::Reader in(data, size);
    const std::uint8_t sizes = in.Byte();
    const std::uint8_t commands = in.Byte();
    fuzzlink::Begin(in.Rest(), in.RestSize(), true);

    for (int call = 0; call < kMaxCalls; ++call) {
        if (call > 0 && fuzzline::Idle()) break;  // only time-outs are left
        if (zn84::g_hComm == platform::kInvalidPort) fuzzlink::OpenPort();
        fuzzlink::Messages().clear();

        if ((commands >> (call % 8)) & 1u) {
            const std::uint64_t before = fuzzline::NowUs();
            zn84::SendCommand("vr");
            const std::uint64_t limit = kSendLimitUs + (fuzzline::Gone() ? kWriteRetriesUs : 0);
            FUZZ_CHECK(
                fuzzline::NowUs() - before <= limit,
                "SendCommand took " + std::to_string((fuzzline::NowUs() - before) / 1000) + " ms");
            FUZZ_CHECK(fuzzlink::Messages().empty(),
                       "SendCommand told the user \"" + fuzzlink::Messages()[0] + "\"");
            fuzzline::TakeFrames();
        }
        fuzzline::TakeDelivered();  // the drain's reading is not this receive's

        const std::uint16_t capacity = kStoreSizes[(sizes >> (2 * (call % 4))) & 3u];
        std::vector<std::uint8_t> store(capacity, 0xEE);
        const std::uint64_t start = fuzzline::NowUs();
        const std::int16_t result = zn84::ReceiveReply(store.data(), capacity);
        CheckReceive(store, result, start);
    }
    fuzzlink::End();
    return 0;
}
