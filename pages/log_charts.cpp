/*
 * Draws monitor logs as chart pages. LogGroupCharts turns a LogSeries into one SvgChart for each
 * group of visible columns, and every chart shares one time frame, gap list and tick set.
 * GroupChartMarkup puts a legend above a chart's SVG. LogChartPage wraps the period, file and
 * status lines and one section per chart in an HtmlPage.
 */
#include "pages/log_charts.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "pages/html_page.h"
#include "pages/html_text.h"
#include "plot/core/chart_scale.h"
#include "plot/core/decimate.h"
#include "plot/core/run_summary.h"
#include "plot/core/time_axis.h"

namespace zn84::pages {

namespace {

// The lines drawn over the first one are dashed in turn, so that lines
// that coincide stay apart.
constexpr const char* kDashes[] = {"", "8 4", "2 3", "8 3 2 3", "8 3 2 3 2 3"};

}  // namespace

std::string LineColour(std::size_t column) {
    // zn84-plot's colours, by column, so a value has the same colour in both.
    static constexpr const char* kColours[] = {"#1f77b4", "#d62728", "#2ca02c", "#ff7f0e",
                                               "#9467bd", "#8c564b", "#e377c2", "#17becf",
                                               "#7f7f7f", "#bcbd22"};
    // The index wraps after ten colours, so column 10 has the same colour as column 0.
    return kColours[column % std::size(kColours)];
}

std::vector<GroupChart> LogGroupCharts(const plot::LogSeries& series,
                                       const LogChartOptions& options) {
    std::vector<GroupChart> charts;
    if (series.rows == 0) return charts;
    // Times become seconds from the first row: rows at 5000 ms and 7500 ms map to 0 s and 2.5 s.
    const double originMs = series.timeMs.front();
    std::vector<double> seconds(series.rows);
    for (std::size_t r = 0; r < series.rows; ++r) seconds[r] = (series.timeMs[r] - originMs) / 1000;
    // The axis is at least one second long, so a log of one row, or of rows that all share one
    // time, still has a span to draw over.
    const double end = std::max(seconds.back(), 1.0);

    // The std::map keeps its keys sorted, so charts come out in ascending group index. Columns
    // within a group keep their column order, and that order decides line widths and dashes.
    std::map<std::size_t, std::vector<std::size_t>> groups;
    for (std::size_t c = 0; c < series.columns.size(); ++c) {
        if (!options.hidden.count(series.columns[c].Title()))
            groups[plot::GroupIndexOf(series.columns[c])].push_back(c);
    }
    if (groups.empty()) return charts;

    SvgChart frame;
    frame.width = options.width;
    frame.height = options.height;
    frame.x0 = 0;
    frame.x1 = end;
    const int columns = PlotColumns(frame);
    // Gaps narrower than two pixels could not be seen anyway (as zn84-plot).
    const double pixel = end / columns;
    std::vector<std::size_t> gaps;
    for (std::size_t g : plot::FindGaps(seconds)) {
        const double step = seconds[g + 1] - seconds[g];
        if (step < 0 || step > 2 * pixel) gaps.push_back(g);
    }
    for (const plot::TimeTick& tick :
         plot::TimeTicks(0, end, originMs, series.clockIsWallTime, std::max(2, columns / 110))) {
        frame.xTicks.push_back({tick.seconds, tick.label});
    }

    for (const auto& [group, members] : groups) {
        GroupChart chart;
        chart.group = std::string(plot::GroupName(group));
        chart.svg = frame;
        chart.svg.label = chart.group;
        // Low and high start at the infinities, so the first point that is not a break sets both
        // of them.
        double low = INFINITY, high = -INFINITY;
        bool whole = true;
        for (std::size_t k = 0; k < members.size(); ++k) {
            const plot::LogColumn& c = series.columns[members[k]];
            const double scale = plot::DrawnScale(c);
            // Whole stays true only while every column in the group holds whole numbers and is
            // drawn unscaled. It goes to RoundValueAxis together with the range.
            whole = whole && plot::IsWholeNumber(c) && scale == 1.0;
            std::vector<plot::BlockSummary> blocks;
            // The block summaries of the raw values are passed to Decimate along with the gaps and
            // the scale.
            plot::SummariseBlocks(c.values, blocks);
            SvgLine line;
            line.points =
                plot::Decimate(seconds, c.values, 0.0, end, columns, scale, gaps, &blocks);
            for (const plot::Point& p : line.points) {
                // Break points mark the open spans where nothing was measured, so they are left
                // out of the value range.
                if (!plot::IsBreak(p)) {
                    low = std::min(low, p.y);
                    high = std::max(high, p.y);
                }
            }
            line.colour = LineColour(members[k]);
            // The first line of a chart wider than those drawn over it.
            line.width = k == 0 ? (members.size() > 1 ? 3.5 : 2.0) : 1.5;
            // The sixth line of a group comes back to solid, the seventh to "8 4", and so on.
            line.dash = kDashes[k % std::size(kDashes)];
            chart.titles.push_back(plot::DrawnTitle(c));
            chart.svg.lines.push_back(std::move(line));
        }
        const plot::ValueAxis axis = plot::RoundValueAxis(low, high, 5, whole);
        SetValueAxis(chart.svg, axis);
        charts.push_back(std::move(chart));
    }
    return charts;
}

std::string GroupChartMarkup(const GroupChart& chart) {
    std::string out = "<ul class=\"legend\">\n";
    // The loop stops at the shorter of the two lists, so a title without a line, or a line without
    // a title, gets no legend entry.
    for (std::size_t k = 0; k < chart.titles.size() && k < chart.svg.lines.size(); ++k) {
        const SvgLine& line = chart.svg.lines[k];
        out += "<li><svg viewBox=\"0 0 28 10\" aria-hidden=\"true\"><path class=\"line\" stroke=\"";
        out += HtmlText(line.colour) + "\" stroke-width=\"" + NumberText(line.width, 1) + "\"";
        if (!line.dash.empty()) out += " stroke-dasharray=\"" + HtmlText(line.dash) + "\"";
        out += " d=\"M1 5L27 5\"/></svg>" + HtmlText(chart.titles[k]) + "</li>\n";
    }
    out += "</ul>\n";
    std::string svg = SvgChartText(chart.svg);
    // The class lets the frame style's svg.chart rule size the chart to the full page width.
    svg.insert(4, " class=\"chart\"");  // after "<svg"
    out += svg;
    return out;
}

std::string LogChartPage(const plot::LogSeries& series, const LogChartOptions& options) {
    HtmlPage page(options.title);
    // The header lines come before any section, so they stay on the first printed sheet.
    page.Add("<p class=\"meta\">" + HtmlText(plot::RunPeriodText(series)) + ", " +
             std::to_string(series.rows) + " rows</p>\n");
    page.Add("<p class=\"meta\">" + HtmlText(plot::FileNamesText(series.files, 12)) + "</p>\n");
    // What the reader skipped or noticed is never left out in silence.
    if (series.skippedRows != 0 || !series.notes.empty())
        page.Add("<p class=\"meta\">" + HtmlText(plot::StatusText(series)) + "</p>\n");
    // A log with no rows, or one whose every column is hidden, gets its header lines and no
    // sections.
    for (const GroupChart& chart : LogGroupCharts(series, options)) {
        page.BeginSection(chart.group);
        page.Add(GroupChartMarkup(chart));
        page.EndSection();
    }
    return page.Text();
}

}  // namespace zn84::pages
