/*
 * Checks that the simulator's frame reader turns a raw byte stream into received frames, each a
 * payload with a flag that is false when its check byte does not match. Test frames come from
 * BuildFrame, whose last byte is the check byte. Feed appends every frame it completes to the
 * caller's list and keeps a partial frame between calls. An over-long payload is dropped so that
 * the next frame is still found.
 */
#include "sim/frame_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/frame.h"

namespace zn84::sim {
namespace {

using Frames = std::vector<ReceivedFrame>;

// A fresh reader and a single Feed, so each stream starts from a clean state.
Frames FeedAll(std::string_view bytes) {
    FrameReader reader;
    Frames frames;
    reader.Feed(bytes, frames);
    return frames;
}

// Overwrites the check byte, which BuildFrame puts last.
std::string WithBcc(std::string_view payload, int bcc) {
    std::string frame = BuildFrame(payload);
    frame.back() = static_cast<char>(bcc);
    return frame;
}

struct StreamCase {
    const char* name;
    std::string bytes;
    Frames expected;
};

TEST(FrameReader, TurnsStreamsIntoFrames) {
    const std::string vr = BuildFrame("vr");
    // Bytes before an STX are skipped, and an STX inside a payload is data. A bad check byte still
    // yields the frame, flagged false. A check byte equal to STX is taken as the check byte, so
    // the following frame is still read.
    const StreamCase cases[] = {
        {"plain", vr, {{"vr", true}}},
        {"noise before STX, an ETX among it",
         std::string("\xFF\x03\x11\x00", 4) + vr,
         {{"vr", true}}},
        {"two frames in one read", vr + BuildFrame("MON"), {{"vr", true}, {"MON", true}}},
        {"STX inside the payload is data",
         BuildFrame("a\x02"
                    "b"),
         {{"a\x02"
           "b",
           true}}},
        {"empty payload", std::string("\x02\x03\x03", 3), {{"", true}}},
        {"wrong check byte", WithBcc("vr", 0x08), {{"vr", false}}},
        {"check byte that looks like STX", WithBcc("vr", 0x02) + vr, {{"vr", false}, {"vr", true}}},
        {"unfinished frame", "\x02tl", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FeedAll(c.bytes), c.expected) << c.name;
    }
}

TEST(FrameReader, SplitPointsDoNotMatter) {
    const std::string stream = std::string("\x55\x03", 2) + BuildFrame("tl2 1100") +
                               BuildFrame("a\x02") + WithBcc("MON", 0x00);
    const Frames whole = FeedAll(stream);
    ASSERT_EQ(whole.size(), 3u);
    // cut runs from 0 to the full size inclusive, so an empty first feed and an empty second feed
    // are both tried.
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        FrameReader reader;
        Frames frames;
        reader.Feed(std::string_view(stream).substr(0, cut), frames);
        reader.Feed(std::string_view(stream).substr(cut), frames);
        EXPECT_EQ(frames, whole) << "split at " << cut;
    }
}

TEST(FrameReader, DropsAnEndlessPayloadAndFindsTheNextFrame) {
    FrameReader reader;
    Frames frames;
    reader.Feed("\x02" + std::string(FrameReader::kMaxPayload + 10, 'a'), frames);
    EXPECT_TRUE(frames.empty());
    EXPECT_FALSE(reader.InFrame());
    reader.Feed(BuildFrame("vr"), frames);
    EXPECT_EQ(frames, (Frames{{"vr", true}}));
}

}  // namespace
}  // namespace zn84::sim
