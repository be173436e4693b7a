#pragma once
// The monitor box (edit 1040) shows one "label TAB value unit" line per
// field. One tab stop lines the values up in a column; where it sits decides
// whether the longest values still fit. Both dialogs place it by this rule,
// each measuring text in its own toolkit.
#include <functional>
#include <string_view>

#include "monitor/monitor_record.h"

namespace zn84 {

// The box as its toolkit measures it, in pixels.
struct MonitorBoxMetrics {
    int charWidth;   // the box font's average character width (AverageCharWidth)
    double room;     // the width text may take inside the box
    double tabUnit;  // pixels per unit the toolkit takes a tab stop in
    // The width of Latin-1 text in the box's font.
    std::function<double(std::string_view latin1)> textWidth;
};

// The tab stop, in the toolkit's units (rounded so that the stop never
// comes nearer the labels or the box's edge than the rule allows).
//
// The template's rule is 20 dialog units per average character width, in
// pixels 5 x (average character width)^2: right for the font the template
// was drawn with, but it grows with the square of the width while the box
// grows only in proportion, so with a wider font the value column slides out
// of the box (" ml" of a 4294967295 fuel total was cut). The stop stays where
// the rule puts it when the widest line fits; otherwise it moves left just
// enough for the widest value, but never onto the longest label.
int MonitorTabStop(const MonitorBoxMetrics& box);

// A sample whose every line is as long as that field's value can get, every
// sensor shown: the most digits and a sign (-32768, -3276.8), the largest
// 32-bit count (4294967295) and the longest running time (1193046 : 28 :
// 15). Digits of a user-interface font all have one width, so the longest
// text is the widest.
MonitorRecord WidestMonitorRecord();

}  // namespace zn84
