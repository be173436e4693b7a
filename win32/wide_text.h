#pragma once
// Text between the core's bytes and UTF-8 and the UTF-16 of Windows.
#include <string>
#include <string_view>

namespace zn84::win32 {

// UTF-8 (the template's captions, port names) to UTF-16 and back.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);

// Reply bytes as control text and control text as payload bytes, by the
// dialog layer's rule for every front end.
std::wstring BytesToText(std::string_view bytes);
std::string TextToBytes(std::wstring_view text);

}  // namespace zn84::win32
