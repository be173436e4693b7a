#include "plot/core/decimate.h"

#include <algorithm>
#include <cmath>

namespace zn84::plot {

std::vector<Point> Decimate(const std::vector<double>& x, const std::vector<double>& y, double x0, double x1,
                            int buckets, double scale) {
    std::vector<Point> out;
    const std::size_t n = std::min(x.size(), y.size());
    if (n == 0 || buckets < 1 || !(x1 > x0)) return out;
    auto first = static_cast<std::size_t>(std::lower_bound(x.begin(), x.begin() + static_cast<long>(n), x0) - x.begin());
    auto last = static_cast<std::size_t>(std::upper_bound(x.begin(), x.begin() + static_cast<long>(n), x1) - x.begin());
    if (first > 0) --first;
    if (last < n) ++last;
    const auto add = [&](std::size_t i) {
        if (!std::isnan(y[i])) out.push_back({x[i], y[i] * scale});
    };
    if (last - first <= static_cast<std::size_t>(buckets) * 4) {
        out.reserve(last - first);
        for (std::size_t i = first; i < last; ++i) add(i);
        return out;
    }
    out.reserve(static_cast<std::size_t>(buckets) * 4 + 2);
    const double width = (x1 - x0) / buckets;
    std::size_t i = first;
    // The point before the window keeps the line coming in from the left.
    if (x[i] < x0) add(i++);
    while (i < last && x[i] <= x1) {
        const auto bucket = static_cast<long>(std::floor((x[i] - x0) / width));
        const double end = x0 + static_cast<double>(bucket + 1) * width;
        std::size_t lo = i, hi = i, firstValid = last, lastValid = last;
        // The first index always counts, so rounding can never stall the loop.
        for (const std::size_t start = i; i < last && (i == start || (x[i] < end && x[i] <= x1)); ++i) {
            if (std::isnan(y[i])) continue;
            if (firstValid == last) firstValid = lo = hi = i;
            lastValid = i;
            if (y[i] < y[lo]) lo = i;
            if (y[i] > y[hi]) hi = i;
        }
        if (firstValid == last) continue;
        std::size_t picks[4] = {firstValid, std::min(lo, hi), std::max(lo, hi), lastValid};
        std::size_t previous = last;
        for (std::size_t p : picks) {
            if (p != previous) add(p);
            previous = p;
        }
    }
    if (i < last) add(i);
    return out;
}

}  // namespace zn84::plot
