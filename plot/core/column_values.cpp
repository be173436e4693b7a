/*
 * Keeps column values as 32-bit whole numbers that all share one power of ten, or as doubles.
 * push_back and Set go through Store, which asks PlacesFor for the fewest places that hold the
 * value. When that is more than the column has, Widen rescales every stored number, or moves the
 * whole column to doubles once they no longer fit. A column never goes back from doubles to whole
 * numbers; only Release starts it over.
 */
#include "plot/core/column_values.h"

#include <cmath>
#include <stdexcept>

namespace zn84::plot {

double ColumnValues::at(std::size_t i) const {
    if (i >= size()) throw std::out_of_range("ColumnValues::at");
    return (*this)[i];
}

int ColumnValues::PlacesFor(double v, std::int32_t& whole) const {
    if (v == 0 && std::signbit(v)) return -1;  // -0 would come back as 0
    // The search starts at the column's own places, never fewer: with places_ 1, the value 12
    // comes back as p 1 and whole 120.
    for (int p = places_; p <= kMostPlaces; ++p) {
        const double scaled = v * kPowers[p];
        if (!(std::fabs(scaled) <= 2147483647.0)) return -1;  // NaN and infinities too
        // Rounded to the nearest whole number (the range is checked above).
        const auto n = static_cast<std::int32_t>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
        // Whole numbers, the most common, need no division.
        if (p == 0 ? static_cast<double>(n) == v : n / kPowers[p] == v) {
            whole = n;
            return p;
        }
    }
    return -1;
}

bool ColumnValues::Store(double v, std::int32_t& out) {
    // NaN is the missing marker, so a gap never forces the column to doubles.
    if (v != v) {
        out = kMissing;
        return true;
    }
    const int p = PlacesFor(v, out);
    if (p < 0) {
        // The column is now doubles, and false tells the caller to write `v` into doubles_.
        Widen(-1);
        return false;
    }
    // Here p is above places_. With 1013 stored at 0 places, 12.3 needs 1, so 1013 becomes 10130
    // and 12.3 is kept as 123.
    if (p != places_) {
        Widen(p);
        if (wide_) return false;
    }
    return true;
}

void ColumnValues::Widen(int places) {
    if (wide_) return;
    if (places >= 0) {
        // Every value so far times the power between: still within 32 bits?
        const auto factor = static_cast<std::int64_t>(kPowers[places - places_]);
        bool fits = true;
        for (std::int32_t v : whole_) {
            if (v == kMissing) continue;
            const std::int64_t w = static_cast<std::int64_t>(v) * factor;
            // INT32_MIN itself is refused as well, since it is kMissing.
            if (w > INT32_MAX || w <= INT32_MIN) {
                fits = false;
                break;
            }
        }
        if (fits) {
            for (std::int32_t& v : whole_) {
                if (v != kMissing) v = static_cast<std::int32_t>(v * factor);
            }
            places_ = places;
            return;
        }
    }
    doubles_.reserve(whole_.capacity());
    // operator[] still decodes the whole numbers here, because wide_ is set only after whole_ is
    // emptied.
    for (std::size_t i = 0; i < whole_.size(); ++i) doubles_.push_back((*this)[i]);
    std::vector<std::int32_t>().swap(whole_);
    wide_ = true;
}

void ColumnValues::Set(std::size_t i, double v) {
    std::int32_t w;
    // Store may turn the column into doubles partway through; doubles_ then already holds every
    // row, so the else branch can write row i.
    if (!wide_ && Store(v, w)) {
        whole_[i] = w;
    } else {
        doubles_[i] = v;
    }
}

void ColumnValues::AppendMissing(std::size_t n) {
    if (wide_) {
        doubles_.insert(doubles_.end(), n, kNaN);
    } else {
        whole_.insert(whole_.end(), n, kMissing);
    }
}

void ColumnValues::Append(const ColumnValues& other) {
    if (!wide_ && !other.wide_) {
        // Both sides are brought to the larger number of places: this column by Widen, or a scaled
        // copy of `other`. If either side cannot be held as whole numbers, every value is copied
        // as a double.
        if (other.places_ > places_) Widen(other.places_);
        if (!wide_) {
            ColumnValues scaled;  // `other` at this column's places, when they differ
            const ColumnValues* from = &other;
            if (other.places_ < places_) {
                scaled = other;
                scaled.Widen(places_);
                from = &scaled;
            }
            if (!from->wide_) {
                whole_.insert(whole_.end(), from->whole_.begin(), from->whole_.end());
                return;
            }
            Widen(-1);
        }
    }
    if (!wide_) Widen(-1);
    doubles_.reserve(doubles_.size() + other.size());
    for (std::size_t i = 0; i < other.size(); ++i) doubles_.push_back(other[i]);
}

void ColumnValues::reserve(std::size_t n) {
    if (wide_) {
        doubles_.reserve(n);
    } else {
        whole_.reserve(n);
    }
}

void ColumnValues::shrink_to_fit() {
    whole_.shrink_to_fit();
    doubles_.shrink_to_fit();
}

// The column is again empty, whole-number and at 0 places.
void ColumnValues::Release() { *this = ColumnValues(); }

}  // namespace zn84::plot
