/*
 * Runs a real Server on its own thread behind a pseudo-terminal and plays the tool on the slave
 * side, sending framed commands and reading replies with poll deadlines. The fixture's Start opens
 * the line, hands it to the server, starts Serve and only then opens the port. TearDown must Stop
 * and join before closing the port. The thread writes end_ when Serve returns, and tests read it
 * only after joining. The tests check plain answers, port reopening, rejection of corrupt input,
 * and each FaultOptions effect on the bytes and their timing, including changes made with
 * SetFaults while the server runs.
 */
#include "sim/server.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "link/frame.h"

namespace zn84::sim {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A silent line is judged after this long; every answer arrives well within it.
constexpr int kQuietMs = 150;

// Runs a server on its own thread behind a fresh pty, and plays the tool on
// the slave side through a raw, non-blocking fd.
class SimServer : public ::testing::Test {
  protected:
    // A failing ASSERT returns from Start early; if that happens before server_ is set, TearDown
    // skips Stop and join.
    void Start(FaultOptions faults = {}) {
        auto line = PtyLine::Open();
        ASSERT_TRUE(line.has_value());
        server_ = std::make_unique<Server>(std::move(*line), faults);
        // end_ is written on the server thread, so it is only safe to read after thread_.join().
        thread_ = std::thread([this] { end_ = server_->Serve(); });
        OpenPort();
    }

    // Tests that join the thread themselves also reset server_, so this branch does not join a
    // thread that is no longer joinable, which would throw.
    void TearDown() override {
        if (server_) {
            server_->Stop();
            thread_.join();
        }
        ClosePort();
    }

    void OpenPort() {
        // Non-blocking, so read never stalls past the poll deadline; O_NOCTTY keeps the pty from
        // becoming the test's controlling terminal.
        port_ = open(server_->SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(port_, 0);
        termios tio{};
        ASSERT_EQ(tcgetattr(port_, &tio), 0);
        // Raw mode disables line editing, echo and flow control, so control bytes in frames and
        // noise pass through unchanged.
        cfmakeraw(&tio);
        ASSERT_EQ(tcsetattr(port_, TCSANOW, &tio), 0);
    }

    void ClosePort() {
        if (port_ >= 0) close(port_);
        port_ = -1;
    }

    void Send(std::string_view payload) { SendRaw(BuildFrame(payload)); }

    void SendRaw(const std::string& bytes) {
        ASSERT_EQ(write(port_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // Collects bytes until `done` holds for them or `maxMs` pass. Stops early
    // on a hang-up, recording it.
    template <typename Done>
    std::string ReadUntil(Done done, int maxMs) {
        std::string bytes;
        const auto deadline = Clock::now() + milliseconds(maxMs);
        // A poll timeout or error loops back to the deadline check; a read of -1 with EAGAIN also
        // just loops.
        while (!done(bytes)) {
            const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) break;
            pollfd fd{port_, POLLIN, 0};
            if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
            char buffer[512];
            const ssize_t n = read(port_, buffer, sizeof buffer);
            if (n > 0) {
                bytes.append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno == EIO) {
                hungUp_ = true;
                break;
            }
        }
        return bytes;
    }

    // One complete frame (with whatever noise came before it), or what
    // arrived before the time ran out.
    std::string ReadFrame(int maxMs = 1000) {
        return ReadUntil(
            [](const std::string& b) {
                // Complete means an STX, an ETX after it, and at least one more byte for the check
                // byte; an ETX before any STX does not count, because the search starts at the
                // STX.
                const auto stx = b.find('\x02');
                const auto etx = b.find('\x03', stx == std::string::npos ? b.size() : stx);
                return etx != std::string::npos && b.size() > etx + 1;
            },
            maxMs);
    }

    // Never done, so it gathers everything for the full time; used to prove silence or to catch a
    // frame that has no end.
    std::string ReadFor(int ms) {
        return ReadUntil([](const std::string&) { return false; }, ms);
    }

    std::unique_ptr<Server> server_;
    std::thread thread_;
    // kFailed stays only if Serve never returned a reason.
    Server::EndReason end_ = Server::EndReason::kFailed;
    int port_ = -1;
    bool hungUp_ = false;
};

TEST(PtyLine, MasterSeesNoHangupWhenTheToolClosesItsPort) {
    auto line = PtyLine::Open();
    ASSERT_TRUE(line.has_value());
    const int port = open(line->SlavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(port, 0);
    close(port);
    pollfd fd{line->MasterFd(), POLLIN, 0};
    EXPECT_EQ(poll(&fd, 1, 0), 0) << "revents " << fd.revents;

    line->Close();  // and the tool does see one when the line goes
    const int late = open(line->SlavePath().c_str(), O_RDWR | O_NOCTTY);
    EXPECT_LT(late, 0);
    if (late >= 0) close(late);
}

// The read that follows must stay empty, proving the command got exactly one frame.
TEST_F(SimServer, AnswersACommandWithOneFrame) {
    Start();
    Send("vr");
    EXPECT_EQ(ReadFrame(), BuildFrame("V107"));
    EXPECT_EQ(ReadFor(kQuietMs), "");
}

TEST_F(SimServer, KeepsWorkingWhenThePortIsClosedAndReopened) {
    Start();
    Send("tl2 1050");
    EXPECT_EQ(ReadFrame(), BuildFrame(kReplyOk));
    ClosePort();
    // Gives the server time to notice the close, which must not end it or clear the setting
    // written before.
    std::this_thread::sleep_for(milliseconds(20));  // the server must not see a hang-up now
    OpenPort();
    Send("tlr");
    EXPECT_EQ(ReadFrame(), BuildFrame("1050"));
}

TEST_F(SimServer, IgnoresCorruptCommandsAndNoiseButAnswersTheNextGoodOne) {
    Start();
    std::string corrupt = BuildFrame("tlr");
    // Flipping the low bit of the check byte leaves a well-formed frame with a wrong BCC.
    corrupt.back() = static_cast<char>(corrupt.back() ^ 1);
    SendRaw(corrupt);
    // Stray bytes with an ETX but no STX, which must not produce a reply or disturb framing.
    SendRaw(std::string("\xFF\x03\x00\x13", 4));
    EXPECT_EQ(ReadFor(kQuietMs), "");
    Send("tlr");
    // The factory 1100 also shows that the corrupt frame was not acted on.
    EXPECT_EQ(ReadFrame(), BuildFrame("1100"));
}

TEST_F(SimServer, SilentModeAnswersNothingButStillObeysUntilSwitchedOff) {
    FaultOptions silent;
    silent.silent = true;
    Start(silent);
    Send("tl2 1050");
    EXPECT_EQ(ReadFor(kQuietMs), "");
    // SetFaults takes effect on the running server; the silent write still applied, since tlr
    // reads back 1050.
    server_->SetFaults({});
    Send("tlr");
    EXPECT_EQ(ReadFrame(), BuildFrame("1050"));
}

TEST_F(SimServer, EveryNthReplyHasAWrongCheckByte) {
    FaultOptions faults;
    faults.badBccEvery = 2;
    Start(faults);
    for (int i = 1; i <= 4; ++i) {
        Send("vr");
        const std::string reply = ReadFrame();
        // STX, four payload bytes, ETX and BCC make 7; only the last byte may differ.
        ASSERT_EQ(reply.size(), 7u) << i;
        EXPECT_EQ(reply.substr(0, 6), BuildFrame("V107").substr(0, 6)) << i;
        // With badBccEvery 2, replies 2 and 4 carry a wrong check byte and replies 1 and 3 a right
        // one.
        EXPECT_EQ(static_cast<std::uint8_t>(reply.back()) == ComputeBcc("V107"), i % 2 == 1) << i;
    }
}

TEST_F(SimServer, NoiseComesBeforeAnIntactFrame) {
    FaultOptions faults;
    faults.noiseBytes = 12;
    Start(faults);
    Send("vr");
    const std::string reply = ReadFrame();
    ASSERT_EQ(reply.size(), 12u + 7u);
    // The noise holds no STX, so a reader that searches for STX finds the real frame.
    EXPECT_EQ(reply.substr(0, 12).find('\x02'), std::string::npos);
    EXPECT_EQ(reply.substr(12), BuildFrame("V107"));
}

TEST_F(SimServer, CutFrameStopsMidPayload) {
    FaultOptions faults;
    faults.cutFrame = true;
    Start(faults);
    Send("opidsnread1");
    // ReadFor rather than ReadFrame, because a cut frame never gets its ETX.
    const std::string reply = ReadFor(kQuietMs);
    ASSERT_GE(reply.size(), 2u);
    EXPECT_EQ(reply[0], '\x02');
    // What arrives after the STX must be a strict prefix of the serial-number reply.
    EXPECT_EQ(std::string("SN00412783").find(reply.substr(1)), 0u) << reply;
    EXPECT_LT(reply.size(), 1 + std::string("SN00412783").size());
}

TEST_F(SimServer, OverlongPadsThePayload) {
    FaultOptions faults;
    faults.overlongBytes = 300;
    Start(faults);
    Send("vr");
    const std::string reply = ReadFrame();
    // 300 payload bytes ("V107" and 296 blanks) plus STX, ETX and BCC make 303.
    ASSERT_EQ(reply.size(), 303u);
    EXPECT_EQ(reply, BuildFrame("V107" + std::string(296, ' ')));
}

TEST_F(SimServer, HangupAfterNRepliesLooksLikeAnUnpluggedAdapter) {
    FaultOptions faults;
    faults.hangupAfter = 2;
    Start(faults);
    Send("vr");
    EXPECT_EQ(ReadFrame(), BuildFrame("V107"));
    Send("tlr");
    std::this_thread::sleep_for(milliseconds(50));  // a tool that reads late
    // The second reply is sent whole before the hang-up, even to a reader that arrives late.
    EXPECT_EQ(ReadFrame(), BuildFrame("1100"));     // still gets the last reply whole

    pollfd fd{port_, POLLIN, 0};
    ASSERT_EQ(poll(&fd, 1, 1000), 1);
    EXPECT_NE(fd.revents & POLLHUP, 0);
    char byte;
    EXPECT_LE(read(port_, &byte, 1), 0);
    // Serve ends on its own here, so the thread is joined and server_ reset before TearDown runs.
    thread_.join();
    server_.reset();
    EXPECT_EQ(end_, Server::EndReason::kHungUp);
}

TEST_F(SimServer, DelayAndBaudPacingHoldTheReplyBack) {
    FaultOptions faults;
    faults.delayMs = 100;
    Start(faults);
    auto sent = Clock::now();
    Send("vr");
    EXPECT_EQ(ReadFrame(), BuildFrame("V107"));
    EXPECT_GE(Clock::now() - sent, milliseconds(100));

    // At 38400 baud the 6-byte command and the 120-byte MON reply take
    // about 33 ms on the line.
    faults = {};
    faults.baudPacing = true;
    server_->SetFaults(faults);
    sent = Clock::now();
    Send("MON");
    // 120 bytes: STX, the 117-character record, ETX and BCC.
    EXPECT_EQ(ReadFrame().size(), 120u);
    EXPECT_GE(Clock::now() - sent, kByteTime * (6 + 119));
}

TEST_F(SimServer, StopEndsALongReplyDelayPromptly) {
    FaultOptions faults;
    faults.delayMs = 10'000;
    Start(faults);
    Send("vr");
    std::this_thread::sleep_for(milliseconds(30));
    const auto asked = Clock::now();
    // Stop must interrupt the pending 10 s delay rather than wait for it to pass.
    server_->Stop();
    thread_.join();
    // Promptly means well inside the 10 s delay; the rest is room for a
    // loaded machine.
    EXPECT_LT(Clock::now() - asked, milliseconds(1000));
    EXPECT_EQ(end_, Server::EndReason::kStopped);
    server_.reset();
}

}  // namespace
}  // namespace zn84::sim
