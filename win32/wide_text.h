#pragma once
// Text between the core's bytes and the UTF-16 of the window system.
#include <string>
#include <string_view>

namespace zn84::win32 {

// The template's captions and other UTF-8 texts of our own.
std::wstring Widen(std::string_view utf8);

// Reply bytes as control text, one byte to one character (Latin-1).
std::wstring BytesToText(std::string_view bytes);

// The inverse for the control's text: each UTF-16 unit up to U+00FF is its
// byte; a unit beyond becomes SUB (0x1A), which no write sends, rather than
// its low 8 bits ("ă", U+0103, would otherwise become ETX and end the frame).
std::string TextToBytes(std::wstring_view text);

}  // namespace zn84::win32
