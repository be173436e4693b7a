#pragma once
// What a chart draws of a long series: per pixel column only the lowest and
// the highest value, so a 360,000-row run costs what its width costs; and
// where the line breaks because nothing was measured.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "plot/core/column_values.h"

namespace zn84::plot {

struct Point {
    double x;
    double y;  // NaN (with x NaN too) where the line breaks
};

inline bool IsBreak(const Point& p) { return p.x != p.x; }

// The points of (x[i], y[i]) with x in [x0, x1] -- plus the nearest one on
// each side, so the line reaches the edges -- reduced to the first, lowest,
// highest and last value of each of `buckets` equal slices when there are
// more than that. `x` must not decrease; NaN values are left out. `scale`
// multiplies y (a column drawn in another unit). A break point goes between
// two points that have a row of `gaps` (sorted) from the first up to
// before the second. Where a reduced line runs level, only the ends of the
// level stretch are kept (and its first and last point inside the view).
// With `blocks` (the column's summaries), a slice of many rows costs its
// whole blocks' summaries instead of every row: a week in view stays quick.
// `Values` is a log column's ColumnValues or a std::vector<double>.
struct BlockSummary;
template <class Values>
std::vector<Point> Decimate(const std::vector<double>& x, const Values& y, double x0, double x1,
                            int buckets, double scale = 1.0,
                            const std::vector<std::size_t>& gaps = {},
                            const std::vector<BlockSummary>* blocks = nullptr);

// The first, lowest, highest and last value of each block of 64 rows.
inline constexpr std::size_t kSummaryBlock = 64;
struct BlockSummary {
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    std::uint32_t first = kNone, last = kNone, lo = kNone, hi = kNone;  // row indexes
    // What rows lo and hi are compared by, kept here: looked up in the
    // column, each block would cost two reads far apart in memory.
    double low = 0, high = 0;
};
// Summarises the whole blocks of `y` not summarised yet (a column only grows).
template <class Values>
void SummariseBlocks(const Values& y, std::vector<BlockSummary>& blocks);

// The run's usual time between two rows: the median of the steps forward.
// 0 with fewer than two rows.
double MedianPeriod(const std::vector<double>& x);

// The rows after which nothing was measured for longer than `factor` times
// the median period (a pause, another file started later), or after which
// the clock goes back (another run on the PC clock). Sorted.
std::vector<std::size_t> FindGaps(const std::vector<double>& x, double factor = 3.0);

}  // namespace zn84::plot
