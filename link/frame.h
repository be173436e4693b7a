#pragma once
// The controller's frame, the same in both directions:
//   STX (0x02), payload bytes, ETX (0x03), BCC
// where BCC is the exclusive OR of the payload bytes and the ETX. There is no
// length field and no escaping: the first ETX after the STX ends the payload.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zn84 {

inline constexpr std::uint8_t kStx = 0x02;
inline constexpr std::uint8_t kEtx = 0x03;

// Check byte of a payload: XOR of every payload byte, then XOR the ETX.
constexpr std::uint8_t ComputeBcc(const std::uint8_t* payload, std::size_t length) {
    std::uint8_t check = 0;
    for (std::size_t i = 0; i < length; ++i) check ^= payload[i];
    return static_cast<std::uint8_t>(check ^ kEtx);
}

inline std::uint8_t ComputeBcc(std::string_view payload) {
    return ComputeBcc(reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size());
}

// The complete frame for a payload, as bytes on the line.
inline std::string BuildFrame(std::string_view payload) {
    std::string frame;
    frame.reserve(payload.size() + 3);
    frame.push_back(static_cast<char>(kStx));
    frame.append(payload);
    frame.push_back(static_cast<char>(kEtx));
    frame.push_back(static_cast<char>(ComputeBcc(payload)));
    return frame;
}

}  // namespace zn84
