#pragma once
// Fixed-width number fields used inside reply payloads and on screen.
// Decoders read exactly 4 or 8 bytes and never look past them; the caller
// guarantees they exist. Writers always fill their whole field.
#include <cstdint>
#include <string>

namespace zn84 {

// Reads 4 characters at `text` as a 16-bit hexadecimal value and returns the
// position just after them. Only 0-9 and A-F have their usual digit values;
// every other byte still gives a digit value (see the .cpp), with no error.
const char* HexToInt16(const char* text, std::uint16_t& out);

// The same for 8 characters and a 32-bit value.
const char* HexToInt32(const char* text, std::uint32_t& out);

// Writes `value` as 6 right-aligned characters and a NUL into dest[0..6].
void FormatInt16Field(char* dest, std::int16_t value);

// Writes `value` as 11 right-aligned characters and a NUL into dest[0..11].
void FormatUInt32Field(char* dest, std::uint32_t value);

// Seconds as "HH : MM : SS"; hours get more digits only past 99.
std::string FormatHms(std::uint32_t seconds);

}  // namespace zn84
