#include "win32/main_dialog_win32.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

#include "link/app_message.h"
#include "link/comm_port.h"
#include "monitor/data_log.h"
#include "res/dialog_template.h"
#include "settings/catalogue.h"
#include "settings/read_settings.h"
#include "settings/setting_writes.h"
#include "settings/store_commands.h"
#include "win32/caption_fit.h"
#include "win32/dialog_template_win32.h"
#include "win32/message_boxes_win32.h"
#include "win32/wide_text.h"

namespace zn84::win32 {
namespace {

MainDialog* g_dialog = nullptr;  // the one dialog, for the thread's message filter

// Buttons that talk to the controller: usable only while the port is open.
constexpr int kPortButtons[] = {
    ctl::kSaveSettings, ctl::kInitializeSettings,
    ctl::kMonitor,      ctl::kRead,
    ctl::kThClose,      ctl::kThOpen,
    ctl::kThIdle,       ctl::kThReturn,
    ctl::kBuzzOff,
};

// The same set in the order start-up disables it, before Open is enabled.
constexpr int kClosedAtStart[] = {
    ctl::kClose,   ctl::kMonitor, ctl::kSaveSettings, ctl::kInitializeSettings, ctl::kRead,
    ctl::kThClose, ctl::kThOpen,  ctl::kThIdle,       ctl::kThReturn,           ctl::kBuzzOff,
};

constexpr int kComPortAtStart = 2;  // "COM3"

// Commands that hold the dialog through a whole run of exchanges.
constexpr int kBusyCommands[] = {ctl::kRead, ctl::kSaveSettings, ctl::kInitializeSettings};

class WaitCursor {
  public:
    WaitCursor() : previous_(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
    ~WaitCursor() { SetCursor(previous_); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

  private:
    HCURSOR previous_;
};

HICON LoadAppIcon(int metric_x, int metric_y) {
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON,
                                         GetSystemMetrics(metric_x), GetSystemMetrics(metric_y),
                                         0));
}

}  // namespace

MainDialog::MainDialog()
    : icon_big_(LoadAppIcon(SM_CXICON, SM_CYICON)),
      icon_small_(LoadAppIcon(SM_CXSMICON, SM_CYSMICON)) {}

MainDialog::~MainDialog() {
    SetPortGoneHandler({});
    if (icon_big_) DestroyIcon(icon_big_);
    if (icon_small_) DestroyIcon(icon_small_);
}

INT_PTR MainDialog::Run(HINSTANCE instance) {
    const std::vector<WORD> tpl = BuildDialogTemplateEx(MainDialogTemplate());
    g_dialog = this;
    // Enter must neither end the dialog nor click the focused button: the
    // modal loop hands every message to this filter before the dialog
    // manager sees it.
    enter_filter_ = SetWindowsHookExW(WH_MSGFILTER, EnterFilter, nullptr, GetCurrentThreadId());
    const INT_PTR result =
        DialogBoxIndirectParamW(instance, reinterpret_cast<LPCDLGTEMPLATEW>(tpl.data()), nullptr,
                                DialogProc, reinterpret_cast<LPARAM>(this));
    if (enter_filter_) UnhookWindowsHookEx(enter_filter_);
    enter_filter_ = nullptr;
    g_dialog = nullptr;
    return result;
}

LRESULT CALLBACK MainDialog::EnterFilter(int code, WPARAM wparam, LPARAM lparam) {
    const auto* msg = reinterpret_cast<const MSG*>(lparam);
    if (code == MSGF_DIALOGBOX && g_dialog != nullptr && msg != nullptr &&
        (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) && msg->wParam == VK_RETURN &&
        GetAncestor(msg->hwnd, GA_ROOT) == g_dialog->Dialog()) {
        // A dropped-down list takes Enter to pick its item.
        HWND port = GetDlgItem(g_dialog->Dialog(), ctl::kPort);
        HWND combo = GetAncestor(msg->hwnd, GA_PARENT);
        const bool dropped = (combo != nullptr && SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0)) ||
                             SendMessageW(msg->hwnd, CB_GETDROPPEDSTATE, 0, 0) ||
                             (port != nullptr && SendMessageW(port, CB_GETDROPPEDSTATE, 0, 0));
        if (!dropped) return TRUE;  // swallowed: the OK command does nothing anyway
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

INT_PTR CALLBACK MainDialog::DialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = reinterpret_cast<MainDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG:
            self = reinterpret_cast<MainDialog*>(lparam);
            SetWindowLongPtrW(dialog, DWLP_USER, lparam);
            self->Attach(dialog);
            return self->OnInitDialog() ? TRUE : FALSE;
        case WM_COMMAND:
            // Buttons report BN_CLICKED (0); Enter and Escape arrive as 1 and 2
            // with code 0 as well. Other notifications are not commands.
            if (self != nullptr && HIWORD(wparam) == BN_CLICKED) self->OnCommand(LOWORD(wparam));
            return TRUE;
        case WM_TIMER:
            if (self != nullptr && wparam == g_nTimerId) OnMonitorTick(*self, *self);
            return TRUE;
        case WM_DESTROY:
            if (self != nullptr) {
                SetAppMessageHandler({});
                SetAppConfirmHandler({});
                self->Attach(nullptr);
            }
            return FALSE;
        default:
            return FALSE;
    }
}

bool MainDialog::OnInitDialog() {
    const DialogTemplate& tpl = MainDialogTemplate();
    for (const ComboItems& list : tpl.combo_items) {
        for (std::string_view item : list.items) {
            SendDlgItemMessageW(Dialog(), list.id, CB_ADDSTRING, 0,
                                reinterpret_cast<LPARAM>(Widen(item).c_str()));
        }
    }
    FitCaptions(Dialog(), tpl);
    InstallMessageBoxes(Dialog());
    SetPortGoneHandler([this] { ShowPortClosed(); });

    SendMessageW(Dialog(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_big_));
    SendMessageW(Dialog(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_small_));
    SetWindowTextW(Dialog(), L"ZN84-DUZE 1.0");
    SelectItem(ctl::kPort, kComPortAtStart);
    for (int id : kClosedAtStart) EnableControl(id, false);
    EnableControl(ctl::kOpen, true);
    SetTabStops();
    return true;  // the focus goes to the first tab stop, the port box
}

// The monitor text puts a tab between each label and its value: one stop
// every 20 average character widths of dialog template units.
void MainDialog::SetTabStops() {
    HWND box = GetDlgItem(Dialog(), ctl::kMonitorText);
    if (box == nullptr) return;
    HDC dc = GetDC(box);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(box, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(box, dc);
    int stop = 20 * metrics.tmAveCharWidth;
    SendMessageW(box, EM_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));
}

void MainDialog::OnCommand(int id) {
    const bool busy = std::find(std::begin(kBusyCommands), std::end(kBusyCommands), id) !=
                      std::end(kBusyCommands);
    std::optional<WaitCursor> cursor;
    if (busy) cursor.emplace();
    switch (id) {
        case IDOK:
            break;  // Enter does nothing
        case ctl::kExit:
            OnExit();
            break;
        case ctl::kOpen:
            OnOpen();
            break;
        case ctl::kClose:
            OnClose();
            break;
        case ctl::kMonitor:
            OnMonitorButton(*this, *this);
            break;
        case ctl::kRead:
            ReadSettings(*this);
            break;
        case ctl::kThClose:
            SendLiveValue(*this, settings::kThrottleClosed);
            break;
        case ctl::kThIdle:
            SendLiveValue(*this, settings::kThrottleIdle);
            break;
        case ctl::kThOpen:
            SendLiveValue(*this, settings::kThrottleOpen);
            break;
        case ctl::kThReturn:
            SendThrottleReturn();
            break;
        case ctl::kSaveSettings:
            SaveSettings(*this);
            break;
        case ctl::kInitializeSettings:
            InitializeSettings(*this);
            break;
        case ctl::kBuzzOff:
            BuzzOff();
            break;
        case ctl::kPwm:
        case ctl::kSbus2:
        case ctl::kSbus:
        case ctl::kRs485:
            SelectInterface(*this, id);
            break;
        default:
            break;
    }
}

void MainDialog::OnOpen() {
    if (!OpenCommPort(ControlBytes(ctl::kPort))) return;
    EnableControl(ctl::kOpen, false);
    EnableControl(ctl::kClose, true);
    SetControlChecked(ctl::kCurrent1, true);
    SetControlChecked(ctl::kCurrent2, true);
    for (int id : kPortButtons) EnableControl(id, true);
}

void MainDialog::OnClose() {
    CloseCommPort();
    ShowPortClosed();
}

void MainDialog::ShowPortClosed() {
    if (Dialog() == nullptr) return;
    EnableControl(ctl::kClose, false);
    EnableControl(ctl::kOpen, true);
    for (int id : kPortButtons) EnableControl(id, false);
}

void MainDialog::OnExit() {
    // The last row logged stays; the file gets its end byte. The port stays
    // open until the process ends, and nothing is sent.
    CloseDataLog();
    EndDialog(Dialog(), IDCANCEL);
}

std::uintptr_t MainDialog::SetTimer(unsigned id, unsigned intervalMs) {
    return ::SetTimer(Dialog(), id, intervalMs, nullptr);
}

void MainDialog::KillTimer(std::uintptr_t timer) {
    if (timer != 0) ::KillTimer(Dialog(), timer);
}

}  // namespace zn84::win32
