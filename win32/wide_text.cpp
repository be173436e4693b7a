/*
 * Converts between the core's byte strings and UTF-16. Widen and Narrow go through UTF-8 with the
 * Windows conversion calls, while BytesToText and TextToBytes use the payload rule and only change
 * the character type.
 */
#include <windows.h>

#include "win32/wide_text.h"

#include "dialog/payload_text.h"

namespace zn84::win32 {

std::wstring Widen(std::string_view utf8) {
    // Empty input returns early, because these conversion calls treat a zero length as an error.
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    // The first call has no buffer and only counts; the second fills a string of exactly that
    // size.
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), n);
    return wide;
}

std::string Narrow(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), n, nullptr, nullptr);
    return utf8;
}

std::wstring BytesToText(std::string_view bytes) {
    const std::u16string text = TextFromPayloadBytes(bytes);
    return std::wstring(text.begin(), text.end());
}

std::string TextToBytes(std::wstring_view text) {
    return PayloadBytes(std::u16string(text.begin(), text.end()));
}

}  // namespace zn84::win32
