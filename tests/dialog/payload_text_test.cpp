// The text-to-bytes rule every front end uses for the controls' texts.
#include "dialog/payload_text.h"

#include <gtest/gtest.h>

#include "settings/dialog_access.h"

namespace zn84 {
namespace {

TEST(PayloadText, EachUnitUpToFfIsItsByteAndAnyOtherIsSub) {
    struct Case {
        std::u16string text;
        std::string bytes;
    };
    const Case cases[] = {
        {u"", ""},
        {u"1500", "1500"},
        {std::u16string(u"\u00e9\u00ff\u0000x", 4), std::string("\xe9\xff\0x", 4)},
        // Low 8 bits would give ETX and end the frame: SUB instead.
        {u"\u0103", "\x1a"},
        {u"a\u20acb",
         "a\x1a"
         "b"},
        // A surrogate pair is two units, each beyond one byte.
        {u"\U0001F600", "\x1a\x1a"},
    };
    for (const Case& c : cases) EXPECT_EQ(PayloadBytes(c.text), c.bytes);

    // Every byte read from the controller goes back unchanged.
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    EXPECT_EQ(PayloadBytes(TextFromPayloadBytes(all)), all);
}

TEST(PayloadText, NamesCrossBetweenLatin1AndUtf8) {
    EXPECT_EQ(Utf8FromLatin1("/dev/ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(Utf8FromLatin1("\xe9"), "\xc3\xa9");
    EXPECT_EQ(Latin1FromUtf8("\xc3\xa9t\xc3\xa9"), "\xe9t\xe9");
    EXPECT_EQ(Latin1FromUtf8("\xe2\x82\xac"), "\x1a");  // beyond U+00FF
    EXPECT_EQ(Latin1FromUtf8("a\xc3"), "a\x1a");        // cut short
    EXPECT_EQ(Latin1FromUtf8("\x80z"), "\x1az");        // no lead byte
}

}  // namespace
}  // namespace zn84
