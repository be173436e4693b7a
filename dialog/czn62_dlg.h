#pragma once
// The tool's one dialog as the user meets it, without a toolkit: every user
// action is a command routed by identifier to one handler, and the handlers
// decide everything (enable states, Open/Close/Exit, the monitor, the busy
// runs, what is said when a port will not open). A front end draws the
// controls and carries the calls out (see dialog/dialog_host.h); the port,
// the monitor and the data log are process-wide state of their own modules.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialog/dialog_host.h"
#include "history/snapshot_info.h"
#include "monitor/monitor_poll.h"
#include "settings/dialog_access.h"
#include "settings/read_settings.h"

namespace zn84 {

// The OK command: Enter in any control.
inline constexpr int kOkCommand = 1;

// The port box's text at start when neither --port nor a remembered port
// names one: item index 2 of the template's list.
inline constexpr int kComPortAtStart = 2;  // "COM3"

class CZN62Dlg {
  public:
    CZN62Dlg(DialogAccess& dlg, MonitorTimer& timer, DialogHost& host);
    ~CZN62Dlg();
    CZN62Dlg(const CZN62Dlg&) = delete;
    CZN62Dlg& operator=(const CZN62Dlg&) = delete;

    // Once the controls exist: the port box's items and text, the enable
    // state of a closed port. `startPort` is the --port text (UTF-8) when
    // one was given; without it the remembered port, or "COM3".
    bool OnInitDialog(const std::optional<std::string>& startPort = std::nullopt);

    // Where READ and Save keep the unit's snapshots (a history store's
    // root); empty, as at construction, keeps none (--no-history).
    void SetHistoryFolder(std::string folder) { m_historyFolder = std::move(folder); }

    // Runs the handler the command map names for `id`; ids it does not name
    // do nothing. READ, Save Settings and Initialize Settings run under the
    // wait cursor.
    void OnCommand(int id);
    static bool HasCommand(int id);

    // A tick of the monitor's timer.
    void OnTimer();

    // The port box's list is about to drop down: it is brought up to date
    // with the ports present now.
    void OnPortListOpening();

    // The window is going: the monitor's timer goes with it. The monitor's
    // state is left as it was, since the process ends next.
    void OnDestroy();

    // Puts `text` (UTF-8) in the port box, choosing the list item of that
    // text if there is one. Opens nothing.
    void SelectPort(std::string_view text);

    // Command handlers, by the command map.
    void OnOK();
    void OnBnClickedExit();
    void OnBnClickedOpen();
    void OnBnClickedClose();
    void OnBnClickedMonitor();

    void OnBnClickedRead();
    void OnBnClickedThClose();
    void OnBnClickedThOpen();
    void OnBnClickedThIdle();
    void OnBnClickedThReturn();
    void OnThStart();
    void OnBnClickedSaveSettings();
    void OnBnClickedInitializeSettings();
    void OnBnClickedBuzzOff();
    void OnBnClickedPwm();
    void OnBnClickedSbus2();
    void OnBnClickedSbus();
    void OnBnClickedRs485();
    void OnReadNumberedValue();
    void OnWriteNumberedValue();
    void WriteThrottleClosedPosition();
    void WriteThrottleIdlePosition();
    void WriteThrottleOpenPosition();
    void WriteThrottleStartPosition();
    void WriteIdlingSpeed();
    void WriteMaxSpeed();
    void WriteEndOfStartingMode();
    void WriteFuelIncreaseRate();
    void WriteTrimCenterPosition();
    void WriteHeadTempCompensation();
    void WriteAltitudeCorrection();
    void WriteThrottleChannel();
    void WriteStarterChannel();
    void WriteFuelTrimChannel();
    void WriteIgnitionSwitchChannel();
    void WriteCommInterface();

  private:
    // The enable state of a dialog without an open port.
    void ShowPortClosed();
    // After a READ or Save's read-back: the unit's snapshot, when that run
    // brought every setting and the store is wanted. Quiet on failure.
    void RecordUnit(const ReadOutcome& outcome, history::Event event);

    DialogAccess& m_dlg;
    MonitorTimer& m_timer;
    DialogHost& m_host;
    // Set while this dialog is alive; the application message handlers it
    // installs fall back to the defaults once it has gone.
    std::shared_ptr<DialogHost*> m_alive;
    std::vector<std::string> m_portItems;  // the port box's list as last set
    std::string m_openPort;                // the port's name as the box gave it at Open
    std::string m_historyFolder;           // empty: no snapshots
};

}  // namespace zn84
