#pragma once
// Dialog units, the template's measure, and the one rule that widens them
// when a caption would be cut. Both dialogs place their controls with these:
// the Qt one by its own sums, the Win32 one beside Windows' MapDialogRect,
// which rounds the same way.
#include <string_view>

#include "res/dialog_template.h"

namespace zn84 {

// The pixel size behind dialog units: a horizontal unit is char_width / 4
// pixels, a vertical unit char_height / 8.
struct DialogBaseUnits {
    int char_width;   // average character width of the dialog font, pixels
    int char_height;  // character height (ascent + descent) of the dialog font, pixels
};

// Windows' MulDiv for the non-negative values of a layout: a * b / c
// rounded to the nearest integer.
constexpr int MulDivRounded(int a, int b, int c) { return (a * b + c / 2) / c; }

// The text Windows measures a dialog font's average character width on,
// and its rounding of that text's width / 52.
inline constexpr std::string_view kAverageWidthSample =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int AverageCharWidth(int sampleWidth) { return (sampleWidth / 26 + 1) / 2; }

// Horizontal and vertical dialog units (non-negative) to pixels. Corners are
// converted, not sizes, so controls that touch in the template still touch.
constexpr int DialogXToPixels(int x, int char_width) { return MulDivRounded(x, char_width, 4); }
constexpr int DialogYToPixels(int y, int char_height) { return MulDivRounded(y, char_height, 8); }

// Pixels a group box's title needs beside its text: its indent and a
// little air.
constexpr int GroupBoxTitleChrome(int char_width) { return 2 * char_width; }

// The caption-fit rule. The template was laid out for a Windows font. With
// the local font dialog units keep the proportions, and with the fonts tried
// so far every caption fits as it is. Should a font's letters run wider than
// its average suggests, or a toolkit draw larger indicators, the horizontal
// unit grows a pixel at a time until every caption fits its control: a
// somewhat wider dialog beats a clipped caption. Bounded at half as much
// again, so a broken font cannot blow the dialog up.
//
// Returns the horizontal unit to place the controls with, starting from
// `char_width`; `needed(control)` is a caption's width in pixels with what
// the toolkit draws beside it (indicator, frame, margins).
template <typename Needed>
int FittingCharWidth(const DialogTemplate& tpl, int char_width, Needed needed) {
    auto fits = [&](int cw) {
        for (const ControlTemplate& c : tpl.controls) {
            if (c.caption.empty()) continue;
            const int room = DialogXToPixels(c.x + c.width, cw) - DialogXToPixels(c.x, cw);
            if (needed(c) > room) return false;
        }
        return true;
    };
    const int limit = char_width * 3 / 2;
    while (char_width < limit && !fits(char_width)) ++char_width;
    return char_width;
}

}  // namespace zn84
