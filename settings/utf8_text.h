#pragma once
// Files and names as UTF-8 text: the byte order mark Windows editors put
// first, the encodings a file may have instead, and bytes shown in a message
// or a comment line so that it stays one line of valid UTF-8.
#include <string>
#include <string_view>

namespace zn84 {

// What Notepad and spreadsheet programs write at the start of a UTF-8 file,
// and what tells a spreadsheet program that a CSV file is UTF-8.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// `text` without a UTF-8 byte order mark at its start.
std::string_view WithoutUtf8Bom(std::string_view text);

// Why `text` (without its byte order mark) is no UTF-8 text, naming the
// encoding it seems to be in (UTF-16, an 8-bit code page) and what to do;
// empty when it is UTF-8.
std::string NotUtf8Problem(std::string_view text);

// Bytes for a message or a comment line: UTF-8 text as it is, backslashes
// included; control bytes and bytes that are no UTF-8 as \xNN.
std::string PrintableText(std::string_view bytes);

}  // namespace zn84
