#pragma once
// How a control's text becomes payload bytes and reply bytes become a
// control's text. The same rule for every front end, so the bytes on the
// wire do not depend on the toolkit.
#include <string>
#include <string_view>

namespace zn84 {

// Each UTF-16 unit up to U+00FF goes out as its byte: the inverse of showing
// reply bytes as Latin-1, so values read from the controller go back byte
// for byte. A unit beyond one byte becomes SUB (0x1A), which no write sends,
// rather than its low 8 bits: "ă" (U+0103) would otherwise become ETX and
// end the frame early.
std::string PayloadBytes(std::u16string_view text);

// Reply bytes as dialog text: one byte to one character (Latin-1).
std::u16string TextFromPayloadBytes(std::string_view bytes);

inline constexpr char kUnsendableByte = 0x1A;

}  // namespace zn84
