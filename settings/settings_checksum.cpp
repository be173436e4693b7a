/*
 * Computes a 64-bit FNV-1a hash over every setting in key order, and turns it into and back from a
 * grouped hex text. Each key's name is hashed even when its value is absent, and each item is made
 * canonical first, so blank-padded or zero-padded replies hash like the number they denote.
 */
#include "settings/settings_checksum.h"

namespace zn84 {

namespace {

constexpr std::uint64_t kOffset = 0xcbf29ce484222325ull;
constexpr std::uint64_t kPrime = 0x100000001b3ull;

void Mix(std::uint64_t& hash, std::string_view bytes) {
    for (const char c : bytes) {
        // Xor the byte in, then multiply, in that order; the cast to unsigned char keeps bytes
        // above 0x7F from sign-extending into the hash.
        hash ^= static_cast<unsigned char>(c);
        hash *= kPrime;
    }
}

}  // namespace

std::uint64_t SettingsChecksum(const SettingValues& values) {
    std::uint64_t hash = kOffset;
    for (const SettingKey& key : SettingKeys()) {
        Mix(hash, key.key);
        const auto it = values.find(key.key);
        // Separators that no item can forge: a count before the items and
        // each item's length, so ["1", "23"] never meets ["12", "3"].
        if (it == values.end()) {
            // The length 8 covers the \x01 byte and the seven letters of "missing"; a present
            // value instead starts with "=" and a count, so an absent key and an empty list never
            // hash alike.
            Mix(hash, std::string_view("\x01missing", 8));
            continue;
        }
        Mix(hash, "=" + std::to_string(it->second.items.size()));
        for (const std::string& item : it->second.items) {
            const std::string held = CanonicalItem(item);
            Mix(hash, ":" + std::to_string(held.size()) + ":");
            Mix(hash, held);
        }
        Mix(hash, "\n");
    }
    return hash;
}

std::string ChecksumText(std::uint64_t checksum) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    // Walks nibbles from the most significant; a dash follows the digits at i = 12, 8 and 4, so
    // 0x1a2b3c4d5e6f7a8b gives "1a2b-3c4d-5e6f-7a8b", 19 characters.
    for (int i = 15; i >= 0; --i) {
        out += kDigits[(checksum >> (4 * i)) & 0xF];
        if (i % 4 == 0 && i != 0) out += '-';
    }
    return out;
}

std::optional<std::uint64_t> ParseChecksumText(std::string_view text) {
    std::uint64_t value = 0;
    int digits = 0;
    for (const char c : text) {
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0) {
            // Dashes and blanks are skipped anywhere, not only between groups, so "1a2b3c4d
            // 5e6f-7a8b" parses too.
            if (c == '-' || c == ' ') continue;
            return std::nullopt;
        }
        // Stopping at a seventeenth digit also keeps the shift from pushing high bits out.
        if (++digits > 16) return std::nullopt;
        value = value << 4 | static_cast<std::uint64_t>(d);
    }
    // Fewer than sixteen digits is refused, so a dropped digit is never read as a leading zero.
    if (digits != 16) return std::nullopt;
    return value;
}

}  // namespace zn84
