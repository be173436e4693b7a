#include "link/exchange.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "link/comm_port.h"
#include "link/frame.h"
#include "link/port_messages.h"
#include "tests/support/pty_pair.h"
#include "tests/support/recorded_messages.h"

namespace zn84 {
namespace {

using test::Bytes;
using test::PtyPair;
using test::RecordedMessages;
using Steps = std::vector<PtyPair::Step>;

double WallMs(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
        .count();
}

double CpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Spreads a frame's bytes over `spanMs`, gaps of at most `gapMs`.
Steps Trickle(const std::string& frame, int spanMs, int gapMs) {
    Steps steps{{0, frame.substr(0, 1)}};
    const std::size_t rest = frame.size() - 1;
    int remaining = spanMs;
    for (std::size_t i = 1; i <= rest; ++i) {
        const int gap = std::min(gapMs, remaining / static_cast<int>(rest - i + 1) + 1);
        remaining -= gap;
        steps.push_back({gap, frame.substr(i, 1)});
    }
    return steps;
}

class ExchangeTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(OpenCommPort(pty.SlavePath())); }
    void TearDown() override {
        pty.WaitScript();
        CloseCommPort();
    }

    PtyPair pty;
    RecordedMessages messages;
};

TEST_F(ExchangeTest, SendCommandPurgesThenWritesThePacedFrame) {
    pty.Write("late reply");  // must not be read as the answer to what follows
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SendCommand("vr"), 0);
    EXPECT_GE(WallMs(start), 30.0);  // three writes, each after a 10 ms pause
    EXPECT_EQ(pty.ReadFor(50), Bytes({0x02, 0x76, 0x72, 0x03, 0x07}));

    pty.PlayScript({{20, BuildFrame("1.00")}});
    std::uint8_t store[12];
    EXPECT_EQ(ReceiveReply(store, sizeof store), 3);
    EXPECT_STREQ(reinterpret_cast<char*>(store), "1.00");
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(ExchangeTest, ClosedPortGivesOpenErr10AndMinusOne) {
    CloseCommPort();
    std::uint8_t store[12] = {};
    EXPECT_EQ(SendCommand("vr"), -1);
    EXPECT_EQ(ReceiveReply(store, sizeof store), -1);
    EXPECT_EQ(messages.texts, (std::vector<std::string>{"Open Err10", "Open Err10"}));
}

TEST_F(ExchangeTest, RepliesAreStoredCheckedAndCounted) {
    struct Case {
        const char* what;
        std::string line;
        int result;
        std::string stored;
    };
    const std::string bad = Bytes({0x02, '1', '2', 0x03, 0x55});
    const Case cases[] = {
        {"worked reply", Bytes({0x02, 0x31, 0x32, 0x03, 0x00}), 1, "12"},
        {"noise before STX", Bytes({0x41, 0x00, 0xFF, 0x03}) + BuildFrame("OK"), 1, "OK"},
        // The second STX is payload data, so the check byte no longer matches.
        {"double STX", Bytes({0x02}) + BuildFrame("OK"), 0, std::string("\x02OK")},
        {"STX inside payload", BuildFrame(Bytes({'1', 0x02, '2'})), 2, Bytes({'1', 0x02, '2'})},
        {"bad check byte", bad, 0, "12"},
        {"one byte", BuildFrame("0"), 0, "0"},
        {"empty payload", Bytes({0x02, 0x03, 0x03}), -1, ""},
        // Check bytes that a badly set-up terminal would eat or change.
        {"BCC 0x11", BuildFrame("tf"), 1, "tf"},
        {"BCC 0x13", BuildFrame("\x10"), 0, "\x10"},
        {"BCC 0x0D", BuildFrame("\x0E"), 0, "\x0E"},
        {"BCC 0x02", BuildFrame("\x01"), 0, "\x01"},
        {"BCC 0xFF", BuildFrame("\xFC"), 0, "\xFC"},
        {"BCC 0x03 (NUL payload)", Bytes({0x02, 0x00, 0x03, 0x03}), 0, ""},
    };
    for (const Case& c : cases) {
        messages.texts.clear();
        pty.PlayScript({{5, c.line}});
        std::uint8_t store[20];
        std::fill(std::begin(store), std::end(store), 0xEE);
        EXPECT_EQ(ReceiveReply(store, sizeof store), c.result) << c.what;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(store), c.stored.size()), c.stored) << c.what;
        EXPECT_EQ(store[c.stored.size()], 0) << c.what;
        EXPECT_TRUE(messages.texts.empty()) << c.what;
        pty.WaitScript();
    }
}

TEST_F(ExchangeTest, EachStageTimesOutOnItsOwnWindow) {
    struct Case {
        const char* what;
        Steps script;
        double minMs;
    };
    const Case cases[] = {
        {"silence", {}, 1000},
        {"STX only", {{0, Bytes({0x02})}}, 1000},
        {"no ETX", {{300, Bytes({0x02, '1', '2'})}}, 1300},
        {"no BCC", {{300, Bytes({0x02, '1'})}, {300, Bytes({0x03})}}, 1600},
    };
    // A stage whose window started wrongly is a whole window (a second) off;
    // anything less is the load of the machine running the test.
    constexpr double kSlackMs = 900;
    for (const Case& c : cases) {
        messages.texts.clear();
        pty.PlayScript(c.script);
        std::uint8_t store[12];
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(ReceiveReply(store, sizeof store), -1) << c.what;
        const double ms = WallMs(start);
        EXPECT_GE(ms, c.minMs) << c.what;
        EXPECT_LT(ms, c.minMs + kSlackMs) << c.what;
        EXPECT_EQ(messages.texts, std::vector<std::string>{"RES TO"}) << c.what;
        pty.WaitScript();
    }
}

TEST_F(ExchangeTest, PayloadWindowRunsFromTheStxNotFromTheLastByte) {
    const std::string frame = BuildFrame("1234567890");
    std::uint8_t store[20];

    pty.PlayScript(Trickle(frame, 600, 100));
    EXPECT_EQ(ReceiveReply(store, sizeof store), 9);
    EXPECT_TRUE(messages.texts.empty());
    pty.WaitScript();

    // No gap exceeds 100 ms, but the ETX comes 1100 ms after the STX.
    pty.PlayScript(Trickle(frame, 1100, 100));
    EXPECT_EQ(ReceiveReply(store, sizeof store), -1);
    EXPECT_EQ(messages.texts, std::vector<std::string>{"RES TO"});
}

TEST_F(ExchangeTest, OverlongRepliesNeverWritePastTheStore) {
    // Exact-size heap stores: the address sanitizer build turns any write past
    // the end into a failure.
    for (const std::uint16_t capacity : {12, 20, 150, 300}) {
        for (const std::size_t length : {capacity - std::size_t{1}, std::size_t{capacity},
                                         capacity + std::size_t{1}, capacity * std::size_t{10}}) {
            std::string payload;
            for (std::size_t i = 0; i < length; ++i)
                payload.push_back(static_cast<char>('A' + i % 26));
            pty.PlayScript({{0, BuildFrame(payload)}});
            auto store = std::make_unique<std::uint8_t[]>(capacity);
            const std::size_t kept = std::min<std::size_t>(length, capacity - 1u);
            EXPECT_EQ(ReceiveReply(store.get(), capacity), static_cast<int>(kept) - 1)
                << capacity << "/" << length;
            EXPECT_EQ(std::string(reinterpret_cast<char*>(store.get())), payload.substr(0, kept));
            pty.WaitScript();
        }
        // The check byte covers every byte received, stored or not.
        std::string payload(capacity * 2u, 'Z');
        std::string line = BuildFrame(payload);
        line.back() = static_cast<char>(line.back() ^ 0x01);
        pty.PlayScript({{0, line}});
        auto store = std::make_unique<std::uint8_t[]>(capacity);
        EXPECT_EQ(ReceiveReply(store.get(), capacity), 0);
        pty.WaitScript();

        // Without an ETX the payload window runs out; still within the store.
        pty.PlayScript({{0, Bytes({0x02}) + std::string(capacity * 3u, 'Q')}});
        EXPECT_EQ(ReceiveReply(store.get(), capacity), -1);
        pty.WaitScript();
    }
    EXPECT_EQ(messages.texts.size(), 4u);  // the four frames without an ETX
}

TEST_F(ExchangeTest, HangUpMidFrameFailsAtOnceAndClosesThePort) {
    int gone = 0;
    const PortGoneHandler previous = SetPortGoneHandler([&] { ++gone; });
    pty.PlayScript({{50, Bytes({0x02, '1', '2'})}});
    // The adapter is unplugged once the frame's first bytes have been read:
    // a hang-up throws away whatever the port has not yet delivered, so
    // closing before the read would leave no frame to be in the middle of.
    std::thread unplug([&] {
        pty.WaitScript();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        pty.CloseMaster();
    });

    std::uint8_t store[12];
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ReceiveReply(store, sizeof store), -1);
    unplug.join();
    // Nothing can arrive on a line that is gone: no reason to wait it out.
    EXPECT_LT(WallMs(start), 900.0);
    EXPECT_EQ(messages.texts, std::vector<std::string>{PortGoneMessage(pty.SlavePath())});
    EXPECT_EQ(g_hComm, platform::kInvalidPort);
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(store[2], 0);  // what came is ended, as on a time-out

    // The rest of the operation fails quietly, and nothing is written.
    EXPECT_EQ(SendCommand("tlr"), -1);
    EXPECT_EQ(ReceiveReply(store, sizeof store), -1);
    EXPECT_EQ(messages.texts.size(), 1u);
    SetPortGoneHandler(previous);

    // Open on a working line works again.
    PtyPair other;
    ASSERT_TRUE(OpenCommPort(other.SlavePath()));
    other.PlayScript({{0, BuildFrame("OK")}});
    EXPECT_EQ(ReceiveReply(store, sizeof store), 1);
    other.WaitScript();
}

TEST_F(ExchangeTest, AfterATimeOutLateBytesAreDrainedBeforeTheNextCommand) {
    // The first reply comes 100 ms after its window, the second well after
    // the second command (which, drained, goes out at about 1380 ms).
    pty.PlayScript({{1100, BuildFrame("LATE")}, {700, BuildFrame("NEW")}});
    std::uint8_t store[12];
    EXPECT_EQ(ReceiveReply(store, sizeof store), -1);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(SendCommand("tlr"), 0);
    // A quiet spell of 250 ms and the pacing before the command went out.
    EXPECT_GE(WallMs(start), 280.0);
    EXPECT_EQ(ReceiveReply(store, sizeof store), 2);
    EXPECT_STREQ(reinterpret_cast<char*>(store), "NEW");
    EXPECT_EQ(messages.texts, std::vector<std::string>{"RES TO"});

    // Only a failed receive drains: the next command goes straight out.
    const auto again = std::chrono::steady_clock::now();
    ASSERT_EQ(SendCommand("tlr"), 0);
    // (A drain would take 250 ms of quiet plus the 30 ms of pacing.)
    EXPECT_LT(WallMs(again), 250.0);
}

TEST_F(ExchangeTest, DrainGivesUpOnALineThatNeverGoesQuiet) {
    std::uint8_t store[12];
    EXPECT_EQ(ReceiveReply(store, sizeof store), -1);
    Steps chatter;
    for (int i = 0; i < 60; ++i) chatter.push_back({50, "x"});  // 3 s of noise
    pty.PlayScript(chatter);
    const auto start = std::chrono::steady_clock::now();
    const double cpuBefore = CpuMs();
    ASSERT_EQ(SendCommand("tlr"), 0);
    const double took = WallMs(start);
    const double cpu = CpuMs() - cpuBefore;
    EXPECT_LT(cpu, took / 4) << "cpu " << cpu << " ms of " << took << " ms";
    EXPECT_GE(took, 1500.0);
    EXPECT_LT(took, 1500.0 + 900.0);
}

}  // namespace
}  // namespace zn84
