/*
 * Converts between reply payloads and control texts with no state of their own. The decimal
 * parsers skip leading blanks and stop at the first non-digit. The table splitter pads missing
 * fields and marks overlong ones, and the identification and totals helpers build the texts their
 * boxes show.
 */
#include "settings/text_rules.h"

#include <algorithm>
#include <limits>

#include "link/codecs.h"
#include "settings/catalogue.h"

namespace zn84 {
namespace {

std::string_view SkipBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::int32_t ParseSignedDecimal(std::string_view text) {
    text = SkipBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // The negative limit is 2147483648, so "-99999999999" clamps to exactly INT32_MIN after
    // negation, while the positive limit is one less.
    const std::int64_t limit =
        negative ? -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min())
                 : std::numeric_limits<std::int32_t>::max();
    std::int64_t magnitude = 0;
    for (char c : text) {
        if (!IsDigit(c)) break;
        // Clamping at every digit keeps magnitude near 2^31, so magnitude * 10 + 9 can never
        // overflow 64 bits; for example, "  +12x" gives 12.
        magnitude = std::min<std::int64_t>(magnitude * 10 + (c - '0'), limit);
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::uint16_t ParseInterfaceCode(std::string_view reply) {
    reply = SkipBlanks(reply);
    std::uint32_t value = 0;  // unsigned arithmetic wraps; only the low 16 bits count
    for (char c : reply) {
        if (!IsDigit(c)) break;
        value = value * 10u + static_cast<std::uint32_t>(c - '0');
    }
    return static_cast<std::uint16_t>(value);
}

int ChannelItemIndex(std::string_view reply) {
    const std::int32_t channel = ParseSignedDecimal(reply);
    // For example, "3" gives item 2, and "0", "-1" or text with no digits give -1.
    return channel >= 1 && channel <= kChannelCount ? channel - 1 : -1;
}

std::vector<std::optional<std::string>> TableFields(std::string_view reply, std::size_t count) {
    std::vector<std::optional<std::string>> fields;
    fields.reserve(count);
    std::size_t pos = 0;
    for (std::size_t k = 0; k < count; ++k) {
        while (pos < reply.size() && reply[pos] == ' ') ++pos;
        // With no further blank, find returns npos and the field runs to the end; once the reply
        // is used up, each remaining field is an empty string, so " 12  7" with count 3 gives
        // "12", "7" and "".
        const std::size_t end = std::min(reply.find(' ', pos), reply.size());
        const std::string_view field = reply.substr(pos, end - pos);
        if (field.size() > kTableFieldMax) {
            fields.emplace_back(std::nullopt);
        } else {
            fields.emplace_back(std::string(field));
        }
        pos = end;
    }
    return fields;
}

std::string IdentificationLine(std::string_view model, std::string_view version,
                               std::string_view serial) {
    auto dropTwo = [](std::string_view s) {
        // Strings of two characters or fewer become empty.
        return s.size() > 2 ? s.substr(2) : std::string_view{};
    };
    std::string line(dropTwo(model));
    line += "  ";
    line += version;
    line += "  ";
    line += dropTwo(serial);
    line += "      ";
    return line;
}

std::optional<std::uint32_t> TotalsCount(std::string_view reply) {
    if (reply.empty()) return std::nullopt;
    // The first character is skipped whatever it is, and then any blanks.
    const std::string_view digits = SkipBlanks(reply.substr(1));
    if (digits.size() < 8) return std::nullopt;
    std::uint32_t count = 0;
    HexToInt32(digits.data(), count);
    return count;
}

std::string TotalsText(std::uint32_t count, bool isTime) {
    std::string text;
    if (isTime) {
        text = FormatHms(count);
    } else {
        char field[12];
        FormatUInt32Field(field, count);
        text = field;
    }
    // Both forms end with CR LF.
    return text + "\r\n";
}

}  // namespace zn84
