#pragma once
// The values of one log column, kept in half the room of doubles: a week of
// logging is 1.2 million rows of twenty columns. The logs write decimals
// with a few places ("12.3", "1013"), so a value is kept as a whole number
// of the column's smallest place, and read back as that number divided by
// its power of ten -- the very double the text gave. A column whose values
// do not fit (more than six places, beyond 32 bits) keeps doubles instead.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zn84::plot {

class ColumnValues {
  public:
    std::size_t size() const { return wide_ ? doubles_.size() : whole_.size(); }
    bool empty() const { return size() == 0; }
    double operator[](std::size_t i) const {
        if (wide_) return doubles_[i];
        const std::int32_t v = whole_[i];
        return v == kMissing ? kNaN : v / kPowers[places_];
    }
    // A number that orders the column's values as the values themselves
    // do (NaN where missing), with no division: what decimation compares.
    double Key(std::size_t i) const {
        if (wide_) return doubles_[i];
        const std::int32_t v = whole_[i];
        return v == kMissing ? kNaN : static_cast<double>(v);
    }
    double at(std::size_t i) const;  // throws std::out_of_range past the end
    double back() const { return (*this)[size() - 1]; }

    void push_back(double v) {
        std::int32_t w;
        if (!wide_ && Store(v, w)) {
            whole_.push_back(w);
        } else {
            doubles_.push_back(v);
        }
    }
    void Set(std::size_t i, double v);
    // `n` rows without a value (NaN).
    void AppendMissing(std::size_t n);
    void Append(const ColumnValues& other);
    void reserve(std::size_t n);
    std::size_t capacity() const { return wide_ ? doubles_.capacity() : whole_.capacity(); }
    void shrink_to_fit();
    // Empty, and its room given back.
    void Release();

    // Whether the values are kept as whole numbers (false: as doubles);
    // `places()` decimal places.
    bool compact() const { return !wide_; }
    int places() const { return places_; }

  private:
    static constexpr std::int32_t kMissing = INT32_MIN;
    static constexpr int kMostPlaces = 6;
    static constexpr double kNaN = __builtin_nan("");
    static constexpr double kPowers[kMostPlaces + 1] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
    // The fewest places from `places_` up that hold `v` exactly (and `v`
    // as a whole number of them in `whole`), or -1.
    int PlacesFor(double v, std::int32_t& whole) const;
    void Widen(int places);  // to more places, or to doubles with -1
    bool Store(double v, std::int32_t& out);

    std::vector<std::int32_t> whole_;
    std::vector<double> doubles_;
    int places_ = 0;
    bool wide_ = false;
};

}  // namespace zn84::plot
