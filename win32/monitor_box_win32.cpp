#include "win32/monitor_box_win32.h"

#include <string>

#include "dialog/monitor_tab_stop.h"
#include "res/dialog_units.h"
#include "win32/wide_text.h"

namespace zn84::win32 {

void FitMonitorTabStop(HWND box) {
    if (box == nullptr) return;
    HDC dc = GetDC(box);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(box, WM_GETFONT, 0, 0)));
    auto width = [dc](const std::wstring& text) {
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        return static_cast<double>(size.cx);
    };
    // The edit control turns its tab stops into pixels with the font's
    // average character width as a dialog measures it: a quarter per unit.
    const std::wstring sample(kAverageWidthSample.begin(), kAverageWidthSample.end());
    MonitorBoxMetrics measured;
    measured.charWidth = AverageCharWidth(static_cast<int>(width(sample)));
    measured.tabUnit = measured.charWidth / 4.0;
    // The formatting rectangle is the text's room; a pixel is kept for the
    // caret at the end of a line, as in the Qt dialog.
    RECT text{};
    SendMessageW(box, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&text));
    measured.room = text.right - text.left - 1;
    measured.textWidth = [&width](std::string_view latin1) { return width(BytesToText(latin1)); };
    int stop = MonitorTabStop(measured);
    SelectObject(dc, old);
    ReleaseDC(box, dc);
    SendMessageW(box, EM_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));
}

}  // namespace zn84::win32
