#pragma once
// What the settings file and both monitor logs share as text: blanks cut
// from a field, the controller's one-byte-one-character texts (Latin-1) and
// UTF-8 one into the other, and the local time as ISO 8601.
#include <string>
#include <string_view>

#include "platform/local_time.h"

namespace zn84 {

// Without leading blanks and tabs, and without trailing blanks, tabs, CR
// and LF.
std::string_view Trim(std::string_view text);

// Each byte as the character of the same number (U+0000 to U+00FF).
std::string Utf8FromLatin1(std::string_view bytes);

// Characters beyond U+00FF, and bytes that are no UTF-8, become SUB (0x1A).
std::string Latin1FromUtf8(std::string_view utf8);

// "2026-12-13T04:15:02.123+01:00": the time to the millisecond with its
// offset from UTC.
std::string IsoLocalTime(const platform::LocalTime& time);

}  // namespace zn84
