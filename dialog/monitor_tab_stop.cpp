/*
 * Places the monitor box's tab stop by rendering a sample of the widest possible values and
 * measuring its longest label and longest value with the toolkit's textWidth. It then clamps the
 * template's rule between where the labels end and where the values would leave the box.
 */
#include "dialog/monitor_tab_stop.h"

#include <algorithm>
#include <bitset>
#include <cmath>

namespace zn84 {

MonitorRecord WidestMonitorRecord() {
    MonitorRecord record;
    for (std::size_t i = 0; i < kMonitorFieldCount; ++i) {
        record.values[i] = kMonitorFields[i].digits == 4 ? 0x8000u : 0xFFFFFFFFu;
    }
    record.complete = true;
    return record;
}

int MonitorTabStop(const MonitorBoxMetrics& box) {
    const double w = box.charWidth;
    const double rule = 5.0 * w * w;

    std::bitset<kSensorCount> everySensor;
    everySensor.set();
    const MonitorView view = RenderMonitorRecord(WidestMonitorRecord(), everySensor, 0);
    double label = 0;
    double value = 0;
    std::string_view text = view.monitorText;
    while (!text.empty()) {
        // A line with no CR LF runs to the end of the text, and removing end + 2, capped at the
        // size, then empties the text.
        const std::size_t end = std::min(text.find("\r\n"), text.size());
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 2, text.size()));
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) continue;
        label = std::max(label, box.textWidth(line.substr(0, tab)));
        value = std::max(value, box.textWidth(line.substr(tab + 1)));
    }

    const double gap = box.textWidth(" ");
    // With a character width of 8, the rule is 320 px. At tabUnit 2, room 400, a widest value of
    // 120, a label of 90 and a gap of 4, the stop is max(min(160, 140), 47) = 140.
    const double latest = std::floor((box.room - value) / box.tabUnit);
    const double earliest = std::ceil((label + gap) / box.tabUnit);
    return static_cast<int>(std::max(std::min(std::round(rule / box.tabUnit), latest), earliest));
}

}  // namespace zn84
