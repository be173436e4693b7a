#pragma once
// Plain reference answers the fuzz targets compare the tool's code with,
// written the obvious way (the C library where it can do the job) rather
// than the tool's way, so that both being wrong together is unlikely.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace reference {

inline bool IsUpperHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// The value of `digits` as the tool reads hexadecimal fields, modulo
// 2^(4 * size). Real hexadecimal through strtoul; anything else through the
// documented digit values (lower case a-f are 42-47, a blank -16, bytes
// from 0x80 negative: each byte b is b - 48 up to '9', b - 55 up to 0x7F,
// b - 311 above) summed in powers of sixteen.
inline std::uint32_t HexValue(std::string_view digits) {
    bool plain = !digits.empty();
    for (char c : digits) plain = plain && IsUpperHexDigit(c);
    if (plain) {
        return static_cast<std::uint32_t>(std::strtoul(std::string(digits).c_str(), nullptr, 16));
    }
    std::int64_t sum = 0;
    for (char c : digits) {
        const int b = static_cast<unsigned char>(c);
        const int d = b <= 0x39 ? b - 48 : b <= 0x7F ? b - 55 : b - 311;
        sum = sum * 16 + d;
    }
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(sum));
}

inline std::string Printf6d(std::int16_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%6d", value);
    return text;
}

inline std::string Printf11u(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%11" PRIu32, value);
    return text;
}

// Tenths from the integer alone, no floating point: "   12.3", "   -0.5".
inline std::string Tenths(std::int16_t value) {
    const int magnitude = value < 0 ? -value : value;
    return std::string("   ") + (value < 0 ? "-" : "") + std::to_string(magnitude / 10) + "." +
           std::to_string(magnitude % 10);
}

inline std::string TwoDigits(std::uint32_t n) { return (n < 10 ? "0" : "") + std::to_string(n); }

inline std::string Hms(std::uint32_t seconds) {
    return TwoDigits(seconds / 3600) + " : " + TwoDigits(seconds / 60 % 60) + " : " +
           TwoDigits(seconds % 60);
}

// A base-10 number after leading blanks, as strtoll reads it, kept to the
// 32-bit range; 0 when no digit follows the blanks (and the sign).
inline std::int32_t SignedDecimal(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    const std::string rest(text);  // NUL-terminated for strtoll
    const char* p = rest.c_str();
    const char* digits = (*p == '+' || *p == '-') ? p + 1 : p;
    if (*digits < '0' || *digits > '9') return 0;
    const long long value = std::strtoll(p, nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

}  // namespace reference
