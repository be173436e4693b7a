#include "app/main_dialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "app/app_icon.h"
#include "app/message_boxes.h"
#include "link/comm_port.h"
#include "res/dialog_template.h"

namespace zn84 {
namespace {

// The command map: which handler each command identifier runs.
struct CommandEntry {
    int id;
    void (CZN62Dlg::*handler)();
};

constexpr int kOkCommand = 1;

const CommandEntry kCommandMap[] = {
    {kOkCommand, &CZN62Dlg::OnOK},
    {ctl::kExit, &CZN62Dlg::OnBnClickedExit},
    {ctl::kOpen, &CZN62Dlg::OnBnClickedOpen},
    {ctl::kClose, &CZN62Dlg::OnBnClickedClose},
};

// Buttons that talk to the controller: usable only while the port is open,
// switched in this order.
constexpr int kPortButtons[] = {
    ctl::kSaveSettings, ctl::kInitializeSettings, ctl::kMonitor, ctl::kRead, ctl::kThClose,
    ctl::kThOpen,       ctl::kThIdle,             ctl::kThReturn, ctl::kBuzzOff,
};

// The same set in the order start-up disables it, before Open is enabled.
constexpr int kClosedAtStart[] = {
    ctl::kClose,   ctl::kMonitor, ctl::kSaveSettings, ctl::kInitializeSettings,
    ctl::kRead,    ctl::kThClose, ctl::kThOpen,       ctl::kThIdle,
    ctl::kThReturn, ctl::kBuzzOff,
};

constexpr int kComPortAtStart = 2;  // "COM3"

}  // namespace

CZN62Dlg::CZN62Dlg(QWidget* parent)
    : QDialog(parent,
              // A caption bar only: no system menu, no minimise, maximise or
              // close box. Exit and Escape are the ways out.
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_hIcon(MakeAppIcon()) {
    m_controls = BuildDialog(*this);
    ConnectCommands();
    InstallDialogMessageBoxes(this);
    OnInitDialog();
}

CZN62Dlg::~CZN62Dlg() = default;

bool CZN62Dlg::OnInitDialog() {
    setWindowIcon(m_hIcon);
    setWindowTitle(QStringLiteral("ZN84-DUZE") + QStringLiteral(" ") + QStringLiteral("1.0"));
    if (auto* port = m_controls.get<QComboBox>(ctl::kPort)) port->setCurrentIndex(kComPortAtStart);

    for (int id : kClosedAtStart) EnableDlgItem(id, false);
    EnableDlgItem(ctl::kOpen, true);

    // The monitor text puts a tab between each label and its value; one stop
    // every 5 x (average character width)^2 pixels lines the values up.
    if (auto* monitor = m_controls.get<QPlainTextEdit>(ctl::kMonitorText)) {
        const int w = MeasureBaseUnits(monitor->font()).char_width;
        monitor->setTabStopDistance(5.0 * w * w);
    }
    return true;
}

void CZN62Dlg::ConnectCommands() {
    for (const CommandEntry& entry : kCommandMap) {
        auto* button = m_controls.get<QAbstractButton>(entry.id);
        if (!button) continue;
        const int id = entry.id;
        connect(button, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
    }
    // Enter must never end the dialog or click a button: catch it in every
    // control before the control or QDialog acts on it.
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

void CZN62Dlg::OnCommand(int id) {
    for (const CommandEntry& entry : kCommandMap) {
        if (entry.id == id) {
            (this->*entry.handler)();
            return;
        }
    }
}

bool CZN62Dlg::eventFilter(QObject* watched, QEvent* event) {
    // Pop-up lists are windows of their own; Enter there picks an item.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::KeyPress && widget && widget->window() == this) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OnCommand(kOkCommand);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CZN62Dlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Focus starts on the first tab stop, the port box.
    if (QWidget* port = GetDlgItem(ctl::kPort)) port->setFocus(Qt::OtherFocusReason);
}

// Escape and the window manager's close request arrive here.
void CZN62Dlg::reject() { OnCommand(ctl::kExit); }

void CZN62Dlg::OnOK() {
    // Enter does nothing: a technician pressing it after typing a value must
    // not close the tool or send anything.
}

void CZN62Dlg::OnBnClickedExit() {
    // The port stays open until the process ends; nothing is sent.
    QDialog::reject();
}

void CZN62Dlg::OnBnClickedOpen() {
    if (!OpenCommPort(GetDlgItemText(ctl::kPort).toStdString())) return;
    EnableDlgItem(ctl::kOpen, false);
    EnableDlgItem(ctl::kClose, true);
    CheckDlgButton(ctl::kCurrent1, true);
    CheckDlgButton(ctl::kCurrent2, true);
    for (int id : kPortButtons) EnableDlgItem(id, true);
}

void CZN62Dlg::OnBnClickedClose() {
    CloseCommPort();
    EnableDlgItem(ctl::kClose, false);
    EnableDlgItem(ctl::kOpen, true);
    for (int id : kPortButtons) EnableDlgItem(id, false);
}

QString CZN62Dlg::GetDlgItemText(int id) const {
    QWidget* w = GetDlgItem(id);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text();
    if (auto* text = qobject_cast<QPlainTextEdit*>(w)) return text->toPlainText();
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentText();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
    return {};
}

void CZN62Dlg::SetDlgItemText(int id, const QString& text) {
    QWidget* w = GetDlgItem(id);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(text);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        plain->setPlainText(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        if (combo->isEditable()) combo->setEditText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(text);
    }
}

void CZN62Dlg::EnableDlgItem(int id, bool enable) {
    if (QWidget* w = GetDlgItem(id)) w->setEnabled(enable);
}

bool CZN62Dlg::IsDlgButtonChecked(int id) const {
    auto* button = m_controls.get<QAbstractButton>(id);
    return button && button->isChecked();
}

void CZN62Dlg::CheckDlgButton(int id, bool checked) {
    if (auto* button = m_controls.get<QAbstractButton>(id)) button->setChecked(checked);
}

}  // namespace zn84
