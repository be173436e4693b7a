// The field codecs against plain reference code: a wrong answer is a
// finding, not only a crash. Every field lives in a heap block of exactly
// its size, so a read or write one byte past it is caught.
//
// Input: 8 bytes read as hexadecimal digits, 2 bytes of a 16-bit value, 4
// bytes of a 32-bit value (missing bytes count as '0' or 0).
#include <cstring>
#include <memory>

#include "link/codecs.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/reference.h"

namespace {

template <typename T>
void CheckHex(const std::string& digits, const char* (*decode)(const char*, T&), const char* name) {
    const fuzzinput::ExactCopy text(digits);
    T value = 0;
    const char* end = decode(text.Data(), value);
    FUZZ_CHECK(end == text.Data() + digits.size(),
               std::string(name) + " did not end after its field");
    const auto expected = static_cast<T>(reference::HexValue(digits));
    FUZZ_CHECK(value == expected, std::string(name) + "(\"" + fuzzcheck::Show(digits) +
                                      "\") gave " + std::to_string(value) + ", expected " +
                                      std::to_string(expected));
}

// A formatter's field in a block of exactly its width plus the NUL.
template <typename T>
std::string Format(void (*format)(char*, T), T value, std::size_t width) {
    const auto block = std::make_unique<char[]>(width + 1);
    std::memset(block.get(), 0x7F, width + 1);
    format(block.get(), value);
    FUZZ_CHECK(block[width] == '\0',
               "field of width " + std::to_string(width) + " not ended by a NUL");
    return std::string(block.get(), width);
}

std::string Upper(const char* format, std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzinput::Reader in(data, size);
    std::string digits = in.Bytes(8);
    digits.resize(8, '0');
    const std::uint16_t v16 = in.Word();
    const std::uint32_t v32 = in.Word() | (std::uint32_t{in.Word()} << 16);

    CheckHex<std::uint16_t>(digits.substr(0, 4), zn84::HexToInt16, "HexToInt16");
    CheckHex<std::uint32_t>(digits, zn84::HexToInt32, "HexToInt32");
    // What a controller sends, printf's upper-case hexadecimal, reads back.
    CheckHex<std::uint16_t>(Upper("%04" PRIX32, v16), zn84::HexToInt16, "HexToInt16");
    CheckHex<std::uint32_t>(Upper("%08" PRIX32, v32), zn84::HexToInt32, "HexToInt32");

    const auto s16 = static_cast<std::int16_t>(v16);
    const std::string field16 = Format<std::int16_t>(zn84::FormatInt16Field, s16, 6);
    FUZZ_CHECK(field16 == reference::Printf6d(s16),
               "FormatInt16Field(" + std::to_string(s16) + ") gave \"" + field16 + "\"");
    const std::string field32 = Format<std::uint32_t>(zn84::FormatUInt32Field, v32, 11);
    FUZZ_CHECK(field32 == reference::Printf11u(v32),
               "FormatUInt32Field(" + std::to_string(v32) + ") gave \"" + field32 + "\"");

    const std::string hms = zn84::FormatHms(v32);
    FUZZ_CHECK(hms == reference::Hms(v32), "FormatHms(" + std::to_string(v32) + ") gave \"" + hms +
                                               "\", expected \"" + reference::Hms(v32) + "\"");
    return 0;
}
