// Settings files as Windows editors save them, and names shown in messages
// and comment lines.
#include "settings/plain_text.h"

#include <gtest/gtest.h>

#include <string>

#include "settings/settings_file.h"

namespace zn84 {
namespace {

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// UTF-16 as an editor writes it: two bytes a character.
std::string Utf16(const std::string& ascii, bool littleEndian, bool bom) {
    std::string out = bom ? (littleEndian ? "\xFF\xFE" : "\xFE\xFF") : "";
    for (char c : ascii) {
        out += littleEndian ? std::string{c, '\0'} : std::string{'\0', c};
    }
    return out;
}

TEST(SettingsFileEncoding, ABomIsNothingAndOtherEncodingsAreNamed) {
    const std::string lines = "# idle\r\nidling_speed_rpm = 2800\r\nmax_speed_rpm = 8000\r\n";
    const ParsedSettings plain = ParseSettingsText(lines, false);
    ASSERT_TRUE(plain.problems.empty()) << plain.problems[0];

    // Notepad's "UTF-8 with BOM": the same values, on the same lines.
    const ParsedSettings bom = ParseSettingsText(std::string(kUtf8Bom) + lines, false);
    ASSERT_TRUE(bom.problems.empty()) << bom.problems[0];
    ASSERT_EQ(bom.values.size(), 2u);
    EXPECT_EQ(bom.values.at("idling_speed_rpm").items, plain.values.at("idling_speed_rpm").items);
    EXPECT_EQ(bom.values.at("idling_speed_rpm").line, 2);

    struct Case {
        const char* what;
        std::string text;
        std::string problem;
    };
    const Case cases[] = {
        {"UTF-16 LE with BOM", Utf16(lines, true, true), "the file is UTF-16 (little-endian)"},
        {"UTF-16 LE without", Utf16(lines, true, false), "the file is UTF-16 (little-endian)"},
        {"UTF-16 BE with BOM", Utf16(lines, false, true), "the file is UTF-16 (big-endian)"},
        {"UTF-16 BE without", Utf16(lines, false, false), "the file is UTF-16 (big-endian)"},
        {"Latin-1 in a comment",
         "idling_speed_rpm = 2800\nmax_speed_rpm = 8000\n# 20 \xB0"
         "C\n",
         "line 3: the byte 0xB0 is not UTF-8; the file seems to be in an 8-bit code page such "
         "as Windows-1252"},
        {"cut sequence at the end", "idling_speed_rpm = 2800 # \xE2\x82", "line 1: the byte 0xE2"},
        {"overlong slash", "# \xC0\xAF\nidling_speed_rpm = 2800\n", "line 1: the byte 0xC0"},
    };
    for (const Case& c : cases) {
        const ParsedSettings parsed = ParseSettingsText(c.text, true);
        // One problem that says what to do, not one per line or key.
        ASSERT_EQ(parsed.problems.size(), 1u) << c.what;
        EXPECT_TRUE(Has(parsed.problems[0], c.problem)) << c.what << ": " << parsed.problems[0];
        EXPECT_TRUE(Has(parsed.problems[0], "save it with the encoding UTF-8")) << c.what;
        EXPECT_TRUE(parsed.values.empty()) << c.what;
    }
    // UTF-8 beyond ASCII is fine in a comment.
    EXPECT_TRUE(ParseSettingsText("idling_speed_rpm = 2800  # 20 \xC2\xB0"
                                  "C\n",
                                  false)
                    .problems.empty());
}

TEST(PrintableText, KeepsTextAndBackslashesAndEscapesWhatIsNoText) {
    const std::pair<std::string, std::string> cases[] = {
        {"COM6", "COM6"},
        {"\\\\.\\COM6", "\\\\.\\COM6"},
        {"/tmp/a\\b", "/tmp/a\\b"},
        {"\xC2\xB0"
         "C",
         "\xC2\xB0"
         "C"},
        {"a\nb\x7F", "a\\x0ab\\x7f"},
        {"\xB0", "\\xb0"},
        {"\xC2\x9B"
         "2J",
         "\\xc2\\x9b2J"},  // a C1 control, as a terminal would obey it
        {"x\xE2\x82", "x\\xe2\\x82"},
    };
    for (const auto& [bytes, shown] : cases) EXPECT_EQ(PrintableText(bytes), shown) << shown;
}

}  // namespace
}  // namespace zn84
