/*
 * Checks that BuildFrame turns each payload into exactly the expected line of bytes, the empty
 * payload included.
 */
#include "link/frame.h"

#include <gtest/gtest.h>

#include "tests/support/pty_pair.h"

namespace zn84 {
namespace {

using test::Bytes;

TEST(Frame, WorkedFramesByteForByte) {
    struct Case {
        const char* payload;
        std::string line;
    };
    // The empty payload still yields a complete frame of start, end and final byte.
    const Case cases[] = {
        {"vr", Bytes({0x02, 0x76, 0x72, 0x03, 0x07})},
        {"tf", Bytes({0x02, 0x74, 0x66, 0x03, 0x11})},
        {"MON", Bytes({0x02, 0x4D, 0x4F, 0x4E, 0x03, 0x4F})},
        {"commr", Bytes({0x02, 0x63, 0x6F, 0x6D, 0x6D, 0x72, 0x03, 0x7D})},
        {"", Bytes({0x02, 0x03, 0x03})},
    };
    for (const Case& c : cases) {
        // Streaming the payload into the failure output names the case that mismatched.
        EXPECT_EQ(BuildFrame(c.payload), c.line) << c.payload;
    }
}

}  // namespace
}  // namespace zn84
