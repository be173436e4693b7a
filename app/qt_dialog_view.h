#pragma once
// The tool's one window drawn with Qt: the widgets of dialog template 102,
// and the three seams the dialog layer (dialog/czn62_dlg.h) works through.
// It decides nothing: every command, timer tick and list opening goes to the
// layer, which says what happens.
#include <QDialog>
#include <QIcon>
#include <QString>
#include <optional>
#include <string>

#include "app/dialog_builder.h"
#include "dialog/czn62_dlg.h"
#include "dialog/dialog_host.h"
#include "dialog/start_options.h"
#include "monitor/monitor_poll.h"
#include "settings/dialog_access.h"

namespace zn84 {

// What the start-up hands the dialog.
struct QtDialogStartUp {
    std::optional<std::string> port;  // --port, UTF-8
    bool rememberPort = false;        // keep the last port that opened (QSettings)
    std::string historyFolder;        // where READ and Save keep snapshots; empty: none
};

// The start-up the command line asks for: --port, the port memory, and the
// history store unless --no-history.
QtDialogStartUp StartUpFromOptions(const StartOptions& options);

class QtDialogView : public QDialog, public DialogAccess, public MonitorTimer, public DialogHost {
    Q_OBJECT

  public:
    using StartUp = QtDialogStartUp;

    explicit QtDialogView(const StartUp& start = {}, QWidget* parent = nullptr);
    ~QtDialogView() override;

    // Hands `id` to the layer's command map: buttons, Enter (1), Escape and
    // close requests (2) all come through here.
    void OnCommand(int id) { m_layer.OnCommand(id); }
    CZN62Dlg& Layer() { return m_layer; }

    // Controls by template identifier.
    QWidget* GetDlgItem(int id) const { return m_controls.widget(id); }
    QString GetDlgItemText(int id) const;
    void SetDlgItemText(int id, const QString& text);
    void EnableDlgItem(int id, bool enable);
    bool IsDlgButtonChecked(int id) const;
    void CheckDlgButton(int id, bool checked);

    // DialogAccess: the controls as the core sees them.
    bool HasControl(int id) const override;
    std::string ControlBytes(int id) const override;
    void SetControlBytes(int id, std::string_view bytes) override;
    void EnableControl(int id, bool enable) override;
    bool IsControlChecked(int id) const override;
    void SetControlChecked(int id, bool checked) override;
    void SelectItem(int id, int index) override;
    std::string ControlUtf8(int id) const override;
    void SetControlUtf8(int id, std::string_view utf8) override;

    // MonitorTimer: the dialog's own timer, ticking on its thread.
    std::uintptr_t SetTimer(unsigned id, unsigned intervalMs) override;
    void KillTimer(std::uintptr_t timer) override;

    // DialogHost: message boxes, the end, the cursor, the port list.
    void ShowMessage(std::string_view text) override;
    bool AskOkCancel(std::string_view text) override;
    void EndDialog() override;
    void SetWaitCursor(bool on) override;
    void SetPortItems(const std::vector<std::string>& items) override;
    std::string LoadRememberedPort() override;
    void SaveRememberedPort(const std::string& boxText) override;
    std::string LoadRememberedAdapter() override;
    void SaveRememberedAdapter(const std::string& adapter) override;

    // Puts `text` in the port box, choosing the list item of that text if
    // there is one. Opens nothing.
    void SelectPort(const QString& text) { m_layer.SelectPort(text.toStdString()); }

    const QIcon& Icon() const { return m_hIcon; }

  protected:
    void reject() override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

  private:
    void ConnectCommands();

    QIcon m_hIcon;
    DialogControls m_controls;
    bool m_rememberPort = false;
    CZN62Dlg m_layer;
};

}  // namespace zn84
