#pragma once
// The monitor box's tab stop (dialog/monitor_tab_stop.h) measured with the
// box's own font, in the dialog template units EM_SETTABSTOPS takes.
#include <windows.h>

namespace zn84::win32 {

// Sets the tab stop of `box`, the multi-line edit 1040, for its font and
// size.
void FitMonitorTabStop(HWND box);

}  // namespace zn84::win32
