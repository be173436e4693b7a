#include "pages/svg_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "pages/html_text.h"

namespace zn84::pages {

namespace {

// Room for the value labels on the left and the time labels below.
constexpr double kLeft = 64;
constexpr double kRight = 12;
// Half the widest time label ("12-31 23:59" at the axis's font size).
constexpr double kEndLabelRoom = 36;
constexpr double kTop = 8;
constexpr double kBottom = 26;

// Coordinates to a tenth of a unit: finer than any screen or printer
// shows at the page's scale, and a third of the bytes of full precision.
void AppendCoordinate(std::string& out, double v) {
    char text[32];
    const long long tenths = std::llround(v * 10);
    const long long whole = tenths / 10;
    const long long part = tenths % 10;
    int n;
    if (part == 0) {
        n = std::snprintf(text, sizeof text, "%lld", whole);
    } else {
        n = std::snprintf(text, sizeof text, "%s%lld.%lld", tenths < 0 && whole == 0 ? "-" : "",
                          whole, part < 0 ? -part : part);
    }
    out.append(text, static_cast<std::size_t>(n));
}

}  // namespace

PlotArea PlotAreaOf(const SvgChart& chart) {
    return {kLeft, kTop, std::max(10.0, chart.width - kLeft - kRight),
            std::max(10.0, chart.height - kTop - kBottom)};
}

int PlotColumns(const SvgChart& chart) { return static_cast<int>(PlotAreaOf(chart).width); }

std::string SvgChartText(const SvgChart& chart) {
    const PlotArea a = PlotAreaOf(chart);
    const double xSpan = chart.x1 > chart.x0 ? chart.x1 - chart.x0 : 1;
    const double ySpan = chart.y1 > chart.y0 ? chart.y1 - chart.y0 : 1;
    // Beyond the plot area a point is only drawn as far as its edge region,
    // so no coordinate grows without bound (a value far off the axis).
    const auto px = [&](double x) {
        return std::clamp(a.left + (x - chart.x0) / xSpan * a.width, a.left - a.width,
                          a.left + 2 * a.width);
    };
    const auto py = [&](double y) {
        return std::clamp(a.top + (chart.y1 - y) / ySpan * a.height, a.top - a.height,
                          a.top + 2 * a.height);
    };
    std::string out;
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 ";
    out += std::to_string(chart.width) + " " + std::to_string(chart.height);
    out += "\" role=\"img\" aria-label=\"" + HtmlText(chart.label) + "\">\n";
    // The frame of the plot area.
    out += "<rect class=\"area\" x=\"";
    AppendCoordinate(out, a.left);
    out += "\" y=\"";
    AppendCoordinate(out, a.top);
    out += "\" width=\"";
    AppendCoordinate(out, a.width);
    out += "\" height=\"";
    AppendCoordinate(out, a.height);
    out += "\"/>\n";
    for (const SvgBand& band : chart.bands) {
        const double top = py(std::max(band.low, band.high));
        const double bottom = py(std::min(band.low, band.high));
        out += "<rect class=\"band\" fill=\"" + HtmlText(band.colour) + "\" x=\"";
        AppendCoordinate(out, a.left);
        out += "\" y=\"";
        AppendCoordinate(out, std::max(top, a.top));
        out += "\" width=\"";
        AppendCoordinate(out, a.width);
        out += "\" height=\"";
        AppendCoordinate(out,
                         std::max(0.0, std::min(bottom, a.top + a.height) - std::max(top, a.top)));
        out += "\"/>\n";
    }
    for (const SvgTick& tick : chart.yTicks) {
        const double y = py(tick.value);
        out += "<line class=\"grid\" x1=\"";
        AppendCoordinate(out, a.left);
        out += "\" x2=\"";
        AppendCoordinate(out, a.left + a.width);
        out += "\" y1=\"";
        AppendCoordinate(out, y);
        out += "\" y2=\"";
        AppendCoordinate(out, y);
        out += "\"/><text class=\"y\" x=\"";
        AppendCoordinate(out, a.left - 6);
        out += "\" y=\"";
        AppendCoordinate(out, y + 4);
        out += "\">" + HtmlText(tick.label) + "</text>\n";
    }
    for (const SvgTick& tick : chart.xTicks) {
        const double x = px(tick.value);
        out += "<line class=\"grid\" x1=\"";
        AppendCoordinate(out, x);
        out += "\" x2=\"";
        AppendCoordinate(out, x);
        out += "\" y1=\"";
        AppendCoordinate(out, a.top);
        out += "\" y2=\"";
        AppendCoordinate(out, a.top + a.height + 4);
        // A label centred on a tick at the axis's very end would run off the
        // chart; there it ends at its tick instead.
        const bool atEnd = x > a.left + a.width - kEndLabelRoom;
        out += atEnd ? "\"/><text class=\"x end\" x=\"" : "\"/><text class=\"x\" x=\"";
        AppendCoordinate(out, x);
        out += "\" y=\"";
        AppendCoordinate(out, a.top + a.height + 17);
        out += "\">" + HtmlText(tick.label) + "</text>\n";
    }
    // The lines stay inside the plot area: a nested viewport clips them
    // without an id that two charts on one page could share. It reaches a
    // line's width beyond the frame, so a line along the axis's end (a
    // value at the bottom of its range) is drawn whole, not halved.
    const double reach = 4;
    const std::string viewport[] = {"x", "y", "width", "height"};
    const double box[] = {a.left, a.top - reach, a.width, a.height + 2 * reach};
    out += "<svg";
    for (int i = 0; i < 4; ++i) {
        out += " " + viewport[i] + "=\"";
        AppendCoordinate(out, box[i]);
        out += "\"";
    }
    out += " viewBox=\"";
    for (int i = 0; i < 4; ++i) {
        if (i) out += ' ';
        AppendCoordinate(out, box[i]);
    }
    out += "\">\n";
    for (const SvgLine& line : chart.lines) {
        out += "<path class=\"line\" stroke=\"" + HtmlText(line.colour) + "\" stroke-width=\"";
        AppendCoordinate(out, line.width);
        out += "\"";
        if (!line.dash.empty()) out += " stroke-dasharray=\"" + HtmlText(line.dash) + "\"";
        out += " d=\"";
        bool open = false;
        for (const plot::Point& p : line.points) {
            if (plot::IsBreak(p) || !std::isfinite(p.y)) {
                open = false;
                continue;
            }
            out += open ? 'L' : 'M';
            AppendCoordinate(out, px(p.x));
            out += ' ';
            AppendCoordinate(out, py(p.y));
            open = true;
        }
        out += "\"/>\n";
    }
    out += "</svg>\n</svg>\n";
    return out;
}

void SetValueAxis(SvgChart& chart, const plot::ValueAxis& axis) {
    chart.y0 = axis.low;
    chart.y1 = axis.high;
    chart.yTicks.clear();
    // At most 100 ticks, whatever a degenerate step would make of it.
    const auto steps = static_cast<long long>(std::llround((axis.high - axis.low) / axis.step));
    for (long long i = 0; i <= steps && i <= 100; ++i) {
        const double v = axis.low + static_cast<double>(i) * axis.step;
        chart.yTicks.push_back({v, NumberText(v, axis.decimals)});
    }
}

}  // namespace zn84::pages
