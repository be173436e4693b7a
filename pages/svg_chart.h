#pragma once
// One chart as inline SVG: lines over a time axis and a value axis, with
// bands (limits) behind them. The chart knows nothing of logs: it draws
// points already decimated (plot/core/decimate) in the data's own units.
#include <string>
#include <vector>

#include "plot/core/chart_scale.h"
#include "plot/core/decimate.h"

namespace zn84::pages {

struct SvgTick {
    double value;
    std::string label;  // UTF-8; escaped when written
};

struct SvgLine {
    std::vector<plot::Point> points;  // a break point (NaN) leaves the line open
    std::string colour;               // "#1f77b4"
    double width = 1.5;
    std::string dash;  // SVG stroke-dasharray, empty for a solid line
};

// A stretch of values drawn as a shaded band across the chart.
struct SvgBand {
    double low;
    double high;
    std::string colour;
};

struct SvgChart {
    std::string label;  // the SVG's accessible name (escaped)
    int width = 1000;   // user units; the page scales the SVG to its column
    int height = 280;
    double x0 = 0, x1 = 1;  // the time axis's ends
    double y0 = 0, y1 = 1;  // the value axis's ends
    std::vector<SvgTick> xTicks, yTicks;
    std::vector<SvgBand> bands;
    std::vector<SvgLine> lines;
};

// Where the data go inside the SVG, in user units: what a test that looks
// at the drawn pixels needs to find a value.
struct PlotArea {
    double left, top, width, height;
};
PlotArea PlotAreaOf(const SvgChart& chart);

// The horizontal pixels the plot area has: the columns decimation reduces to.
int PlotColumns(const SvgChart& chart);

std::string SvgChartText(const SvgChart& chart);

// Sets the chart's value axis to `axis` (plot/core/chart_scale's round
// steps): its ends and a labelled tick at every step.
void SetValueAxis(SvgChart& chart, const plot::ValueAxis& axis);

}  // namespace zn84::pages
