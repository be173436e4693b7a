/*
 * Text helpers for the settings file and the monitor logs: trimming a field, converting between
 * Latin-1 bytes and UTF-8, formatting a local time as ISO 8601, and diagnosing or escaping text
 * that is not UTF-8. Utf8SequenceAt is the one well-formedness check that both NotUtf8Problem and
 * PrintableText step through a text with, one sequence at a time.
 */
#include "settings/plain_text.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace zn84 {

// The view shrinks in place and still points into the caller's buffer. Only the end loses CR and
// LF: " 12" followed by CR LF becomes "12".
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
        s.remove_suffix(1);
    }
    return s;
}

std::string Utf8FromLatin1(std::string_view bytes) {
    std::string utf8;
    utf8.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            utf8.push_back(c);
        } else {
            // A byte of 0x80 or more becomes a lead of C2 or C3 and one continuation byte: 0xE9
            // gives C3 A9.
            utf8.push_back(static_cast<char>(0xC0 | (b >> 6)));
            utf8.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
    return utf8;
}

std::string Latin1FromUtf8(std::string_view utf8) {
    std::string bytes;
    bytes.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            bytes.push_back(static_cast<char>(b));
            ++i;
            continue;
        }
        // The length comes from the lead byte alone. For three- and four-byte leads the following
        // bytes are not examined, and the whole sequence becomes one SUB.
        const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        const bool whole = i + length <= utf8.size() && length > 1;
        if (whole && length == 2 && b <= 0xC3 && (utf8[i + 1] & 0xC0) == 0x80) {
            bytes.push_back(static_cast<char>(((b & 0x03) << 6) | (utf8[i + 1] & 0x3F)));
        } else {
            bytes.push_back(0x1A);
        }
        // A sequence cut short by the end advances only one byte, so each remaining byte yields
        // its own SUB.
        i += whole ? length : 1;
    }
    return bytes;
}

std::string IsoLocalTime(const platform::LocalTime& t) {
    const int offset = std::abs(t.utcOffsetMinutes);
    char text[64];
    // The sign comes from the offset and the digits from its absolute value: an offset of -90
    // minutes prints -01:30.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02d:%02d", t.year,
                  t.month, t.day, t.hour, t.minute, t.second, t.millisecond,
                  t.utcOffsetMinutes < 0 ? '-' : '+', offset / 60, offset % 60);
    return text;
}

namespace {

constexpr const char* kSaveAsUtf8 = "open it in an editor and save it with the encoding UTF-8";

}  // namespace

// The length of the well-formed UTF-8 sequence at `at`, or 0 when the bytes
// there are none (a stray continuation byte, an overlong form, a surrogate,
// beyond U+10FFFF, cut short).
std::size_t Utf8SequenceAt(std::string_view s, std::size_t at) {
    // Reads relative to `at`. The caller must pass at < s.size(), since the first byte is read
    // without a check.
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[at + i]); };
    const unsigned char first = b(0);
    if (first < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 could only start overlong two-byte forms, and 80 to BF are continuation bytes, so
    // all of these fall to the final else and give 0.
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        if (first == 0xE0) low = 0xA0;   // overlong
        if (first == 0xED) high = 0x9F;  // surrogates
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        if (first == 0xF0) low = 0x90;   // overlong
        if (first == 0xF4) high = 0x8F;  // beyond U+10FFFF
    } else {
        return 0;
    }
    // Only the second byte has a narrowed range. The size test comes first, so no byte past the
    // end is read. E0 80 80 fails here because 0x80 is below 0xA0.
    if (at + length > s.size() || b(1) < low || b(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (b(i) < 0x80 || b(i) > 0xBF) return 0;
    }
    return length;
}

std::string_view WithoutUtf8Bom(std::string_view text) {
    if (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
    return text;
}

std::string NotUtf8Problem(std::string_view text) {
    // UTF-16 has a NUL beside every ASCII character: on the odd bytes when
    // little-endian, on the even ones when big-endian.
    std::size_t nulsEven = 0;
    std::size_t nulsOdd = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The conditional picks which counter to raise: for the bytes A, NUL, B, NUL the NULs sit
        // at 1 and 3, leaving nulsEven at 0, which reads as little-endian.
        if (text[i] == '\0') ++(i % 2 == 0 ? nulsEven : nulsOdd);
    }
    const bool bomLe = text.starts_with("\xFF\xFE");
    const bool bomBe = text.starts_with("\xFE\xFF");
    if (bomLe || bomBe || nulsEven + nulsOdd > 0) {
        std::string kind;
        // A byte order mark decides. Without one, NULs only on odd positions mean little-endian
        // and only on even ones big-endian. NULs on both leave kind empty.
        if (bomLe || (!bomBe && nulsEven == 0)) {
            kind = "UTF-16 (little-endian)";
        } else if (bomBe || nulsOdd == 0) {
            kind = "UTF-16 (big-endian)";
        }
        if (kind.empty()) return std::string("the file holds NUL bytes: it is no text file");
        return "the file is " + kind + ", not UTF-8; " + kSaveAsUtf8;
    }
    int line = 1;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8SequenceAt(text, i);
        if (length == 0) {
            static constexpr char kDigits[] = "0123456789ABCDEF";
            const auto b = static_cast<unsigned char>(text[i]);
            return "line " + std::to_string(line) + ": the byte 0x" + kDigits[b >> 4] +
                   kDigits[b & 0xF] +
                   " is not UTF-8; the file seems to be in an 8-bit code page such as "
                   "Windows-1252 (\"ANSI\") or Latin-1: " +
                   kSaveAsUtf8;
        }
        // Lines are counted after the check, so the reported line is the one that holds the bad
        // byte.
        line += text[i] == '\n';
        i += length;
    }
    return {};
}

std::string PrintableText(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        const std::size_t length = Utf8SequenceAt(bytes, i);
        // C1 controls (U+0080 to U+009F) move a terminal's cursor as C0 ones do.
        const bool c1 = b == 0xC2 && length == 2 && static_cast<unsigned char>(bytes[i + 1]) < 0xA0;
        // Escapes use lowercase hex here. C2 85 prints as \xc2\x85 over two rounds.
        if (length == 0 || b < 0x20 || b == 0x7F || c1) {
            out += "\\x";
            out += kDigits[b >> 4];
            out += kDigits[b & 0xF];
            ++i;  // a C1 control's second byte is escaped in the next round
        } else {
            out.append(bytes.substr(i, length));
            i += length;
        }
    }
    return out;
}

}  // namespace zn84
