#include "win32/win32_dialog_view.h"

// commctrl.h needs windows.h, which the header brings, first.
#include <commctrl.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "dialog/control_tips.h"
#include "res/dialog_template.h"
#include "win32/caption_fit.h"
#include "win32/dialog_template_win32.h"
#include "win32/message_boxes_win32.h"
#include "win32/monitor_box_win32.h"
#include "win32/wide_text.h"

namespace zn84::win32 {
namespace {

Win32DialogView* g_dialog = nullptr;  // the one dialog, for the thread's message filter

// Where the last port that opened is kept, per user: the key Qt's settings
// would use on Windows.
std::wstring PortMemoryKey() {
    return L"Software\\" + Widen(kPortMemory.organization) + L"\\" + Widen(kPortMemory.application);
}

HICON LoadAppIcon(int metric_x, int metric_y) {
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON,
                                         GetSystemMetrics(metric_x), GetSystemMetrics(metric_y),
                                         0));
}

// Where Windows puts a dialog that asks to be centred (DS_CENTER): the
// middle of its monitor's work area, the part the taskbar leaves, never
// with its caption above or left of it. Done once the dialog has its final
// size (FitCaptions may widen it), which DS_CENTER's own move comes before.
void CentreOnWorkArea(HWND dialog) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(dialog, MONITOR_DEFAULTTOPRIMARY), &monitor)) return;
    const RECT& work = monitor.rcWork;
    RECT frame{};
    GetWindowRect(dialog, &frame);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const int x = std::max<int>(work.left, work.left + (work.right - work.left - width) / 2);
    const int y = std::max<int>(work.top, work.top + (work.bottom - work.top - height) / 2);
    SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

Win32DialogView::Win32DialogView(std::optional<std::string> startPort, std::string historyFolder)
    : start_port_(std::move(startPort)),
      layer_(*this, *this, *this),
      icon_big_(LoadAppIcon(SM_CXICON, SM_CYICON)),
      icon_small_(LoadAppIcon(SM_CXSMICON, SM_CYSMICON)) {
    layer_.SetHistoryFolder(std::move(historyFolder));
}

Win32DialogView::~Win32DialogView() {
    if (icon_big_) DestroyIcon(icon_big_);
    if (icon_small_) DestroyIcon(icon_small_);
}

INT_PTR Win32DialogView::Run(HINSTANCE instance) {
    const std::vector<WORD> tpl = BuildDialogTemplateEx(MainDialogTemplate());
    g_dialog = this;
    // Windows clicks the focused push button on Enter, and ends the dialog
    // on Enter elsewhere. The dialog's Enter does nothing, so the modal loop
    // hands every message to this filter before the dialog manager sees it.
    enter_filter_ = SetWindowsHookExW(WH_MSGFILTER, EnterFilter, nullptr, GetCurrentThreadId());
    const INT_PTR result =
        DialogBoxIndirectParamW(instance, reinterpret_cast<LPCDLGTEMPLATEW>(tpl.data()), nullptr,
                                DialogProc, reinterpret_cast<LPARAM>(this));
    if (enter_filter_) UnhookWindowsHookEx(enter_filter_);
    enter_filter_ = nullptr;
    g_dialog = nullptr;
    return result;
}

LRESULT CALLBACK Win32DialogView::EnterFilter(int code, WPARAM wparam, LPARAM lparam) {
    const auto* msg = reinterpret_cast<const MSG*>(lparam);
    if (code == MSGF_DIALOGBOX && g_dialog != nullptr && msg != nullptr &&
        (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) && msg->wParam == VK_RETURN &&
        GetAncestor(msg->hwnd, GA_ROOT) == g_dialog->Dialog()) {
        // A dropped-down list takes Enter to pick its item; the key then
        // reaches the combo box (or its edit field), never the dialog.
        HWND combo = GetAncestor(msg->hwnd, GA_PARENT);
        const bool dropped = SendMessageW(msg->hwnd, CB_GETDROPPEDSTATE, 0, 0) ||
                             (combo != nullptr && SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
        if (!dropped) {
            if (msg->message == WM_KEYDOWN) g_dialog->layer_.OnCommand(kOkCommand);
            return TRUE;  // swallowed
        }
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

INT_PTR CALLBACK Win32DialogView::DialogProc(HWND dialog, UINT message, WPARAM wparam,
                                             LPARAM lparam) {
    auto* self = reinterpret_cast<Win32DialogView*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG:
            self = reinterpret_cast<Win32DialogView*>(lparam);
            SetWindowLongPtrW(dialog, DWLP_USER, lparam);
            self->Attach(dialog);
            self->OnInitDialog();
            return TRUE;  // the focus goes to the first tab stop, the port box
        case WM_COMMAND:
            if (self == nullptr) return FALSE;
            // Buttons report BN_CLICKED; Escape and the close request come
            // as the cancel command (2) with the same code.
            if (HIWORD(wparam) == BN_CLICKED) {
                self->layer_.OnCommand(LOWORD(wparam));
            } else if (LOWORD(wparam) == idc::kPort && HIWORD(wparam) == CBN_DROPDOWN) {
                self->layer_.OnPortListOpening();
            }
            return TRUE;
        case WM_TIMER:
            if (self != nullptr && wparam == g_nTimerId) self->layer_.OnTimer();
            return TRUE;
        case WM_SETCURSOR:
            // A message box in the middle of a busy command lets the mouse
            // move again; over the dialog the wait cursor stays.
            if (self != nullptr && self->waiting_) {
                SetCursor(LoadCursorW(nullptr, IDC_WAIT));
                SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);
                return TRUE;
            }
            return FALSE;
        case WM_DESTROY:
            if (self != nullptr) self->layer_.OnDestroy();
            return FALSE;
        default:
            return FALSE;
    }
}

void Win32DialogView::OnInitDialog() {
    const DialogTemplate& tpl = MainDialogTemplate();
    for (const ComboItems& list : tpl.combo_items) {
        for (std::string_view item : list.items) {
            SendDlgItemMessageW(Dialog(), list.id, CB_ADDSTRING, 0,
                                reinterpret_cast<LPARAM>(Widen(item).c_str()));
        }
    }
    FitCaptions(Dialog(), tpl);
    CentreOnWorkArea(Dialog());
    SendMessageW(Dialog(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_big_));
    SendMessageW(Dialog(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_small_));
    SetWindowTextW(Dialog(), Widen(tpl.caption).c_str());
    layer_.OnInitDialog(start_port_);
    FitMonitorTabStop(GetDlgItem(Dialog(), idc::kMonitorText));
    AddMonitorTip();
}

void Win32DialogView::AddMonitorTip() {
    HWND box = GetDlgItem(Dialog(), idc::kMonitorText);
    HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Dialog(), nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    if (box == nullptr || tip == nullptr) return;
    std::wstring text = Widen(kMonitorBoxTip);
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = Dialog();
    tool.uId = reinterpret_cast<UINT_PTR>(box);
    tool.lpszText = text.data();
    SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    // Wrapped, so the long text does not run across the screen.
    SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 40 * LOWORD(GetDialogBaseUnits()));
}

std::uintptr_t Win32DialogView::SetTimer(unsigned id, unsigned intervalMs) {
    return ::SetTimer(Dialog(), id, intervalMs, nullptr);
}

void Win32DialogView::KillTimer(std::uintptr_t timer) {
    if (timer != 0 && Dialog() != nullptr) ::KillTimer(Dialog(), timer);
}

void Win32DialogView::ShowMessage(std::string_view text) {
    // The box's own class cursor shows over it; the wait cursor comes back
    // with the next SetCursor of the busy command, if one is running.
    win32::ShowMessage(Dialog(), text);
}

bool Win32DialogView::AskOkCancel(std::string_view text) {
    return win32::AskOkCancel(Dialog(), text);
}

void Win32DialogView::EndDialog() { ::EndDialog(Dialog(), IDCANCEL); }

void Win32DialogView::SetWaitCursor(bool on) {
    waiting_ = on;
    if (on) {
        cursor_before_wait_ = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    } else {
        SetCursor(cursor_before_wait_ ? cursor_before_wait_ : LoadCursorW(nullptr, IDC_ARROW));
        cursor_before_wait_ = nullptr;
    }
}

void Win32DialogView::SetPortItems(const std::vector<std::string>& items) {
    HWND box = GetDlgItem(Dialog(), idc::kPort);
    if (box == nullptr) return;
    const auto fixed =
        static_cast<LRESULT>(FindComboItems(MainDialogTemplate(), idc::kPort).size());
    const std::string text = ControlUtf8(idc::kPort);
    while (SendMessageW(box, CB_GETCOUNT, 0, 0) > fixed) {
        SendMessageW(box, CB_DELETESTRING, static_cast<WPARAM>(fixed), 0);
    }
    int widest = 0;
    HDC dc = GetDC(box);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(box, WM_GETFONT, 0, 0)));
    for (const std::string& item : items) {
        const std::wstring wide = Widen(item);
        SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
        SIZE size{};
        GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
        widest = std::max(widest, static_cast<int>(size.cx));
    }
    SelectObject(dc, old);
    ReleaseDC(box, dc);
    // Deleting the chosen item clears the box's text: the user's text stays.
    if (ControlUtf8(idc::kPort) != text) SetControlUtf8(idc::kPort, text);
    // The list is as wide as its longest item, so a port's note can be read.
    RECT r{};
    GetWindowRect(box, &r);
    const int chrome = GetSystemMetrics(SM_CXVSCROLL) + 4 * GetSystemMetrics(SM_CXEDGE);
    SendMessageW(box, CB_SETDROPPEDWIDTH,
                 static_cast<WPARAM>(std::max<int>(r.right - r.left, widest + chrome)), 0);
}

namespace {

// The port box's memory, one value of the per-user key each.
std::string LoadRemembered(std::string_view name) {
    wchar_t value[256]{};
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, PortMemoryKey().c_str(), Widen(name).c_str(), RRF_RT_REG_SZ,
                     nullptr, value, &size) != ERROR_SUCCESS) {
        return {};
    }
    return Narrow(value);
}

void SaveRemembered(std::string_view name, const std::string& text) {
    const std::wstring wide = Widen(text);
    RegSetKeyValueW(HKEY_CURRENT_USER, PortMemoryKey().c_str(), Widen(name).c_str(), REG_SZ,
                    wide.c_str(), static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
}

}  // namespace

std::string Win32DialogView::LoadRememberedPort() { return LoadRemembered(kPortMemory.value); }

void Win32DialogView::SaveRememberedPort(const std::string& boxText) {
    SaveRemembered(kPortMemory.value, boxText);
}

std::string Win32DialogView::LoadRememberedAdapter() {
    return LoadRemembered(kPortMemory.adapterValue);
}

void Win32DialogView::SaveRememberedAdapter(const std::string& adapter) {
    SaveRemembered(kPortMemory.adapterValue, adapter);
}

void Win32DialogView::NoteQuietly(std::string_view line) {
    OutputDebugStringW((Widen(line) + L"\n").c_str());
}

}  // namespace zn84::win32
