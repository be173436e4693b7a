#pragma once
// The tool's one window: built from dialog template 102, every user action a
// command routed by identifier to one handler. The dialog object holds only
// its icon and its controls; the port, the monitor and the data log are
// process-wide state owned by their own modules.
#include <QDialog>
#include <QIcon>
#include <QString>

#include "app/dialog_builder.h"
#include "monitor/monitor_poll.h"
#include "settings/dialog_access.h"

namespace zn84 {

class CZN62Dlg : public QDialog, public DialogAccess, public MonitorTimer {
    Q_OBJECT

public:
    explicit CZN62Dlg(QWidget* parent = nullptr);
    ~CZN62Dlg() override;

    // Runs the handler the command map names for `id`; ids it does not name
    // do nothing. Buttons, Enter (1), Escape and close requests (2) all come
    // through here.
    void OnCommand(int id);

    // Controls by template identifier.
    QWidget* GetDlgItem(int id) const { return m_controls.widget(id); }
    QString GetDlgItemText(int id) const;
    void SetDlgItemText(int id, const QString& text);
    void EnableDlgItem(int id, bool enable);
    bool IsDlgButtonChecked(int id) const;
    void CheckDlgButton(int id, bool checked);

    // Command handlers.
    void OnOK();
    void OnBnClickedExit();
    void OnBnClickedOpen();
    void OnBnClickedClose();

    // Settings: READ, live throttle commands, interface buttons, the one-shot
    // commands, and the setting writes Save Settings runs.
    void OnBnClickedMonitor();
    void OnTimer();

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

    // DialogAccess: the controls as the settings code sees them.
    bool HasControl(int id) const override;
    std::string ControlBytes(int id) const override;
    void SetControlBytes(int id, std::string_view bytes) override;
    void EnableControl(int id, bool enable) override;
    bool IsControlChecked(int id) const override;
    void SetControlChecked(int id, bool checked) override;
    void SelectItem(int id, int index) override;

    // MonitorTimer: the dialog's own timer, ticking on its thread.
    std::uintptr_t SetTimer(unsigned id, unsigned intervalMs) override;
    void KillTimer(std::uintptr_t timer) override;

    // Puts `text` in the port box, choosing the list item of that text if
    // there is one. Opens nothing.
    void SelectPort(const QString& text);

    const QIcon& Icon() const { return m_hIcon; }

protected:
    bool OnInitDialog();
    void reject() override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void ConnectCommands();
    // The enable state of a dialog without an open port.
    void ShowPortClosed();

    QIcon m_hIcon;
    DialogControls m_controls;
};

}  // namespace zn84
