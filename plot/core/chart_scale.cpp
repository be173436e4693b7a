/*
 * Maps a log column to the unit it is drawn in, and rounds a value axis to 1, 2 or 5 times a power
 * of ten. RoundValueAxis takes its step from NiceStep and derives the label places from that step.
 */
#include "plot/core/chart_scale.h"

#include <algorithm>
#include <cmath>

namespace zn84::plot {

double DrawnScale(const LogColumn& column) {
    if (column.unit == "mV") return 0.001;
    if (column.unit == "h:m:s") return 1.0 / 3600.0;
    return 1.0;
}

std::string DrawnTitle(const LogColumn& column) {
    if (column.unit == "mV") return column.name + " (V)";
    if (column.unit == "h:m:s") return column.name + " (h)";
    return column.Title();
}

double NiceStep(double raw) {
    if (!(raw > 0)) return 1;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    // For raw 0.37 the power is 0.1, and 0.1 and 0.2 fall short, so the step is 0.5.
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        if (m * power >= raw) return m * power;
    }
    return 10 * power;
}

ValueAxis RoundValueAxis(double low, double high, int ticks, bool whole) {
    // NaN or reversed bounds fall back to [0, 1]; equal bounds are widened by 1 on each side, so
    // the step is never zero.
    if (!(low <= high)) low = 0, high = 1;
    if (high - low < 1e-9) low -= 1, high += 1;
    ValueAxis axis;
    axis.step = NiceStep((high - low) / std::max(1, ticks - 1));
    if (whole) axis.step = std::max(axis.step, 1.0);
    axis.low = std::floor(low / axis.step) * axis.step;
    axis.high = std::ceil(high / axis.step) * axis.step;
    // Step 0.05 gives ceil(1.301) = 2 places; the 1e-9 keeps a step of 0.1 at 1 place when log10
    // lands a hair above 1.
    axis.decimals = axis.step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(axis.step) - 1e-9));
    return axis;
}

}  // namespace zn84::plot
