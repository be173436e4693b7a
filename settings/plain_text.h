#pragma once
// What the settings file and both monitor logs share as text: blanks cut
// from a field, the controller's one-byte-one-character texts (Latin-1) and
// UTF-8 one into the other, the local time as ISO 8601, the byte order mark
// Windows editors put first and the encodings a file may have instead, and
// bytes shown in a message or a comment line so that it stays one line of
// valid UTF-8.
#include <cstddef>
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

// What Notepad and spreadsheet programs write at the start of a UTF-8 file,
// and what tells a spreadsheet program that a CSV file is UTF-8.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// `text` without a UTF-8 byte order mark at its start.
std::string_view WithoutUtf8Bom(std::string_view text);

// Why `text` (without its byte order mark) is no UTF-8 text, naming the
// encoding it seems to be in (UTF-16, an 8-bit code page) and what to do;
// empty when it is UTF-8.
std::string NotUtf8Problem(std::string_view text);

// The length of the well-formed UTF-8 sequence at `at`, or 0 when the bytes
// there are none (a stray continuation byte, an overlong form, a surrogate,
// beyond U+10FFFF, cut short).
std::size_t Utf8SequenceAt(std::string_view s, std::size_t at);

// Bytes for a message or a comment line: UTF-8 text as it is, backslashes
// included; control bytes and bytes that are no UTF-8 as \xNN.
std::string PrintableText(std::string_view bytes);

}  // namespace zn84
