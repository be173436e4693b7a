#pragma once
// The monitor logs (the dialog's data log, zn84ctl's CSV) as charts on a
// page: one chart per group of the monitor field table, over a time axis
// with round labels, each line reduced to the lowest and highest value of
// each pixel column (every spike stays) and left open where nothing was
// measured -- what zn84-plot draws, without Qt.
#include <set>
#include <string>
#include <vector>

#include "pages/svg_chart.h"
#include "plot/core/log_reader.h"

namespace zn84::pages {

struct LogChartOptions {
    std::string title = "Monitor log";  // the page's heading
    // Titles of the columns left out: by default the lifetime totals, whose
    // numbers would flatten every other line of their chart.
    std::set<std::string> hidden = plot::DefaultHiddenTitles();
    int width = 1000;  // each chart's SVG size in user units
    int height = 280;
};

struct GroupChart {
    std::string group;                // "Temperatures"
    std::vector<std::string> titles;  // each line's title in its drawn unit, in line order
    SvgChart svg;
};

// The colour of the line of column `column`, as zn84-plot draws it.
std::string LineColour(std::size_t column);

// The charts of `series`, top to bottom in the field table's group order.
std::vector<GroupChart> LogGroupCharts(const plot::LogSeries& series,
                                       const LogChartOptions& options);

// A chart with its heading and legend, as a page section's markup.
std::string GroupChartMarkup(const GroupChart& chart);

// The whole page: the run's period, rows and files, what the reader
// skipped, then one section per chart.
std::string LogChartPage(const plot::LogSeries& series, const LogChartOptions& options);

}  // namespace zn84::pages
