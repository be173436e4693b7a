#include "plot/core/decimate.h"

#include <algorithm>
#include <cmath>

namespace zn84::plot {

std::vector<Point> Decimate(const std::vector<double>& x, const std::vector<double>& y, double x0, double x1,
                            int buckets, double scale, const std::vector<std::size_t>& gaps) {
    std::vector<Point> out;
    const std::size_t n = std::min(x.size(), y.size());
    if (n == 0 || buckets < 1 || !(x1 > x0)) return out;
    auto first = static_cast<std::size_t>(std::lower_bound(x.begin(), x.begin() + static_cast<long>(n), x0) - x.begin());
    auto last = static_cast<std::size_t>(std::upper_bound(x.begin(), x.begin() + static_cast<long>(n), x1) - x.begin());
    if (first > 0) --first;
    if (last < n) ++last;
    // Points come in row order; a gap row between the last one added and
    // the next breaks the line there.
    auto gap = std::lower_bound(gaps.begin(), gaps.end(), first);
    std::size_t previous = n;
    const auto add = [&](std::size_t i) {
        if (std::isnan(y[i])) return;
        bool broken = false;
        for (; gap != gaps.end() && *gap < i; ++gap) broken = broken || (previous != n && *gap >= previous);
        if (broken) out.push_back({NAN, NAN});
        out.push_back({x[i], y[i] * scale});
        previous = i;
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
        std::size_t picked = last;
        for (std::size_t p : picks) {
            if (p != picked) add(p);
            picked = p;
        }
    }
    if (i < last) add(i);
    return out;
}

double MedianPeriod(const std::vector<double>& x) {
    std::vector<double> steps;
    steps.reserve(x.size());
    for (std::size_t i = 1; i < x.size(); ++i) {
        if (x[i] > x[i - 1]) steps.push_back(x[i] - x[i - 1]);
    }
    if (steps.empty()) return 0;
    const auto middle = steps.begin() + static_cast<long>(steps.size() / 2);
    std::nth_element(steps.begin(), middle, steps.end());
    return *middle;
}

std::vector<std::size_t> FindGaps(const std::vector<double>& x, double factor) {
    std::vector<std::size_t> gaps;
    const double period = MedianPeriod(x);
    if (period <= 0) return gaps;
    const double longest = factor * period;
    for (std::size_t i = 1; i < x.size(); ++i) {
        const double step = x[i] - x[i - 1];
        if (step > longest || step < 0) gaps.push_back(i - 1);
    }
    return gaps;
}

}  // namespace zn84::plot
