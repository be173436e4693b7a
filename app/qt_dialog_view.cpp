/*
 * Builds the widgets of the dialog template, connects each template button that the layer has a
 * command for to OnCommand, and passes Enter, Escape, close requests, timer ticks and port-list
 * openings to the CZN62Dlg layer it owns. The layer calls back through the DialogAccess,
 * MonitorTimer and DialogHost seams implemented here: control text and checks by identifier, Qt
 * timers, message boxes, the wait cursor, the port list, and the port and adapter remembered in
 * QSettings. In the constructor the controls are built first, then the layer's OnInitDialog runs,
 * and the monitor's tab stop is fitted last.
 */
#include "app/qt_dialog_view.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSettings>
#include <QSignalBlocker>
#include <QTimerEvent>
#include <algorithm>

#include "app/app_icon.h"
#include "app/message_boxes.h"
#include "app/monitor_box.h"
#include "dialog/control_tips.h"
#include "dialog/payload_text.h"
#include "res/dialog_template.h"

namespace zn84 {
namespace {

QString FromNames(std::string_view name) {
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// Where the last port that opened is kept, per user.
QSettings PortMemory() {
    return QSettings(FromNames(kPortMemory.organization), FromNames(kPortMemory.application));
}
const QString kPortKey = FromNames(kPortMemory.value);
const QString kAdapterKey = FromNames(kPortMemory.adapterValue);

// The list is as wide as its longest item, so a port's note can be read
// whole; the box itself keeps its template size.
void WidenList(QComboBox& box) {
    const QFontMetrics metrics(box.view()->font());
    int widest = 0;
    for (int i = 0; i < box.count(); ++i) {
        widest = std::max(widest, metrics.horizontalAdvance(box.itemText(i)));
    }
    QAbstractItemView& list = *box.view();
    // Room beyond the text: both frame edges, a scroll bar's width whether it is shown or not, and
    // four average characters. E.g. widest item 300 px, frame 1, bar 15, char 7: 300 + 2 + 15 + 28
    // = 345.
    const int chrome = 2 * list.frameWidth() + list.verticalScrollBar()->sizeHint().width() +
                       4 * metrics.averageCharWidth();
    // The list is never narrower than the closed box.
    list.setMinimumWidth(std::max(box.width(), widest + chrome));
}

}  // namespace

QtDialogView::QtDialogView(const StartUp& start, QWidget* parent)
    : QDialog(parent,
              // A caption bar only: no system menu, no minimise, maximise or
              // close box. Exit and Escape are the ways out.
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_hIcon(MakeAppIcon()),
      m_rememberPort(start.rememberPort),
      m_layer(*this, *this, *this) {
    // m_layer was built in the initialiser list before any control existed; the controls are made
    // here, before ConnectCommands and the layer's start-up use them.
    m_controls = BuildDialog(*this);
    ConnectCommands();

    setWindowIcon(m_hIcon);
    // "ZN84-DUZE 1.0": the template's caption, which carries the one version.
    const std::string_view caption = MainDialogTemplate().caption;
    setWindowTitle(QString::fromLatin1(caption.data(), static_cast<qsizetype>(caption.size())));
    if (auto* port = m_controls.get<DropDownCombo>(idc::kPort)) {
        // A long name or port note does not fit the box: its tooltip shows
        // the whole text.
        connect(port, &QComboBox::currentTextChanged, port,
                [port](const QString& text) { port->setToolTip(text); });
        // The layer hears of each opening before the list is drawn, so it can refill the list
        // through SetPortItems.
        connect(port, &DropDownCombo::aboutToShowPopup, this,
                [this] { m_layer.OnPortListOpening(); });
    }
    if (auto* monitor = m_controls.get<QPlainTextEdit>(idc::kMonitorText)) {
        monitor->setToolTip(QString::fromUtf8(kMonitorBoxTip));
    }

    // The history folder is set before the layer's start-up runs.
    m_layer.SetHistoryFolder(start.historyFolder);
    // An empty optional when no --port was given.
    m_layer.OnInitDialog(start.port);

    if (auto* monitor = m_controls.get<QPlainTextEdit>(idc::kMonitorText)) {
        // Fitted once, after the layer's start-up; a later change of font or width keeps this
        // stop.
        FitMonitorTabStop(*monitor);
    }
}

QtDialogView::~QtDialogView() = default;

void QtDialogView::ConnectCommands() {
    for (const ControlTemplate& control : MainDialogTemplate().controls) {
        // Only controls that the command map names get a click handler.
        if (!CZN62Dlg::HasCommand(control.id)) continue;
        auto* button = m_controls.get<QAbstractButton>(control.id);
        // A commanded id whose widget is not a button is skipped.
        if (!button) continue;
        const int id = control.id;
        // The id is captured by value, so the lambda does not depend on the template entry.
        connect(button, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
    }
    // Enter must never end the dialog or click a button: catch it in every
    // control before the control or QDialog acts on it.
    installEventFilter(this);
    // The filter goes on the children that exist now, after BuildDialog has made them.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

bool QtDialogView::eventFilter(QObject* watched, QEvent* event) {
    // Pop-up lists are windows of their own; Enter there picks an item.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::KeyPress && widget && widget->window() == this) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter becomes the OK command (1) and is consumed, so QDialog's default-button
            // handling never sees it.
            OnCommand(kOkCommand);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void QtDialogView::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Focus starts on the first tab stop, the port box.
    if (QWidget* port = GetDlgItem(idc::kPort)) port->setFocus(Qt::OtherFocusReason);
}

// Escape and the window manager's close request arrive here.
void QtDialogView::reject() { OnCommand(idc::kExit); }

void QtDialogView::done(int result) {
    // The layer is torn down before QDialog ends the dialog; every way out through QDialog reaches
    // here, EndDialog included.
    m_layer.OnDestroy();
    QDialog::done(result);
}

std::uintptr_t QtDialogView::SetTimer(unsigned /*id*/, unsigned intervalMs) {
    // The id argument is ignored because Qt chooses the timer id; startTimer gives 0 when it
    // fails, and KillTimer treats 0 as no timer.
    const int timer = startTimer(static_cast<int>(intervalMs), Qt::PreciseTimer);
    return static_cast<std::uintptr_t>(timer);
}

void QtDialogView::KillTimer(std::uintptr_t timer) {
    if (timer != 0) killTimer(static_cast<int>(timer));
}

void QtDialogView::timerEvent(QTimerEvent* event) {
    // Only the timer recorded in g_nTimerId ticks the layer; any other timer goes to QDialog.
    if (static_cast<std::uintptr_t>(event->timerId()) == g_nTimerId) {
        m_layer.OnTimer();
        return;
    }
    QDialog::timerEvent(event);
}

void QtDialogView::ShowMessage(std::string_view text) { ShowWarningBox(this, text); }

bool QtDialogView::AskOkCancel(std::string_view text) { return AskOkCancelBox(this, text); }

// Calls QDialog::reject directly rather than the override, which would send the Exit command back
// to the layer; done still runs OnDestroy.
void QtDialogView::EndDialog() { QDialog::reject(); }

void QtDialogView::SetWaitCursor(bool on) {
    if (on) {
        // Qt stacks override cursors, so each on needs exactly one off to restore the previous
        // cursor.
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void QtDialogView::SetPortItems(const std::vector<std::string>& items) {
    auto* box = m_controls.get<QComboBox>(idc::kPort);
    if (!box) return;
    // The template's own items stay at the top and only those after them are replaced. E.g. 2
    // template items in a box of 5: the last 3 go, then the new items are appended.
    const int fixed = static_cast<int>(FindComboItems(MainDialogTemplate(), idc::kPort).size());
    // The typed or chosen text, kept so it can be restored after the refill.
    const QString text = box->currentText();

    // With signals blocked for the whole refill, neither the layer nor the tooltip connection sees
    // the interim changes, so the tooltip is not updated here.
    const QSignalBlocker quiet(box);
    while (box->count() > fixed) box->removeItem(box->count() - 1);
    for (const std::string& item : items) box->addItem(QString::fromStdString(item));
    // Removing the chosen item makes Qt choose another and show its text.
    if (box->currentText() != text) {
        // If the text is still an item, that item is chosen; otherwise the choice is cleared to -1
        // and the text goes back into the edit field.
        const int index = box->findText(text, Qt::MatchExactly);
        box->setCurrentIndex(index);
        if (index < 0) box->setEditText(text);
    }
    // Widened after every refill, since the longest item may have changed.
    WidenList(*box);
}

QtDialogStartUp StartUpFromOptions(const StartOptions& options) {
    QtDialogStartUp start;
    // The argument is read in the system's local encoding and stored as UTF-8.
    if (options.hasPort) start.port = QString::fromLocal8Bit(options.port).toStdString();
    start.rememberPort = true;
    start.historyFolder = HistoryFolderFor(options);
    return start;
}

std::string QtDialogView::LoadRememberedAdapter() {
    // With memory off, loads give an empty string and saves do nothing.
    if (!m_rememberPort) return {};
    return PortMemory().value(kAdapterKey).toString().toStdString();
}

void QtDialogView::SaveRememberedAdapter(const std::string& adapter) {
    if (!m_rememberPort) return;
    QSettings memory = PortMemory();
    memory.setValue(kAdapterKey, QString::fromStdString(adapter));
    // Writes the value out to storage now.
    memory.sync();
}

std::string QtDialogView::LoadRememberedPort() {
    if (!m_rememberPort) return {};
    return PortMemory().value(kPortKey).toString().toStdString();
}

void QtDialogView::SaveRememberedPort(const std::string& boxText) {
    if (!m_rememberPort) return;
    QSettings memory = PortMemory();
    memory.setValue(kPortKey, QString::fromStdString(boxText));
    memory.sync();
}

QString QtDialogView::GetDlgItemText(int id) const {
    QWidget* w = GetDlgItem(id);
    // Widget types are tried in order; a missing id or an unknown type gives an empty string.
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

void QtDialogView::SetDlgItemText(int id, const QString& text) {
    QWidget* w = GetDlgItem(id);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(text);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        QString lines = text;
        // CR LF becomes LF, the reverse of GetDlgItemText.
        plain->setPlainText(lines.replace(QLatin1String("\r\n"), QLatin1String("\n")));
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // A non-editable combo keeps its current choice; its text is not set here.
        if (combo->isEditable()) combo->setEditText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(text);
    }
}

void QtDialogView::EnableDlgItem(int id, bool enable) {
    if (QWidget* w = GetDlgItem(id)) w->setEnabled(enable);
}

bool QtDialogView::IsDlgButtonChecked(int id) const {
    auto* button = m_controls.get<QAbstractButton>(id);
    // A missing or non-button control reads as unchecked.
    return button && button->isChecked();
}

void QtDialogView::CheckDlgButton(int id, bool checked) {
    if (auto* button = m_controls.get<QAbstractButton>(id)) button->setChecked(checked);
}

bool QtDialogView::HasControl(int id) const { return GetDlgItem(id) != nullptr; }

std::string QtDialogView::ControlBytes(int id) const {
    const QString text = GetDlgItemText(id);
    // utf16() gives the string's UTF-16 code units, and size() counts code units, not characters.
    return PayloadBytes(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                            static_cast<std::size_t>(text.size())));
}

void QtDialogView::SetControlBytes(int id, std::string_view bytes) {
    SetDlgItemText(id, QString::fromStdU16String(TextFromPayloadBytes(bytes)));
}

// Plain UTF-8 of the control's text, with no PayloadBytes conversion.
std::string QtDialogView::ControlUtf8(int id) const { return GetDlgItemText(id).toStdString(); }

void QtDialogView::SetControlUtf8(int id, std::string_view utf8) {
    SetDlgItemText(id, QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

void QtDialogView::EnableControl(int id, bool enable) { EnableDlgItem(id, enable); }

bool QtDialogView::IsControlChecked(int id) const { return IsDlgButtonChecked(id); }

void QtDialogView::SetControlChecked(int id, bool checked) { CheckDlgButton(id, checked); }

void QtDialogView::SelectItem(int id, int index) {
    if (auto* combo = m_controls.get<QComboBox>(id)) {
        // An index outside the list clears the choice rather than being passed to Qt. E.g. 5 in a
        // 3-item box selects nothing.
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
    }
}

}  // namespace zn84
