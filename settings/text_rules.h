#pragma once
// How reply payloads become control texts and control texts become numbers.
// Pure functions: no port, no dialog.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zn84 {

// A base-10 integer as the tool reads numbers from text: leading blanks
// skipped, an optional sign, digits up to the first non-digit; no digits
// gives 0; values beyond the 32-bit range stop at its limits.
std::int32_t ParseSignedDecimal(std::string_view text);

// The interface code of a "commr" reply: unsigned decimal, leading blanks
// skipped, kept to its low 16 bits (so 65537 reads as 1).
std::uint16_t ParseInterfaceCode(std::string_view reply);

// The list item a channel reply selects: channel n is item n - 1. Replies
// outside 1 to 24 select nothing (-1).
int ChannelItemIndex(std::string_view reply);

// The blank-separated fields of a table reply, one per box, `count` of them.
// Missing fields are empty. A field longer than a box's store holds is
// given as nullopt: it is not shown at all rather than shown cut, since a
// cut number sent back by Save would be a different number.
std::vector<std::optional<std::string>> TableFields(std::string_view reply, std::size_t count);

// The identification line from the "mr", "vr" and "opidsnread1" replies:
// the model and serial replies lose their first two characters.
std::string IdentificationLine(std::string_view model, std::string_view version,
                               std::string_view serial);

// The 32-bit count of a totals reply: one ignored character, blanks, then 8
// hexadecimal digits. nullopt when fewer than 8 characters follow.
std::optional<std::uint32_t> TotalsCount(std::string_view reply);

// A total's text as its box shows it: hours : minutes : seconds for the
// operation time, the 11-character count otherwise; then CR LF.
std::string TotalsText(std::uint32_t count, bool isTime);

}  // namespace zn84
