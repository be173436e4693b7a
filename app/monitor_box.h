#pragma once
// The monitor box (edit 1040) shows one "label TAB value unit" line per
// field. One tab stop lines the values up in a column; where it sits decides
// whether the longest values still fit.
class QPlainTextEdit;

namespace zn84 {

// Sets the box's tab stop for its current font and width.
//
// The template's rule is 20 dialog units per average character width, in
// pixels 5 x (average character width)^2: right for the font the template
// was drawn with, but it grows with the square of the width while the box
// grows only in proportion, so with a wider font the value column slides out
// of the box (" ml" of a 4294967295 fuel total was cut). The stop stays where
// the rule puts it when the widest line fits; otherwise it moves left just
// enough for the widest value, but never onto the longest label.
void FitMonitorTabStop(QPlainTextEdit& box);

}  // namespace zn84
