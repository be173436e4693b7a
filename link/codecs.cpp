#include "link/codecs.h"

#include <cstdio>

namespace zn84 {
namespace {

// Digit value of any byte. Only 0-9 and A-F are real hexadecimal digits; other
// bytes still give a value (lower case a-f give 42-47, a blank -16, bytes
// from 0x80 count as negative) that carries into the neighbouring digits.
// Replies are never rejected, so the rule has to be total.
std::uint32_t DigitValue(unsigned char b) {
    int d = 0;
    if (b <= 0x39) {
        d = b - 48;
    } else if (b <= 0x7F) {
        d = b - 55;
    } else {
        d = b - 256 - 55;
    }
    return static_cast<std::uint32_t>(d);  // modular: negative digits wrap
}

template <int Digits>
std::uint32_t ReadHex(const char* text) {
    std::uint32_t value = 0;
    for (int i = 0; i < Digits; ++i) {
        value = value * 16u + DigitValue(static_cast<unsigned char>(text[i]));
    }
    return value;
}

}  // namespace

const char* HexToInt16(const char* text, std::uint16_t& out) {
    out = static_cast<std::uint16_t>(ReadHex<4>(text));
    return text + 4;
}

const char* HexToInt32(const char* text, std::uint32_t& out) {
    out = ReadHex<8>(text);
    return text + 8;
}

void FormatInt16Field(char* dest, std::int16_t value) {
    const bool negative = value < 0;
    // -32768 has no positive int16 counterpart, so take the magnitude unsigned.
    const auto raw = static_cast<std::uint16_t>(value);
    const std::uint16_t magnitude = negative ? static_cast<std::uint16_t>(0u - raw) : raw;
    dest[0] = ' ';
    unsigned divisor = 10000;
    for (int i = 1; i <= 5; ++i, divisor /= 10) {
        dest[i] = static_cast<char>('0' + (magnitude / divisor) % 10);
    }
    for (int i = 1; i <= 5; ++i) {
        if (dest[i] != '0') {
            if (negative) dest[i - 1] = '-';
            break;
        }
        if (i < 5) dest[i] = ' ';
    }
    dest[6] = '\0';
}

void FormatUInt32Field(char* dest, std::uint32_t value) {
    dest[0] = ' ';
    std::uint32_t divisor = 1000000000u;
    for (int i = 1; i <= 10; ++i, divisor /= 10) {
        dest[i] = static_cast<char>('0' + (value / divisor) % 10);
    }
    for (int i = 1; i < 10 && dest[i] == '0'; ++i) dest[i] = ' ';
    dest[11] = '\0';
}

std::string FormatHms(std::uint32_t seconds) {
    const unsigned hours = seconds / 3600u;
    const unsigned minutes = (seconds % 3600u) / 60u;
    const unsigned secs = seconds % 60u;
    char text[32];
    std::snprintf(text, sizeof text, "%02u : %02u : %02u", hours, minutes, secs);
    return text;
}

}  // namespace zn84
