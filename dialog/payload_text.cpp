/*
 * Maps dialog text to payload bytes and back, one UTF-16 unit per byte.
 */
#include "dialog/payload_text.h"

namespace zn84 {

std::string PayloadBytes(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (char16_t unit : text) {
        bytes.push_back(unit <= 0xFF ? static_cast<char>(unit) : kUnsendableByte);
    }
    return bytes;
}

std::u16string TextFromPayloadBytes(std::string_view bytes) {
    std::u16string text;
    text.reserve(bytes.size());
    // Casting through unsigned char keeps bytes 0x80 to 0xFF from turning negative and widening
    // into high UTF-16 units.
    for (char byte : bytes) text.push_back(static_cast<char16_t>(static_cast<unsigned char>(byte)));
    return text;
}

}  // namespace zn84
