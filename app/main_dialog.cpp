#include "app/main_dialog.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimerEvent>
#include <algorithm>
#include <iterator>
#include <optional>

#include "app/app_icon.h"
#include "app/busy_cursor.h"
#include "app/message_boxes.h"
#include "app/monitor_box.h"
#include "app/port_list.h"
#include "link/comm_port.h"
#include "monitor/data_log.h"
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
    {ctl::kMonitor, &CZN62Dlg::OnBnClickedMonitor},
    {ctl::kRead, &CZN62Dlg::OnBnClickedRead},
    {ctl::kThClose, &CZN62Dlg::OnBnClickedThClose},
    {ctl::kThOpen, &CZN62Dlg::OnBnClickedThOpen},
    {ctl::kThIdle, &CZN62Dlg::OnBnClickedThIdle},
    {ctl::kThReturn, &CZN62Dlg::OnBnClickedThReturn},
    {ctl::kSaveSettings, &CZN62Dlg::OnBnClickedSaveSettings},
    {ctl::kInitializeSettings, &CZN62Dlg::OnBnClickedInitializeSettings},
    {ctl::kBuzzOff, &CZN62Dlg::OnBnClickedBuzzOff},
    {ctl::kPwm, &CZN62Dlg::OnBnClickedPwm},
    {ctl::kSbus2, &CZN62Dlg::OnBnClickedSbus2},
    {ctl::kSbus, &CZN62Dlg::OnBnClickedSbus},
    {ctl::kRs485, &CZN62Dlg::OnBnClickedRs485},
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

// Commands that hold the dialog through a whole run of exchanges.
constexpr int kBusyCommands[] = {ctl::kRead, ctl::kSaveSettings, ctl::kInitializeSettings};

// Replaces what follows the template's items in the port box with the ports
// present now, leaving the box's text as the user left it.
void RefreshPortList(QComboBox& box) {
    const int fixed = static_cast<int>(FindComboItems(MainDialogTemplate(), ctl::kPort).size());
    const QString text = box.currentText();

    const QSignalBlocker quiet(box);
    while (box.count() > fixed) box.removeItem(box.count() - 1);
    box.addItems(PortItems(PresentSerialPorts()));
    // Removing the chosen item makes Qt choose another and show its text.
    if (box.currentText() != text) {
        const int index = box.findText(text, Qt::MatchExactly);
        box.setCurrentIndex(index);
        if (index < 0) box.setEditText(text);
    }

    // The list is as wide as its longest item, so a port's note can be read
    // whole; the box itself keeps its template size.
    const QFontMetrics metrics(box.view()->font());
    int widest = 0;
    for (int i = 0; i < box.count(); ++i) {
        widest = std::max(widest, metrics.horizontalAdvance(box.itemText(i)));
    }
    QAbstractItemView& list = *box.view();
    const int chrome = 2 * list.frameWidth() + list.verticalScrollBar()->sizeHint().width() +
                       4 * metrics.averageCharWidth();
    list.setMinimumWidth(std::max(box.width(), widest + chrome));
}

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
    // A port whose device went away is closed by the link; the buttons then
    // show what is possible without a port.
    SetPortGoneHandler([this] { ShowPortClosed(); });
    OnInitDialog();
}

CZN62Dlg::~CZN62Dlg() { SetPortGoneHandler({}); }

bool CZN62Dlg::OnInitDialog() {
    setWindowIcon(m_hIcon);
    setWindowTitle(QStringLiteral("ZN84-DUZE") + QStringLiteral(" ") + QStringLiteral("1.0"));
    if (auto* port = m_controls.get<DropDownCombo>(ctl::kPort)) {
        // A long name or port note does not fit the box: its tooltip shows
        // the whole text.
        connect(port, &QComboBox::currentTextChanged, port,
                [port](const QString& text) { port->setToolTip(text); });
        connect(port, &DropDownCombo::aboutToShowPopup, port, [port] { RefreshPortList(*port); });
        RefreshPortList(*port);
        port->setCurrentIndex(kComPortAtStart);
    }

    for (int id : kClosedAtStart) EnableDlgItem(id, false);
    EnableDlgItem(ctl::kOpen, true);

    if (auto* monitor = m_controls.get<QPlainTextEdit>(ctl::kMonitorText)) {
        FitMonitorTabStop(*monitor);
    }
    return true;
}

void CZN62Dlg::SelectPort(const QString& text) {
    auto* port = m_controls.get<QComboBox>(ctl::kPort);
    if (!port) return;
    const int index = port->findText(text, Qt::MatchExactly);
    port->setCurrentIndex(index);
    if (index < 0) port->setEditText(text);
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
        if (entry.id != id) continue;
        const bool busy = std::find(std::begin(kBusyCommands), std::end(kBusyCommands), id) !=
                          std::end(kBusyCommands);
        std::optional<BusyCursor> cursor;
        if (busy) cursor.emplace();
        (this->*entry.handler)();
        return;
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

// The monitor's timer belongs to the window and ends with it; the monitor's
// state is left as it was, since the process ends next.
void CZN62Dlg::done(int result) {
    if (g_bMonitoring) KillTimer(g_nTimerId);
    QDialog::done(result);
}

void CZN62Dlg::OnOK() {
    // Enter does nothing: a technician pressing it after typing a value must
    // not close the tool or send anything.
}

void CZN62Dlg::OnBnClickedExit() {
    // The last row logged stays; the file gets its end byte. The port stays
    // open until the process ends, and nothing is sent.
    CloseDataLog();
    QDialog::reject();
}

void CZN62Dlg::OnBnClickedMonitor() { OnMonitorButton(*this, *this); }

void CZN62Dlg::OnTimer() { OnMonitorTick(*this, *this); }

std::uintptr_t CZN62Dlg::SetTimer(unsigned /*id*/, unsigned intervalMs) {
    const int timer = startTimer(static_cast<int>(intervalMs), Qt::PreciseTimer);
    return static_cast<std::uintptr_t>(timer);
}

void CZN62Dlg::KillTimer(std::uintptr_t timer) {
    if (timer != 0) killTimer(static_cast<int>(timer));
}

void CZN62Dlg::timerEvent(QTimerEvent* event) {
    if (static_cast<std::uintptr_t>(event->timerId()) == g_nTimerId) {
        OnTimer();
        return;
    }
    QDialog::timerEvent(event);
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
    ShowPortClosed();
}

void CZN62Dlg::ShowPortClosed() {
    EnableDlgItem(ctl::kClose, false);
    EnableDlgItem(ctl::kOpen, true);
    for (int id : kPortButtons) EnableDlgItem(id, false);
}

QString CZN62Dlg::GetDlgItemText(int id) const {
    QWidget* w = GetDlgItem(id);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text();
    if (auto* text = qobject_cast<QPlainTextEdit*>(w)) {
        // Lines end in CR LF in the dialog's texts; the editor keeps LF only.
        return text->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    }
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
        QString lines = text;
        plain->setPlainText(lines.replace(QLatin1String("\r\n"), QLatin1String("\n")));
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

bool CZN62Dlg::HasControl(int id) const { return GetDlgItem(id) != nullptr; }

std::string CZN62Dlg::ControlBytes(int id) const {
    // Each UTF-16 unit up to U+00FF goes out as its byte: the inverse of
    // showing reply bytes as Latin-1, so values read from the controller go
    // back byte for byte. A unit beyond one byte becomes SUB (0x1A), which no
    // write sends, rather than its low 8 bits: "ă" (U+0103) would otherwise
    // become ETX and end the frame early.
    constexpr char kUnsendable = 0x1A;
    const QString text = GetDlgItemText(id);
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (QChar c : text) {
        bytes.push_back(c.unicode() <= 0xFF ? static_cast<char>(c.unicode()) : kUnsendable);
    }
    return bytes;
}

void CZN62Dlg::SetControlBytes(int id, std::string_view bytes) {
    SetDlgItemText(id, QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

void CZN62Dlg::EnableControl(int id, bool enable) { EnableDlgItem(id, enable); }

bool CZN62Dlg::IsControlChecked(int id) const { return IsDlgButtonChecked(id); }

void CZN62Dlg::SetControlChecked(int id, bool checked) { CheckDlgButton(id, checked); }

void CZN62Dlg::SelectItem(int id, int index) {
    if (auto* combo = m_controls.get<QComboBox>(id)) {
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
    }
}

}  // namespace zn84
