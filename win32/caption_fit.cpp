/*
 * Widens the dialog's horizontal unit when a caption would not fit, then re-lays the dialog out to
 * match. FitCaptions reads the current unit through MapDialogRect and measures each caption in the
 * dialog's font, adding the chrome from CaptionChrome. FittingCharWidth then picks the unit. When
 * the unit changes, the children are walked in CreationOrder, so the dialog must have been built
 * by BuildDialogTemplateEx from the same template, with no children added or reordered.
 */
#include "win32/caption_fit.h"

#include <vector>

#include "res/dialog_units.h"
#include "win32/dialog_template_win32.h"
#include "win32/wide_text.h"

namespace zn84::win32 {
namespace {

// Pixels a caption needs beside its text.
int CaptionChrome(ControlKind kind, int char_width) {
    switch (kind) {
        case ControlKind::kPushButton:
            // The text sits inside the edges on both sides, plus one character of margin: edges of
            // 2 pixels and a character width of 7 give 2*2+7 = 11.
            return 2 * GetSystemMetrics(SM_CXEDGE) + char_width;
        case ControlKind::kCheckBox:
        case ControlKind::kRadioButton:
            return GetSystemMetrics(SM_CXMENUCHECK) + char_width / 2;
        case ControlKind::kGroupBox:
            return GroupBoxTitleChrome(char_width);
        default:
            return 0;
    }
}

}  // namespace

int FitCaptions(HWND dialog, const DialogTemplate& tpl) {
    // Four horizontal dialog units make one average character, so unit.right comes back as that
    // width in pixels, for example 7.
    RECT unit{0, 0, 4, 8};
    MapDialogRect(dialog, &unit);
    const int char_width = unit.right;

    HDC dc = GetDC(dialog);
    HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
    const int fitting = FittingCharWidth(tpl, char_width, [&](const ControlTemplate& c) {
        const std::wstring text = Widen(c.caption);
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        return size.cx + CaptionChrome(c.kind, char_width);
    });
    SelectObject(dc, old);
    ReleaseDC(dialog, dc);
    // If the unit is unchanged, the layout Windows built from the template stands and nothing
    // moves.
    if (fitting == char_width) return char_width;

    // Children come in creation order; only the horizontal unit changes.
    const std::vector<std::size_t> order = CreationOrder(tpl);
    HWND child = GetWindow(dialog, GW_CHILD);
    for (std::size_t index : order) {
        if (child == nullptr) break;
        const ControlTemplate& c = tpl.controls[index];
        // Top and height keep Windows' own mapping. Left and right both come from absolute
        // template coordinates, so controls that share an edge still meet after rounding.
        RECT r{c.x, c.y, c.x + c.width, c.y + c.height};
        MapDialogRect(dialog, &r);
        const int left = DialogXToPixels(c.x, fitting);
        const int right = DialogXToPixels(c.x + c.width, fitting);
        SetWindowPos(child, nullptr, left, r.top, right - left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        child = GetWindow(child, GW_HWNDNEXT);
    }
    // The client width uses the new unit and the height uses Windows' mapping. AdjustWindowRectEx
    // adds the caption bar and borders, with FALSE because the template has no menu.
    RECT frame{0, 0, DialogXToPixels(tpl.width, fitting), 0};
    RECT height{0, 0, 0, tpl.height};
    MapDialogRect(dialog, &height);
    frame.bottom = height.bottom;
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE)));
    SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return fitting;
}

}  // namespace zn84::win32
