#include "dialog/czn62_dlg.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <utility>

#include "dialog/open_failure_advice.h"
#include "dialog/remembered_adapter.h"
#include "dialog/reply_timeout_advice.h"
#include "dialog/unit_recording.h"
#include "link/app_message.h"
#include "link/comm_port.h"
#include "link/port_messages.h"
#include "monitor/data_log.h"
#include "res/dialog_template.h"
#include "settings/plain_text.h"

namespace zn84 {
namespace {

// The command map: which handler each command identifier runs.
struct CommandEntry {
    int id;
    void (CZN62Dlg::*handler)();
};

const CommandEntry kCommandMap[] = {
    {kOkCommand, &CZN62Dlg::OnOK},
    {idc::kExit, &CZN62Dlg::OnBnClickedExit},
    {idc::kOpen, &CZN62Dlg::OnBnClickedOpen},
    {idc::kClose, &CZN62Dlg::OnBnClickedClose},
    {idc::kMonitor, &CZN62Dlg::OnBnClickedMonitor},
    {idc::kRead, &CZN62Dlg::OnBnClickedRead},
    {idc::kThClose, &CZN62Dlg::OnBnClickedThClose},
    {idc::kThOpen, &CZN62Dlg::OnBnClickedThOpen},
    {idc::kThIdle, &CZN62Dlg::OnBnClickedThIdle},
    {idc::kThReturn, &CZN62Dlg::OnBnClickedThReturn},
    {idc::kSaveSettings, &CZN62Dlg::OnBnClickedSaveSettings},
    {idc::kInitializeSettings, &CZN62Dlg::OnBnClickedInitializeSettings},
    {idc::kBuzzOff, &CZN62Dlg::OnBnClickedBuzzOff},
    {idc::kPwm, &CZN62Dlg::OnBnClickedPwm},
    {idc::kSbus2, &CZN62Dlg::OnBnClickedSbus2},
    {idc::kSbus, &CZN62Dlg::OnBnClickedSbus},
    {idc::kRs485, &CZN62Dlg::OnBnClickedRs485},
    // Commands no control carries; they run only if a command with their id
    // reaches the dialog.
    {1034, &CZN62Dlg::OnThStart},
    {1035, &CZN62Dlg::WriteTrimCenterPosition},
    {1036, &CZN62Dlg::WriteFuelIncreaseRate},
    {1037, &CZN62Dlg::WriteEndOfStartingMode},
    {1038, &CZN62Dlg::WriteHeadTempCompensation},
    {1044, &CZN62Dlg::OnReadNumberedValue},
    {1045, &CZN62Dlg::OnWriteNumberedValue},
    {1047, &CZN62Dlg::WriteIdlingSpeed},
    {1062, &CZN62Dlg::WriteAltitudeCorrection},
    {1063, &CZN62Dlg::WriteStarterChannel},
    {1072, &CZN62Dlg::WriteThrottleChannel},
    {1073, &CZN62Dlg::WriteFuelTrimChannel},
    {1074, &CZN62Dlg::WriteIgnitionSwitchChannel},
    {1085, &CZN62Dlg::WriteMaxSpeed},
};

const CommandEntry* FindCommand(int id) {
    for (const CommandEntry& entry : kCommandMap) {
        if (entry.id == id) return &entry;
    }
    return nullptr;
}

// Buttons that talk to the controller: usable only while the port is open,
// switched in this order.
constexpr int kPortButtons[] = {
    idc::kSaveSettings, idc::kInitializeSettings,
    idc::kMonitor,      idc::kRead,
    idc::kThClose,      idc::kThOpen,
    idc::kThIdle,       idc::kThReturn,
    idc::kBuzzOff,
};

// The same set in the order start-up disables it, before Open is enabled.
constexpr int kClosedAtStart[] = {
    idc::kClose,   idc::kMonitor, idc::kSaveSettings, idc::kInitializeSettings, idc::kRead,
    idc::kThClose, idc::kThOpen,  idc::kThIdle,       idc::kThReturn,           idc::kBuzzOff,
};

// Commands that hold the dialog through a whole run of exchanges (over 20 s
// against a slow controller) while the window takes no input.
constexpr int kBusyCommands[] = {idc::kRead, idc::kSaveSettings, idc::kInitializeSettings};

bool IsBusyCommand(int id) {
    return std::find(std::begin(kBusyCommands), std::end(kBusyCommands), id) !=
           std::end(kBusyCommands);
}

// The wait cursor for the guard's lifetime.
class WaitCursor {
  public:
    explicit WaitCursor(DialogHost& host) : m_host(host) { m_host.SetWaitCursor(true); }
    ~WaitCursor() { m_host.SetWaitCursor(false); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

  private:
    DialogHost& m_host;
};

}  // namespace

CZN62Dlg::CZN62Dlg(DialogAccess& dlg, MonitorTimer& timer, DialogHost& host)
    : m_dlg(dlg), m_timer(timer), m_host(host), m_alive(std::make_shared<DialogHost*>(&host)) {
    // The link and the settings code speak through the application message
    // box; while this dialog lives, its host shows them. Afterwards the
    // defaults answer (standard error; Cancel). A reply time-out says here
    // what it means and what to check.
    std::weak_ptr<DialogHost*> alive = m_alive;
    SetAppMessageHandler([this, alive](std::string_view text) {
        if (auto shown = alive.lock()) {
            if (text == kReplyTimeoutMessage) {
                (*shown)->ShowMessage(ReplyTimeoutText(m_openPort, CommPortDevice()));
            } else {
                (*shown)->ShowMessage(text);
            }
        } else {
            std::fprintf(stderr, "zn84: %.*s\n", static_cast<int>(text.size()), text.data());
        }
    });
    SetAppConfirmHandler([alive](std::string_view text) {
        if (auto asked = alive.lock()) return (*asked)->AskOkCancel(text);
        return false;  // without a user nothing gets stored
    });
    // A port whose device went away is closed by the link; the buttons then
    // show what is possible without a port.
    SetPortGoneHandler([this] { ShowPortClosed(); });
}

CZN62Dlg::~CZN62Dlg() { SetPortGoneHandler({}); }

bool CZN62Dlg::OnInitDialog(const std::optional<std::string>& startPort) {
    OnPortListOpening();
    std::string port = startPort ? *startPort : m_host.LoadRememberedPort();
    if (!startPort && !port.empty()) {
        // The adapter that worked last time may be back under another name.
        if (const std::string adapter = m_host.LoadRememberedAdapter(); !adapter.empty()) {
            port = FollowAdapter(port, adapter, m_host.PresentPorts());
        }
    }
    if (port.empty() && !startPort) {
        port = FindComboItems(MainDialogTemplate(), idc::kPort)[kComPortAtStart];
    }
    SelectPort(port);

    for (int id : kClosedAtStart) m_dlg.EnableControl(id, false);
    m_dlg.EnableControl(idc::kOpen, true);
    return true;
}

void CZN62Dlg::SelectPort(std::string_view text) {
    for (std::size_t i = 0; i < m_portItems.size(); ++i) {
        if (m_portItems[i] == text) {
            m_dlg.SelectItem(idc::kPort, static_cast<int>(i));
            break;
        }
    }
    // The text as well: a dialog that keeps the box as text alone (the
    // in-memory one) shows it all the same.
    m_dlg.SetControlUtf8(idc::kPort, text);
}

void CZN62Dlg::OnPortListOpening() {
    const std::vector<std::string> present = m_host.PresentPortItems();
    m_host.SetPortItems(present);
    m_portItems.clear();
    for (std::string_view item : FindComboItems(MainDialogTemplate(), idc::kPort)) {
        m_portItems.emplace_back(item);
    }
    m_portItems.insert(m_portItems.end(), present.begin(), present.end());
}

bool CZN62Dlg::HasCommand(int id) { return FindCommand(id) != nullptr; }

void CZN62Dlg::OnCommand(int id) {
    const CommandEntry* entry = FindCommand(id);
    if (!entry) return;
    if (IsBusyCommand(id)) {
        WaitCursor cursor(m_host);
        (this->*entry->handler)();
        return;
    }
    (this->*entry->handler)();
}

void CZN62Dlg::OnTimer() { OnMonitorTick(m_dlg, m_timer); }

void CZN62Dlg::OnDestroy() {
    if (g_bMonitoring) m_timer.KillTimer(g_nTimerId);
}

void CZN62Dlg::OnOK() {
    // Enter does nothing: a technician pressing it after typing a value must
    // not close the tool or send anything.
}

void CZN62Dlg::OnBnClickedExit() {
    // The last row logged stays; the file gets its end byte. The port stays
    // open until the process ends, and nothing is sent.
    CloseDataLog();
    m_host.EndDialog();
}

void CZN62Dlg::OnBnClickedOpen() {
    const std::string boxText = m_dlg.ControlUtf8(idc::kPort);
    const OpenResult opened = OpenCommPort(
        boxText, [](const OpenFailure& failure) { AppMessageBox(OpenFailureText(failure)); });
    if (!opened) return;
    m_dlg.EnableControl(idc::kOpen, false);
    m_dlg.EnableControl(idc::kClose, true);
    m_dlg.SetControlChecked(idc::kCurrent1, true);
    m_dlg.SetControlChecked(idc::kCurrent2, true);
    for (int id : kPortButtons) m_dlg.EnableControl(id, true);
    m_openPort = PortNameFromBoxText(boxText);
    // Tomorrow's start shows the port that worked today, or where its
    // adapter is then.
    m_host.SaveRememberedPort(boxText);
    const std::vector<platform::PresentPort> ports = m_host.PresentPorts();
    const platform::PresentPort* present = PortOfBoxText(ports, boxText);
    m_host.SaveRememberedAdapter(present ? AdapterIdentity(*present) : std::string());
}

void CZN62Dlg::OnBnClickedClose() {
    CloseCommPort();
    ShowPortClosed();
}

void CZN62Dlg::ShowPortClosed() {
    m_dlg.EnableControl(idc::kClose, false);
    m_dlg.EnableControl(idc::kOpen, true);
    for (int id : kPortButtons) m_dlg.EnableControl(id, false);
}

void CZN62Dlg::OnBnClickedMonitor() { OnMonitorButton(m_dlg, m_timer); }

void CZN62Dlg::RecordUnit(const ReadOutcome& outcome, history::Event event) {
    if (m_historyFolder.empty() || !outcome.settingsRead) return;
    const UnitRecording recording =
        RecordDialogUnit(m_dlg, event, m_historyFolder, PrintableText(CommPortName()));
    if (!recording.error.empty()) {
        m_host.NoteQuietly(std::string(kDialogProgram) +
                           ": the unit's history was not kept: " + recording.error);
    }
}

}  // namespace zn84
