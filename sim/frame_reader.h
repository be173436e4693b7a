#pragma once
// Turns the bytes arriving on the controller's line into command frames. The
// line carries no length field and no escaping, so the reader is a small state
// machine: hunt for STX, collect up to the first ETX, take the next byte as the
// check byte.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zn84::sim {

struct ReceivedFrame {
    std::string payload;
    bool bccOk = false;  // false: the check byte did not match the payload

    bool operator==(const ReceivedFrame&) const = default;
};

class FrameReader {
  public:
    // The longest command the tool sends is a table write of about 100 bytes.
    // Anything far longer is line noise that happened to contain an STX; it is
    // dropped so that garbage cannot grow the buffer without bound.
    static constexpr std::size_t kMaxPayload = 1024;

    // Takes one byte; returns a frame when this byte was its check byte.
    std::optional<ReceivedFrame> Push(std::uint8_t byte);

    // Takes a run of bytes and appends every frame it completes to `out`.
    void Feed(std::string_view bytes, std::vector<ReceivedFrame>& out);

    // True while a frame has started (STX seen) but not ended.
    bool InFrame() const { return state_ != State::kHunting; }

    // Forgets a partly received frame.
    void Reset();

  private:
    enum class State { kHunting, kPayload, kBcc };
    State state_ = State::kHunting;
    std::string payload_;
};

}  // namespace zn84::sim
