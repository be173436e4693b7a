// The link against the controller simulator: real frames both ways through a
// pseudo-terminal, including the faults a field line produces.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "link/comm_port.h"
#include "link/exchange.h"
#include "link/port_messages.h"
#include "tests/support/recorded_messages.h"
#include "tests/support/running_sim.h"

namespace zn84 {
namespace {

using test::RecordedMessages;
using test::RunningSim;

// Sends, and receives only if the send did not return -1. The zeroed 150-byte store is returned as
// a C string, so a failed exchange gives "" and the reply must leave room for its NUL.
std::string Exchange(std::string_view command, int& result) {
    std::uint8_t store[150] = {};
    result = SendCommand(command);
    if (result != -1) result = ReceiveReply(store, sizeof store);
    return reinterpret_cast<char*>(store);
}

class SimLinkTest : public ::testing::Test {
  protected:
    void TearDown() override { CloseCommPort(); }
    RecordedMessages messages;
};

TEST_F(SimLinkTest, ReadsWritesAndSurvivesCloseAndReopen) {
    RunningSim sim;
    ASSERT_TRUE(OpenCommPort(sim.Device()));
    int result = 0;
    Exchange("tl2 1234", result);
    EXPECT_NE(result, -1);
    EXPECT_EQ(Exchange("tlr", result), "1234");

    CloseCommPort();
    ASSERT_TRUE(OpenCommPort(sim.Device()));
    EXPECT_EQ(Exchange("tlr", result), "1234");
    // A successful read of "1234" reports 3 here.
    EXPECT_EQ(result, 3);
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(SimLinkTest, LineFaultsGiveTheLinksOwnResults) {
    struct Case {
        const char* what;
        sim::FaultOptions faults;
        int result;
        std::vector<std::string> messages;
    };
    sim::FaultOptions silent;
    silent.silent = true;
    sim::FaultOptions badBcc;
    badBcc.badBccEvery = 1;
    sim::FaultOptions noise;
    noise.noiseBytes = 40;
    sim::FaultOptions cut;
    cut.cutFrame = true;
    sim::FaultOptions overlong;
    overlong.overlongBytes = 400;
    sim::FaultOptions slow;
    slow.delayMs = 300;
    slow.baudPacing = true;
    // Silence and a cut frame time out with -1 and "RES TO". A bad check byte gives 0 silently,
    // leading noise still yields 3, and an over-long reply is capped at 148.
    const Case cases[] = {
        {"silent", silent, -1, {"RES TO"}},
        {"bad check byte", badBcc, 0, {}},
        {"noise", noise, 3, {}},
        {"cut frame", cut, -1, {"RES TO"}},
        {"over-long reply", overlong, 148, {}},  // capacity 150: 149 bytes + NUL
        {"slow, paced line", slow, 3, {}},
    };
    for (const Case& c : cases) {
        // A fresh simulator per case. messages is cleared after the open, so only the exchange's
        // messages are compared.
        RunningSim sim(c.faults);
        ASSERT_TRUE(OpenCommPort(sim.Device())) << c.what;
        messages.texts.clear();
        int result = 0;
        Exchange("tlr", result);
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(messages.texts, c.messages) << c.what;
        CloseCommPort();
    }
}

TEST_F(SimLinkTest, UnpluggedLineClosesThePortOnceAndAllowsANewOpen) {
    sim::FaultOptions faults;
    faults.hangupAfter = 1;
    RunningSim sim(faults);
    ASSERT_TRUE(OpenCommPort(sim.Device()));
    int gone = 0;
    // The previous handler is kept and restored at the end so later tests see their own.
    const PortGoneHandler previous = SetPortGoneHandler([&] { ++gone; });
    int result = 0;
    // With hangupAfter 1 the first exchange is answered and the second meets the hung-up line.
    EXPECT_EQ(Exchange("vr", result).empty(), false);
    EXPECT_EQ(Exchange("vr", result), std::string());
    EXPECT_EQ(result, -1);
    EXPECT_EQ(sim.Stop(), sim::Server::EndReason::kHungUp);
    // Exactly one message naming the device, the handler called once, and g_hComm already invalid.
    EXPECT_EQ(messages.texts, std::vector<std::string>{PortGoneMessage(sim.Device())});
    EXPECT_EQ(g_hComm, platform::kInvalidPort);
    EXPECT_EQ(gone, 1);
    // The operation that was running meets no second message.
    Exchange("tlr", result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(messages.texts.size(), 1u);

    RunningSim replacement;
    ASSERT_TRUE(OpenCommPort(replacement.Device()));
    EXPECT_EQ(Exchange("vr", result), "V107");
    // With the new port open, a closed port is reported again as usual.
    CloseCommPort();
    Exchange("vr", result);
    // After the new open and an ordinary close, a send reports the closed port as "Open Err10"
    // again.
    EXPECT_EQ(messages.texts.back(), "Open Err10");
    SetPortGoneHandler(previous);
}

// A reply that comes after its window must not be taken for the next
// command's reply.
TEST_F(SimLinkTest, LateReplyIsNotTakenForTheNextOne) {
    sim::FaultOptions late;
    // 1100 ms is past the reply window, so the first exchange times out and its reply arrives
    // late. The next exchange must not return that "V107" as its own reply, and both report "RES
    // TO".
    late.delayMs = 1100;
    RunningSim sim(late);
    ASSERT_TRUE(OpenCommPort(sim.Device()));
    int result = 0;
    EXPECT_EQ(Exchange("vr", result), std::string());
    EXPECT_EQ(result, -1);
    EXPECT_NE(Exchange("tlr", result), "V107");
    EXPECT_EQ(messages.texts, (std::vector<std::string>{"RES TO", "RES TO"}));
}

}  // namespace
}  // namespace zn84
