#pragma once
// What a chart draws of a long series: per pixel column only the lowest and
// the highest value, so a 360,000-row run costs what its width costs.
#include <vector>

namespace zn84::plot {

struct Point {
    double x;
    double y;
};

// The points of (x[i], y[i]) with x in [x0, x1] -- plus the nearest one on
// each side, so the line reaches the edges -- reduced to the first, lowest,
// highest and last value of each of `buckets` equal slices when there are
// more than that. `x` must not decrease; NaN values are left out. `scale`
// multiplies y (a column drawn in another unit).
std::vector<Point> Decimate(const std::vector<double>& x, const std::vector<double>& y, double x0, double x1,
                            int buckets, double scale = 1.0);

}  // namespace zn84::plot
