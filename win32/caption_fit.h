#pragma once
// Captions that would be cut in the dialog's font: the template was laid out
// for another font, so when any caption does not fit its control, the
// horizontal dialog unit grows a pixel at a time until every caption fits
// (at most half as much again), and the controls and the dialog are moved to
// the wider unit. A somewhat wider dialog beats a clipped caption. The same
// rule as the Qt build's.
#include <windows.h>

#include "res/dialog_template.h"

namespace zn84::win32 {

// The horizontal unit (average character width in pixels) every caption of
// `tpl` fits with, starting from `char_width`; `needed` gives a control's
// caption width in pixels including its indicator and margins.
template <typename Needed>
int FittingCharWidth(const DialogTemplate& tpl, int char_width, Needed needed) {
    auto fits = [&](int cw) {
        for (const ControlTemplate& c : tpl.controls) {
            if (c.caption.empty()) continue;
            const int room = MulDiv(c.x + c.width, cw, 4) - MulDiv(c.x, cw, 4);
            if (needed(c) > room) return false;
        }
        return true;
    };
    const int limit = char_width * 3 / 2;
    while (char_width < limit && !fits(char_width)) ++char_width;
    return char_width;
}

// Applies the rule to `dialog`, created from `tpl` in CreationOrder(tpl).
// Returns the horizontal unit used.
int FitCaptions(HWND dialog, const DialogTemplate& tpl);

}  // namespace zn84::win32
