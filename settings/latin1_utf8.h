#pragma once
// Latin-1 bytes and UTF-8 text, one into the other: how a dialog that keeps
// its texts as bytes answers for texts that are names (a port's path).
#include <string>
#include <string_view>

namespace zn84 {

inline std::string Utf8FromLatin1(std::string_view bytes) {
    std::string utf8;
    utf8.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            utf8.push_back(c);
        } else {
            utf8.push_back(static_cast<char>(0xC0 | (b >> 6)));
            utf8.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
    return utf8;
}

// Characters beyond U+00FF, and bytes that are no UTF-8, become SUB (0x1A).
inline std::string Latin1FromUtf8(std::string_view utf8) {
    std::string bytes;
    bytes.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            bytes.push_back(static_cast<char>(b));
            ++i;
            continue;
        }
        const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        const bool whole = i + length <= utf8.size() && length > 1;
        if (whole && length == 2 && b <= 0xC3 && (utf8[i + 1] & 0xC0) == 0x80) {
            bytes.push_back(static_cast<char>(((b & 0x03) << 6) | (utf8[i + 1] & 0x3F)));
        } else {
            bytes.push_back(0x1A);
        }
        i += whole ? length : 1;
    }
    return bytes;
}

}  // namespace zn84
