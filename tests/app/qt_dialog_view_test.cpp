// The main dialog with its real widgets on Qt's offscreen platform: what only
// Qt can show (window, keys, the port list's pop-up, fonts, real message
// boxes). What the dialog does is tested without Qt in tests/dialog.
#include "app/qt_dialog_view.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionFrame>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>
#include <map>
#include <memory>

#include "app/command_line.h"
#include "app/monitor_box.h"
#include "dialog/reply_timeout_advice.h"
#include "history/unit_history.h"
#include "link/app_message.h"
#include "link/comm_port.h"
#include "link/port_items.h"
#include "monitor/monitor_poll.h"
#include "monitor/monitor_record.h"
#include "platform/port_list.h"
#include "res/dialog_template.h"
#include "tests/support/dialog_helpers.h"
#include "tests/support/running_sim.h"
#include "tests/support/temp_folder.h"

using CZN62Dlg = zn84::QtDialogView;
using zn84::test::EnabledPushButtons;
namespace idc = zn84::idc;

namespace {

// A MON reply whose every value is as long as it can get: -32768 and
// -3276.8 in the 16-bit fields, 4294967295 and 1193046 : 28 : 15 in the
// 32-bit ones.
zn84::MonitorRecord WidestRecord() {
    const QByteArray s16 = "8000";
    const QByteArray u32 = "FFFFFFFF";
    const QByteArray payload =
        "M" + s16.repeated(11) + u32.repeated(2) + s16.repeated(10) + u32.repeated(2);
    return zn84::DecodeMonitorReply(payload.toStdString());
}

constexpr int kSensorBoxes[] = {idc::kCurrent1, idc::kCurrent2, idc::kCurrent3,   idc::kCurrent4,
                                idc::kVoltage1, idc::kVoltage2, idc::kFuelLevel1, idc::kFuelLevel2};

// Each non-empty line of a multi-line box, placed as the box draws it, in
// viewport pixels.
struct ShownLine {
    QString text;
    int left;
    int valueX;  // where the text after the tab starts; -1 without a tab
    int right;
    int bottom;
};

QList<ShownLine> ShownLines(const QPlainTextEdit& box) {
    QList<ShownLine> lines;
    for (QTextBlock block = box.document()->firstBlock(); block.isValid(); block = block.next()) {
        if (block.text().isEmpty()) continue;
        auto at = [&](qsizetype offset) {
            QTextCursor cursor(block);
            cursor.setPosition(block.position() + int(offset));
            return box.cursorRect(cursor);
        };
        const qsizetype tab = block.text().indexOf(u'\t');
        const QRect end = at(block.text().size());
        lines.append({block.text(), at(0).left(), tab < 0 ? -1 : at(tab + 1).left(), end.left(),
                      end.bottom() + 1});
    }
    return lines;
}

// Whether the whole of `line` shows in `box`: inside the viewport, clear
// of the document's margin on the right, and above the bottom edge unless
// only its width is in question.
void CheckWhole(const QPlainTextEdit& box, const ShownLine& line, bool widthOnly = false) {
    const int right = box.viewport()->width() - int(box.document()->documentMargin());
    QVERIFY2(line.right <= right,
             qPrintable(
                 QStringLiteral("%1: ends at %2 of %3").arg(line.text).arg(line.right).arg(right)));
    QVERIFY2(widthOnly || line.bottom <= box.viewport()->height(), qPrintable(line.text));
}

}  // namespace

class MainDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() { zn84::CloseCommPort(); }

    void startsInThePortClosedState() {
        CZN62Dlg dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("ZN84-DUZE 1.0"));
        QCOMPARE(dlg.GetDlgItemText(idc::kPort), QStringLiteral("COM3"));
        QCOMPARE(qobject_cast<QComboBox*>(dlg.GetDlgItem(idc::kPort))->currentIndex(), 2);
        QCOMPARE(EnabledPushButtons(dlg), (QList<int>{idc::kExit, idc::kOpen}));
        for (int id : {idc::kPwm, idc::kSbus2, idc::kSbus, idc::kRs485}) {
            QVERIFY(!dlg.IsDlgButtonChecked(id));
        }
        for (int id : {idc::kThrottleChannel, idc::kStarterChannel, idc::kFuelTrimChannel,
                       idc::kIgnitionChannel}) {
            auto* list = qobject_cast<QComboBox*>(dlg.GetDlgItem(id));
            QVERIFY(list->isEnabled());
            QCOMPARE(list->currentIndex(), -1);
        }
        QCOMPARE(zn84::g_hComm, platform::kInvalidPort);
        // No close box or system menu: Exit and Escape are the ways out.
        QVERIFY(!(dlg.windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(dlg.windowFlags() & Qt::WindowSystemMenuHint));
        QVERIFY(!dlg.windowIcon().isNull());
    }

    void enterDoesNothingAndEscapeExits() {
        CZN62Dlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        for (int id : {idc::kThrottleClosed, idc::kPort, idc::kMonitorText, idc::kExit}) {
            QWidget* w = dlg.GetDlgItem(id);
            w->setFocus();
            QTest::keyClick(w, Qt::Key_Return);
            QTest::keyClick(w, Qt::Key_Enter);
            QVERIFY2(dlg.isVisible(), qPrintable(QString::number(id)));
        }
        QVERIFY(dlg.GetDlgItemText(idc::kMonitorText).isEmpty());  // no newline typed

        QTest::keyClick(dlg.GetDlgItem(idc::kThrottleClosed), Qt::Key_Escape);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    }

    // After the template's COM ports, the ports present when the list opens;
    // the box's text stays as the user left it, even when its item is gone.
    void portListIsBroughtUpToDateWhenOpened() {
        CZN62Dlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto* port = qobject_cast<QComboBox*>(dlg.GetDlgItem(idc::kPort));
        QStringList present;
        for (const std::string& item :
             zn84::PortItems(zn84::PortsInOrder(platform::PresentSerialPorts()))) {
            present << QString::fromStdString(item);
        }
        QCOMPARE(port->count(), 20 + present.size());

        port->addItem(QStringLiteral("/dev/ttyUSB9(adapter since unplugged)"));
        port->setCurrentIndex(port->count() - 1);
        const QString chosen = port->currentText();
        QCOMPARE(port->toolTip(), chosen);
        // The longest item is one of the template's, so the list's width
        // shows whatever this machine has.
        port->setItemText(19, QStringLiteral("COM20(a name far longer than the port box is wide)"));

        const QSize boxSize = port->size();
        port->showPopup();
        QStringList items;
        for (int i = 0; i < port->count(); ++i) items << port->itemText(i);
        QCOMPARE(items.mid(20), present);
        QCOMPARE(port->currentText(), chosen);
        QCOMPARE(port->toolTip(), chosen);
        QTRY_VERIFY(port->view()->isVisible());
        const int needed = port->view()->fontMetrics().horizontalAdvance(port->itemText(19));
        QVERIFY2(port->view()->viewport()->width() >= needed,
                 qPrintable(
                     QStringLiteral("%1 < %2").arg(port->view()->viewport()->width()).arg(needed)));
        QCOMPARE(port->size(), boxSize);
        port->hidePopup();

        port->setEditText(
            QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00"));
        QCOMPARE(port->toolTip(), port->currentText());
    }

    // The widest sample, every sensor shown: each line whole, the values in
    // one column after the labels. The dialog as built, then the box as a
    // dialog built with a larger or another font would have it: the box
    // grows with the font's width, the template's tab rule with its square.
    // (How many lines fit the height is the template's matter, not the tab
    // stop's, and checked for the dialog as built.)
    void widestSampleFitsTheMonitorBox_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("points");
        QTest::newRow("dialog as built") << QString() << 0;
        QTest::newRow("sans 10 pt") << QStringLiteral("DejaVu Sans") << 10;
        QTest::newRow("sans 12 pt") << QStringLiteral("DejaVu Sans") << 12;
        QTest::newRow("serif 9 pt") << QStringLiteral("DejaVu Serif") << 9;
    }
    void widestSampleFitsTheMonitorBox() {
        QFETCH(QString, family);
        QFETCH(int, points);
        CZN62Dlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto* box = qobject_cast<QPlainTextEdit*>(dlg.GetDlgItem(idc::kMonitorText));
        if (!family.isEmpty()) {
            const QFont font(family, points);
            const zn84::ControlTemplate& place =
                *zn84::FindControl(zn84::MainDialogTemplate(), idc::kMonitorText);
            box->setFont(font);
            box->setGeometry(zn84::MapDialogRect(zn84::MeasureBaseUnits(font), place.x, place.y,
                                                 place.width, place.height));
            zn84::FitMonitorTabStop(*box);
        }
        for (int id : kSensorBoxes) dlg.CheckDlgButton(id, true);
        const zn84::MonitorRecord widest = WidestRecord();
        QVERIFY(widest.complete);
        zn84::ShowMonitorRecord(dlg, widest);
        QApplication::processEvents();

        const QList<ShownLine> lines = ShownLines(*box);
        QCOMPARE(lines.size(), 13 + 8 + 1);
        QVERIFY(lines[11].text.endsWith(QStringLiteral(" 4294967295 ml")));
        QVERIFY(lines[12].text.endsWith(QStringLiteral("\t1193046 : 28 : 15")));
        for (const ShownLine& line : lines) {
            CheckWhole(*box, line, !family.isEmpty());
            if (line.valueX >= 0) QCOMPARE(line.valueX, lines[0].valueX);
        }

        // The totals beside the box, in their own boxes.
        for (int id : {idc::kGeneratedPower, idc::kPowerConsumption, idc::kTotalTime}) {
            auto* total = qobject_cast<QPlainTextEdit*>(dlg.GetDlgItem(id));
            const QList<ShownLine> shown = ShownLines(*total);
            QCOMPARE(shown.size(), 1);
            CheckWhole(*total, shown[0]);
            QVERIFY2(shown[0].left >= 0, qPrintable(shown[0].text));
        }
        auto* fuel = qobject_cast<QLineEdit*>(dlg.GetDlgItem(idc::kTotalFuel));
        QCOMPARE(fuel->text(), QStringLiteral(" 4294967295"));
        QStyleOptionFrame frame;
        frame.initFrom(fuel);
        frame.lineWidth = fuel->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, fuel);
        const int room =
            fuel->style()->subElementRect(QStyle::SE_LineEditContents, &frame, fuel).width() - 4;
        QVERIFY(fuel->fontMetrics().horizontalAdvance(fuel->text()) <= room);
    }

    // A real message box in the middle of READ waits for the user: the
    // ordinary pointer over it, the wait cursor back once it is closed.
    void messageBoxDuringABusyCommandShowsThePointer() {
        CZN62Dlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QList<int> shapes;
        QTimer answer;
        connect(&answer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            const QCursor* cursor = QApplication::overrideCursor();
            shapes << (cursor ? int(cursor->shape()) : -1);
            box->button(QMessageBox::Ok)->click();
        });
        answer.start(20);
        dlg.OnCommand(idc::kRead);
        answer.stop();
        QCOMPARE(shapes, QList<int>{int(Qt::ArrowCursor)});
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    // --no-history on the command line reaches the layer: READ keeps no
    // snapshot; without it, one lands in $ZN84_HISTORY.
    void noHistoryOnTheCommandLineKeepsNoSnapshot() {
        for (const bool off : {true, false}) {
            zn84::test::TempFolder store("zn84-qt-history");
            qputenv("ZN84_HISTORY", QByteArray::fromStdString(store.Path()));
            const char* argv[] = {"zn84-duze", off ? "--no-history" : "--port=COM4"};
            zn84::QtDialogStartUp start = zn84::StartUpFromOptions(zn84::ParseCommandLine(2, argv));
            qunsetenv("ZN84_HISTORY");
            start.rememberPort = false;  // leave the user's own port memory alone
            zn84::test::RunningSim sim;
            CZN62Dlg dlg(start);
            dlg.SetDlgItemText(idc::kPort, QString::fromStdString(sim.Device()));
            dlg.OnCommand(idc::kOpen);
            dlg.OnCommand(idc::kRead);
            std::vector<zn84::history::UnitSummary> units;
            QCOMPARE(zn84::history::HistoryStore(store.Path()).Units(units), std::string());
            QCOMPARE(units.size(), off ? std::size_t{0} : std::size_t{1});
            zn84::CloseCommPort();
        }
    }

    // The wrong port opens, and READ meets silence: one real box, "RES TO"
    // on its first line and below it the port and what to check.
    void silentControllerShowsOneExplainedBox() {
        zn84::sim::FaultOptions silent;
        silent.silent = true;
        zn84::test::RunningSim sim(silent);
        CZN62Dlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        dlg.SetDlgItemText(idc::kPort, QString::fromStdString(sim.Device()));
        dlg.OnCommand(idc::kOpen);
        QVERIFY(dlg.GetDlgItem(idc::kClose)->isEnabled());
        QStringList shown;
        QTimer answer;
        connect(&answer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            shown << box->text();
            QCOMPARE(box->icon(), QMessageBox::Warning);
            box->button(QMessageBox::Ok)->click();
        });
        answer.start(20);
        dlg.OnCommand(idc::kRead);
        answer.stop();
        QCOMPARE(shown, QStringList{QString::fromStdString(
                            zn84::ReplyTimeoutText(sim.Device(), sim.Device()))});
        QVERIFY(shown[0].startsWith(QStringLiteral("RES TO\n")));
        QVERIFY(dlg.GetDlgItem(idc::kClose)->isEnabled());
    }

    // The heartbeat at the end of the monitor box says what it means when
    // the pointer rests on the box.
    void monitorBoxExplainsItsHeartbeat() {
        CZN62Dlg dlg;
        const QString tip = dlg.GetDlgItem(idc::kMonitorText)->toolTip();
        QVERIFY2(tip.contains(QStringLiteral("alternates between - and * with every sample")),
                 qPrintable(tip));
    }

    void closeRequestRunsExit() {
        CZN62Dlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QVERIFY(dlg.close());
        QVERIFY(!dlg.isVisible());
    }
};

QTEST_MAIN(MainDialogTest)
#include "qt_dialog_view_test.moc"
