#pragma once
// The caption-fit rule (res/dialog_units.h) on the Win32 dialog: each
// caption measured in the dialog's font with the indicator and margins
// Windows draws beside it, and, when the rule widens the horizontal unit,
// the controls and the dialog moved to the wider unit.
#include <windows.h>

#include "res/dialog_template.h"

namespace zn84::win32 {

// Applies the rule to `dialog`, created from `tpl` in CreationOrder(tpl).
// Returns the horizontal unit used.
int FitCaptions(HWND dialog, const DialogTemplate& tpl);

}  // namespace zn84::win32
