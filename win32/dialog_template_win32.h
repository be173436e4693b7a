#pragma once
// The dialog template as Windows takes it: a DLGTEMPLATEEX built in memory
// from the template table, so Windows itself lays out the controls in dialog
// units of the dialog font, draws them and moves the focus through them.
#include <windows.h>

#include <cstddef>
#include <vector>

#include "res/dialog_template.h"

namespace zn84::win32 {

// The dialog's own styles: a visible modal pop-up with a caption bar but no
// system menu (so no close, minimise or maximise box), DS_SHELLFONT, and
// created even if a control cannot be.
inline constexpr DWORD kDialogStyle = 0x94C000D8;
inline constexpr DWORD kDialogExStyle = 0x00044000;  // own taskbar button, left scroll bar

struct ControlClass {
    WORD atom;  // the predefined class: 0x80 button, 0x81 edit, 0x82 static, 0x85 combo box
    DWORD style;
    DWORD ex_style;
};

ControlClass ClassOf(const ControlTemplate& c);

// Indices into tpl.controls in the order the controls are created, which on
// Windows is the order Tab visits them: the group boxes first (frames behind
// the controls they frame), then every tab stop in the template's tab order,
// then the rest (labels, radio buttons) in the table's order, so the four
// radio buttons stay one run that the next label's WS_GROUP closes, and
// overlapping labels are stacked as the table has them.
std::vector<std::size_t> CreationOrder(const DialogTemplate& tpl);

// The whole DLGTEMPLATEEX, DWORD-aligned (vector storage is), ready for
// DialogBoxIndirectParamW. Combo-box items are not part of a template; the
// dialog adds them when it starts.
std::vector<WORD> BuildDialogTemplateEx(const DialogTemplate& tpl);

}  // namespace zn84::win32
