#pragma once
// The monitor box's tab stop (dialog/monitor_tab_stop.h) measured with Qt.
class QPlainTextEdit;

namespace zn84 {

// Sets the box's tab stop for its current font and width.
void FitMonitorTabStop(QPlainTextEdit& box);

}  // namespace zn84
