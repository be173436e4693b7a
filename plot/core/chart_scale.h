#pragma once
// How a column is drawn wherever it is drawn (zn84-plot's window and PNG,
// zn84ctl's chart page): millivolts beside volts in volts, an h:m:s counter
// in hours; and the round steps of a value axis.
#include <string>

#include "plot/core/log_reader.h"

namespace zn84::plot {

// What the column's values are multiplied by when drawn.
double DrawnScale(const LogColumn& column);

// The column's title in the unit it is drawn in ("5V voltage (V)").
std::string DrawnTitle(const LogColumn& column);

// 1, 2 or 5 times a power of ten, at least `raw` (1 for nothing above 0).
double NiceStep(double raw);

// A value axis over [low, high] widened to whole steps of about `ticks`
// labels; a whole-number column never gets a fractional step.
struct ValueAxis {
    double low = 0;
    double high = 1;
    double step = 1;
    int decimals = 0;  // places the labels need
};
ValueAxis RoundValueAxis(double low, double high, int ticks, bool whole);

}  // namespace zn84::plot
