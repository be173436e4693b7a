/*
 * Checks the link's fixed-width text codecs: hexadecimal decoders that read exactly 4 or 8 bytes
 * and return the position just past them, decimal formatters that fill a fixed-width right-aligned
 * field plus its terminator, and an hours, minutes and seconds formatter. The decoders give every
 * byte a digit value, hex or not, so the cases pin down exactly what stray, lower-case and high
 * bytes turn into.
 */
#include "link/codecs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace zn84 {
namespace {

TEST(HexToInt16, DecodesEveryByteByTheDigitRule) {
    struct Case {
        std::string text;
        std::uint16_t value;
    };
    const Case cases[] = {
        {"0000", 0x0000},
        {"1234", 0x1234},
        {"7FFF", 0x7FFF},
        {"8000", 0x8000},
        {"FFFF", 0xFFFF},
        {"ABCD", 0xABCD},
        // Lower case is not hexadecimal here: a..f are 42..47.
        {"00a0", 0x02A0},
        {"000a", 0x002A},
        {"000f", 0x002F},
        // A leading blank vanishes (its -16 * 16^3 is a multiple of 2^16) ...
        {" 123", 0x0123},
        // ... a blank elsewhere does not: 1*4096 - 16*256 + 2*16 + 3.
        {"1 23", 0x0023},
        {"000-", static_cast<std::uint16_t>(-3)},
        {"000G", 16},
        // Bytes from 0x80 count as negative: 0x80 - 256 - 55 = -183.
        {std::string("000\x80", 4), static_cast<std::uint16_t>(-183)},
    };
    for (const Case& c : cases) {
        // Seeded with a value no case expects, so a decoder that never writes its output fails.
        std::uint16_t out = 0xDEAD;
        const char* end = HexToInt16(c.text.data(), out);
        EXPECT_EQ(out, c.value) << '"' << c.text << '"';
        // The end pointer is four bytes on for every input, valid hex or not.
        EXPECT_EQ(end, c.text.data() + 4);
    }
    std::uint16_t v = 0;
    HexToInt16("ABCD", v);
    // Read as signed, 0xABCD is 43981 - 65536 = -21555.
    EXPECT_EQ(static_cast<std::int16_t>(v), -21555);
}

TEST(HexToInt32, DecodesEightCharactersAndStopsThere) {
    struct Case {
        const char* text;
        std::uint32_t value;
    };
    const Case cases[] = {
        {"0000FFFF", 0x0000FFFFu},
        {"0001E240", 0x0001E240u},
        {"FFFFFFFF", 0xFFFFFFFFu},
        {" 0000001", 1u},
    };
    for (const Case& c : cases) {
        // Followed by bytes that would change the value if they were read.
        const std::string text = std::string(c.text) + "FF";
        std::uint32_t out = 0;
        // The decoder must stop after eight bytes: reading the two extra 'F's would shift the
        // value.
        EXPECT_EQ(HexToInt32(text.data(), out), text.data() + 8);
        EXPECT_EQ(out, c.value) << c.text;
    }
}

TEST(FormatInt16Field, SixCharactersRightAlignedWithSign) {
    struct Case {
        std::int16_t value;
        const char* field;
    };
    const Case cases[] = {
        {0, "     0"},      {5, "     5"},     {-5, "    -5"},     {1013, "  1013"},
        {-100, "  -100"},   {12345, " 12345"}, {-12345, "-12345"}, {32767, " 32767"},
        {-32768, "-32768"}, {10, "    10"},    {-1000, " -1000"},
    };
    for (const Case& c : cases) {
        // Six field bytes, the terminator, and one guard byte that must stay '#'.
        char dest[8];
        std::memset(dest, '#', sizeof dest);
        FormatInt16Field(dest, c.value);
        EXPECT_STREQ(dest, c.field) << c.value;
        EXPECT_EQ(dest[7], '#') << "wrote past the field";
    }
}

TEST(FormatUInt32Field, ElevenCharactersRightAligned) {
    struct Case {
        std::uint32_t value;
        const char* field;
    };
    const Case cases[] = {
        {0, "          0"},       {7, "          7"},          {3600, "       3600"},
        {1234567, "    1234567"}, {1000000000, " 1000000000"}, {4294967295u, " 4294967295"},
    };
    for (const Case& c : cases) {
        // Eleven field bytes, the terminator, and one guard byte.
        char dest[13];
        std::memset(dest, '#', sizeof dest);
        FormatUInt32Field(dest, c.value);
        EXPECT_STREQ(dest, c.field) << c.value;
        EXPECT_EQ(dest[12], '#') << "wrote past the field";
    }
}

// 4294967295 s is 1193046 h with 1695 s left over, which is 28 min 15 s; 3725 s is 1 h 2 min 5 s.
TEST(FormatHms, HoursWidenOnlyPastNinetyNine) {
    struct Case {
        std::uint32_t seconds;
        const char* text;
    };
    const Case cases[] = {
        {0, "00 : 00 : 00"},
        {3725, "01 : 02 : 05"},
        {359999, "99 : 59 : 59"},
        {360000, "100 : 00 : 00"},
        {4294967295u, "1193046 : 28 : 15"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatHms(c.seconds), c.text) << c.seconds;
}

}  // namespace
}  // namespace zn84
