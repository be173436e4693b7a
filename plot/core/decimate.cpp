#include "plot/core/decimate.h"

#include <algorithm>
#include <cmath>

namespace zn84::plot {

namespace {
// What the lowest and highest are picked by.
double KeyOf(const std::vector<double>& y, std::size_t i) { return y[i]; }
double KeyOf(const ColumnValues& y, std::size_t i) { return y.Key(i); }
}  // namespace

template <class Values>
void SummariseBlocks(const Values& y, std::vector<BlockSummary>& blocks) {
    for (std::size_t b = blocks.size(); (b + 1) * kSummaryBlock <= y.size(); ++b) {
        BlockSummary s;
        double low = 0, high = 0;
        for (std::size_t k = b * kSummaryBlock; k < (b + 1) * kSummaryBlock; ++k) {
            const double v = KeyOf(y, k);
            if (std::isnan(v)) continue;
            const auto index = static_cast<std::uint32_t>(k);
            if (s.first == BlockSummary::kNone) {
                s.first = s.lo = s.hi = index;
                low = high = v;
            }
            s.last = index;
            if (v < low) s.lo = index, low = v;
            if (v > high) s.hi = index, high = v;
        }
        s.low = low;
        s.high = high;
        blocks.push_back(s);
    }
}

template <class Values>
std::vector<Point> Decimate(const std::vector<double>& x, const Values& y, double x0, double x1,
                            int buckets, double scale, const std::vector<std::size_t>& gaps,
                            const std::vector<BlockSummary>* blocks) {
    std::vector<Point> out;
    const std::size_t n = std::min(x.size(), y.size());
    if (n == 0 || buckets < 1 || !(x1 > x0)) return out;
    auto first = static_cast<std::size_t>(
        std::lower_bound(x.begin(), x.begin() + static_cast<long>(n), x0) - x.begin());
    auto last = static_cast<std::size_t>(
        std::upper_bound(x.begin(), x.begin() + static_cast<long>(n), x1) - x.begin());
    if (first > 0) --first;
    if (last < n) ++last;
    // Points come in row order; a gap row between the last one added and
    // the next breaks the line there.
    auto gap = std::lower_bound(gaps.begin(), gaps.end(), first);
    std::size_t previous = n;
    const auto add = [&](std::size_t i) {
        if (std::isnan(y[i])) return;
        bool broken = false;
        for (; gap != gaps.end() && *gap < i; ++gap)
            broken = broken || (previous != n && *gap >= previous);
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
    const auto at = [&](std::size_t k) { return x.begin() + static_cast<long>(k); };
    const auto viewEnd = static_cast<std::size_t>(std::upper_bound(at(i), at(last), x1) - at(0));
    while (i < last && x[i] <= x1) {
        const auto bucket = static_cast<long>(std::floor((x[i] - x0) / width));
        const double end = x0 + static_cast<double>(bucket + 1) * width;
        // The slice's rows end where x reaches the next slice or passes the
        // view; the first row always counts, so rounding never stalls. The
        // end is sought in steps doubling from the start, since a slice is
        // short next to the run: a search over all the rest for each slice
        // of each line cost more than the rest of the decimation.
        const std::size_t bound = std::max(viewEnd, i + 1);
        std::size_t from = i + 1, to = i + 1;
        for (std::size_t step = 1; to < bound && x[to] < end; step *= 2) {
            from = to + 1;
            to += step;
        }
        to = std::min(to, bound);
        const auto j = static_cast<std::size_t>(std::lower_bound(at(from), at(to), end) - at(0));
        std::size_t lo = last, hi = last, firstValid = last, lastValid = last;
        double low = 0, high = 0;  // the keys of y[lo], y[hi]: each row is read once
        const auto visit = [&](std::size_t k) {
            const double v = KeyOf(y, k);
            if (std::isnan(v)) return;
            if (firstValid == last) {
                firstValid = lo = hi = k;
                low = high = v;
            }
            lastValid = k;
            if (v < low) lo = k, low = v;
            if (v > high) hi = k, high = v;
        };
        // Whole blocks inside the slice by their summaries, the rest row by row.
        std::size_t b = blocks ? (i + kSummaryBlock - 1) / kSummaryBlock : 0;
        const std::size_t bEnd = blocks ? std::min(j / kSummaryBlock, blocks->size()) : 0;
        if (b < bEnd) {
            for (std::size_t k = i; k < b * kSummaryBlock; ++k) visit(k);
            for (; b < bEnd; ++b) {
                const BlockSummary& s = (*blocks)[b];
                if (s.first == BlockSummary::kNone) continue;
                const double sLow = s.low, sHigh = s.high;
                if (firstValid == last) {
                    firstValid = s.first;
                    lo = s.lo, low = sLow;
                    hi = s.hi, high = sHigh;
                } else {
                    if (sLow < low) lo = s.lo, low = sLow;
                    if (sHigh > high) hi = s.hi, high = sHigh;
                }
                lastValid = s.last;
            }
            for (std::size_t k = bEnd * kSummaryBlock; k < j; ++k) visit(k);
        } else {
            for (std::size_t k = i; k < j; ++k) visit(k);
        }
        i = j;
        if (firstValid == last) continue;
        std::size_t picks[4] = {firstValid, std::min(lo, hi), std::max(lo, hi), lastValid};
        std::size_t picked = last;
        for (std::size_t p : picks) {
            if (p != picked) add(p);
            picked = p;
        }
    }
    if (i < last) add(i);
    // Of a level stretch only its ends are drawn: the points between put no
    // pixel of their own on the line, and a steady value over a week would
    // cost hundreds of points a line in every frame. The first and the last
    // point inside the view stay, so that the view's values are all there.
    std::size_t kept = 0;
    for (std::size_t k = 0; k < out.size(); ++k) {
        const bool between = kept > 0 && k + 1 < out.size() && !IsBreak(out[kept - 1]) &&
                             !IsBreak(out[k + 1]) && out[kept - 1].y == out[k].y &&
                             out[k + 1].y == out[k].y && out[kept - 1].x >= x0 &&
                             out[k + 1].x <= x1;
        if (!between) out[kept++] = out[k];
    }
    out.resize(kept);
    return out;
}

template void SummariseBlocks(const std::vector<double>&, std::vector<BlockSummary>&);
template void SummariseBlocks(const ColumnValues&, std::vector<BlockSummary>&);
template std::vector<Point> Decimate(const std::vector<double>&, const std::vector<double>&, double,
                                     double, int, double, const std::vector<std::size_t>&,
                                     const std::vector<BlockSummary>*);
template std::vector<Point> Decimate(const std::vector<double>&, const ColumnValues&, double,
                                     double, int, double, const std::vector<std::size_t>&,
                                     const std::vector<BlockSummary>*);

double MedianPeriod(const std::vector<double>& x) {
    // Up to 65,536 steps spread over the run tell the median as well as all
    // of them, without a copy of a week's time axis.
    const std::size_t stride = std::max<std::size_t>(1, x.size() / 65536);
    std::vector<double> steps;
    steps.reserve(x.size() / stride + 1);
    for (std::size_t i = 1; i < x.size(); i += stride) {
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
