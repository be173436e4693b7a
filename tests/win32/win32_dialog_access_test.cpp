// The Win32 dialog's controls as the core reaches them, on a real dialog
// built from the template (hidden, modeless), in the test's own process.
#include <windows.h>

#include "win32/win32_dialog_access.h"

#include <gtest/gtest.h>

#include <bitset>
#include <cstdio>
#include <string>
#include <vector>

#include "dialog/monitor_tab_stop.h"
#include "monitor/monitor_record.h"
#include "res/dialog_template.h"
#include "win32/caption_fit.h"
#include "win32/dialog_template_win32.h"
#include "win32/monitor_box_win32.h"

namespace zn84::win32 {
namespace {

INT_PTR CALLBACK QuietProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

class Win32DialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        tpl_ = BuildDialogTemplateEx(MainDialogTemplate());
        dialog_ = CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                                             reinterpret_cast<LPCDLGTEMPLATEW>(tpl_.data()),
                                             nullptr, QuietProc, 0);
        ASSERT_NE(dialog_, nullptr) << GetLastError();
        ShowWindow(dialog_, SW_HIDE);
        for (const ComboItems& list : MainDialogTemplate().combo_items) {
            for (std::string_view item : list.items) {
                const std::wstring text(item.begin(), item.end());
                SendDlgItemMessageW(dialog_, list.id, CB_ADDSTRING, 0,
                                    reinterpret_cast<LPARAM>(text.c_str()));
            }
        }
        access_.Attach(dialog_);
    }
    void TearDown() override {
        if (dialog_) DestroyWindow(dialog_);
    }

    std::vector<WORD> tpl_;
    HWND dialog_ = nullptr;
    Win32DialogAccess access_;
};

// One control of every kind that shows text the core writes or reads.
constexpr int kTextControls[] = {
    idc::kThrottleClosed,  // number edit
    idc::kMonitorText,     // multi-line display edit
    idc::kTotalTime,       // right-aligned display edit
    idc::kPort,            // drop-down combo's edit field
    idc::kIdentification,  // simple label
};

TEST_F(Win32DialogTest, EveryByteGoesThroughATextControlAndBack) {
    std::string bytes;
    for (int b = 1; b <= 0xFF; ++b) bytes.push_back(static_cast<char>(b));
    for (int id : kTextControls) {
        access_.SetControlBytes(id, bytes);
        EXPECT_EQ(access_.ControlBytes(id), bytes) << "control " << id;
        access_.SetControlBytes(id, "");
        EXPECT_EQ(access_.ControlBytes(id), "") << "control " << id;
    }
}

TEST_F(Win32DialogTest, TextEndsAtANulByteAndWideCharactersAreNeverSent) {
    // Window texts are NUL-terminated: what follows a 0x00 never arrives.
    access_.SetControlBytes(idc::kThrottleClosed, std::string("12\0"
                                                              "34",
                                                              5));
    EXPECT_EQ(access_.ControlBytes(idc::kThrottleClosed), "12");
    // Typed text beyond Latin-1 becomes SUB, not its low byte (U+0103 would
    // be ETX and end the frame).
    SetDlgItemTextW(dialog_, idc::kPort, L"COM\x0103\x20AC");
    EXPECT_EQ(access_.ControlBytes(idc::kPort), "COM\x1A\x1A");
}

TEST_F(Win32DialogTest, EnableCheckAndSelect) {
    for (int id : {idc::kOpen, idc::kThrottleClosed, idc::kPort, idc::kCurrent1}) {
        access_.EnableControl(id, false);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog_, id))) << id;
        access_.EnableControl(id, true);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog_, id))) << id;
    }

    for (int id : {idc::kCurrent1, idc::kFuelLevel2, idc::kSbus}) {
        EXPECT_FALSE(access_.IsControlChecked(id)) << id;
        access_.SetControlChecked(id, true);
        EXPECT_TRUE(access_.IsControlChecked(id)) << id;
        access_.SetControlChecked(id, false);
        EXPECT_FALSE(access_.IsControlChecked(id)) << id;
    }

    // A drop-down list reads as its chosen item, or nothing.
    EXPECT_EQ(access_.ControlBytes(idc::kThrottleChannel), "");
    access_.SelectItem(idc::kThrottleChannel, 23);
    EXPECT_EQ(access_.ControlBytes(idc::kThrottleChannel), "24");
    for (int outside : {-1, 24, 1000}) {
        access_.SelectItem(idc::kThrottleChannel, 5);
        access_.SelectItem(idc::kThrottleChannel, outside);
        EXPECT_EQ(access_.ControlBytes(idc::kThrottleChannel), "") << outside;
    }
    access_.SelectItem(idc::kPort, 2);
    EXPECT_EQ(access_.ControlBytes(idc::kPort), "COM3");

    EXPECT_TRUE(access_.HasControl(idc::kBuzzOff));
    EXPECT_FALSE(access_.HasControl(1034));  // a command no control carries
}

TEST_F(Win32DialogTest, TabVisitsTheTemplatesTabOrderAndRadioButtonsAreOneGroup) {
    const DialogTemplate& tpl = MainDialogTemplate();
    HWND at = GetDlgItem(dialog_, tpl.tab_order.front());
    for (int id : tpl.tab_order) {
        ASSERT_NE(at, nullptr);
        EXPECT_EQ(GetDlgCtrlID(at), id);
        at = GetNextDlgTabItem(dialog_, at, FALSE);
    }
    EXPECT_EQ(GetDlgCtrlID(at), tpl.tab_order.front()) << "Tab wraps round to the port box";

    // Automatic radio buttons clear the others of their group when clicked.
    SendDlgItemMessageW(dialog_, idc::kPwm, BM_CLICK, 0, 0);
    SendDlgItemMessageW(dialog_, idc::kRs485, BM_CLICK, 0, 0);
    EXPECT_FALSE(access_.IsControlChecked(idc::kPwm));
    EXPECT_TRUE(access_.IsControlChecked(idc::kRs485));
    // ...and only radio buttons: a check box in the same run is left alone.
    access_.SetControlChecked(idc::kCurrent1, true);
    SendDlgItemMessageW(dialog_, idc::kSbus, BM_CLICK, 0, 0);
    EXPECT_TRUE(access_.IsControlChecked(idc::kCurrent1));
}

TEST_F(Win32DialogTest, NumberEditRefusesTypedLetters) {
    HWND edit = GetDlgItem(dialog_, idc::kIdlingSpeed);
    SetFocus(edit);
    for (wchar_t c : std::wstring(L"1a2-")) SendMessageW(edit, WM_CHAR, c, 0);
    EXPECT_EQ(access_.ControlBytes(idc::kIdlingSpeed), "12");
}

// Every caption fits its control once the dialog has been fitted: measured
// here with the dialog's font, independently of the fitting's own sums.
TEST_F(Win32DialogTest, EveryCaptionFitsItsControl) {
    const DialogTemplate& tpl = MainDialogTemplate();
    const int char_width = FitCaptions(dialog_, tpl);
    HDC dc = GetDC(dialog_);
    HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(dialog_, WM_GETFONT, 0, 0)));
    const std::vector<std::size_t> order = CreationOrder(tpl);
    HWND child = GetWindow(dialog_, GW_CHILD);
    for (std::size_t index : order) {
        ASSERT_NE(child, nullptr);
        const ControlTemplate& c = tpl.controls[index];
        if (c.id != kNoControlId) {
            EXPECT_EQ(GetDlgCtrlID(child), c.id);
        }
        if (!c.caption.empty()) {
            const std::wstring text(c.caption.begin(), c.caption.end());
            SIZE size{};
            GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
            RECT r{};
            GetWindowRect(child, &r);
            EXPECT_LE(size.cx, r.right - r.left) << std::string(c.caption);
        }
        child = GetWindow(child, GW_HWNDNEXT);
    }
    SelectObject(dc, old);
    ReleaseDC(dialog_, dc);
    RECT unit{0, 0, 4, 8};
    MapDialogRect(dialog_, &unit);
    EXPECT_GE(char_width, unit.right);
    std::printf("dialog base units %ld x %ld, captions fitted at %d\n", unit.right, unit.bottom,
                char_width);
}

// The widest sample, every sensor shown: each line whole inside the box's
// text room, the values in one column clear of the labels. Measured through
// the edit control itself, so its own conversion of the tab stop counts.
TEST_F(Win32DialogTest, WidestSampleFitsTheMonitorBox) {
    FitCaptions(dialog_, MainDialogTemplate());
    HWND box = GetDlgItem(dialog_, idc::kMonitorText);
    FitMonitorTabStop(box);
    std::bitset<kSensorCount> everySensor;
    everySensor.set();
    access_.SetControlBytes(idc::kMonitorText,
                            RenderMonitorRecord(WidestMonitorRecord(), everySensor, 0).monitorText);

    RECT room{};
    SendMessageW(box, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&room));
    HDC dc = GetDC(box);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(box, WM_GETFONT, 0, 0)));
    auto x = [box](LRESULT index) {
        return static_cast<short>(LOWORD(SendMessageW(box, EM_POSFROMCHAR, index, 0)));
    };
    const auto lines = SendMessageW(box, EM_GETLINECOUNT, 0, 0);
    int valueX = -1;
    int tabbed = 0;
    for (LRESULT line = 0; line < lines; ++line) {
        const LRESULT start = SendMessageW(box, EM_LINEINDEX, line, 0);
        const LRESULT length = SendMessageW(box, EM_LINELENGTH, start, 0);
        if (length == 0) continue;
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        *reinterpret_cast<WORD*>(text.data()) = static_cast<WORD>(text.size());
        SendMessageW(box, EM_GETLINE, line, reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<std::size_t>(length));
        SIZE last{};
        GetTextExtentPoint32W(dc, &text.back(), 1, &last);
        const int right = x(start + length - 1) + last.cx;
        EXPECT_LE(right, room.right) << "line " << line << " is cut";
        const std::size_t tab = text.find(L'\t');
        if (tab == std::wstring::npos) continue;
        ++tabbed;
        SIZE label{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(tab), &label);
        const int at = x(start + static_cast<LRESULT>(tab) + 1);
        EXPECT_GT(at, room.left + label.cx) << "line " << line << ": the value is on its label";
        if (valueX < 0) valueX = at;
        EXPECT_EQ(at, valueX) << "line " << line;
        if (line == 11) {
            std::printf("widest value line ends at %d of %ld, values at %d\n", right, room.right,
                        at);
        }
    }
    SelectObject(dc, old);
    ReleaseDC(box, dc);
    EXPECT_EQ(tabbed, 13 + 8);
}

}  // namespace
}  // namespace zn84::win32
