#pragma once
// Reads a fuzz input from the front: single bytes for choices, and texts
// with a length byte before them. Past the end everything reads as zero or
// empty, so every input is a valid one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace fuzzinput {

class Reader {
  public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool Empty() const { return pos_ >= size_; }

    std::uint8_t Byte() { return Empty() ? 0 : data_[pos_++]; }

    std::uint16_t Word() {
        const std::uint16_t low = Byte();
        return static_cast<std::uint16_t>(low | (Byte() << 8));
    }

    // A length byte (at most `maxLength`), then that many bytes.
    std::string Text(std::size_t maxLength = 255) {
        const std::size_t length = std::min<std::size_t>(Byte(), maxLength);
        return Bytes(length);
    }

    std::string Bytes(std::size_t count) {
        count = std::min(count, size_ - std::min(pos_, size_));
        std::string out(reinterpret_cast<const char*>(data_ + pos_), count);
        pos_ += count;
        return out;
    }

    const std::uint8_t* Rest() const { return data_ + std::min(pos_, size_); }
    std::size_t RestSize() const { return size_ - std::min(pos_, size_); }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// A copy of `bytes` in a heap block of exactly their size, so that reading
// one byte past them is caught by AddressSanitizer (a std::string keeps a
// NUL and often more room after its bytes).
class ExactCopy {
  public:
    explicit ExactCopy(const std::string& bytes)
        : block_(bytes.empty() ? nullptr : new char[bytes.size()]), size_(bytes.size()) {
        if (size_ > 0) std::copy(bytes.begin(), bytes.end(), block_.get());
    }
    std::string_view View() const { return {block_.get(), size_}; }
    const char* Data() const { return block_.get(); }

  private:
    std::unique_ptr<char[]> block_;
    std::size_t size_;
};

}  // namespace fuzzinput
