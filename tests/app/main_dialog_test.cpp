// The main dialog with its real widgets on Qt's offscreen platform, opening
// the simulator's pseudo-terminal through the real port code.
#include "app/main_dialog.h"
#include "tests/support/dialog_helpers.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <map>
#include <memory>

#include "link/comm_port.h"
#include "res/dialog_template.h"
#include "tests/support/recorded_messages.h"
#include "tests/support/running_sim.h"

using zn84::CZN62Dlg;
using zn84::test::Click;
using zn84::test::EnabledPushButtons;
namespace ctl = zn84::ctl;

namespace {

// Every control's enabled state, to show that a failed action changed none.
std::map<int, bool> EnabledStates(const CZN62Dlg& dlg) {
    // The map is ordered by id, so comparing two snapshots with == needs no sorting. Placeholder
    // ids are skipped because they name no single control.
    std::map<int, bool> states;
    for (const auto& control : zn84::MainDialogTemplate().controls) {
        if (control.id == zn84::kNoControlId) continue;
        states[control.id] = dlg.GetDlgItem(control.id)->isEnabled();
    }
    return states;
}

}  // namespace

// QtTest runs each private slot as a test case and calls cleanup after every one.
class MainDialogTest : public QObject {
    Q_OBJECT

  private slots:
    // Closing the port after each case makes every test start with g_hComm invalid, as
    // startsInThePortClosedState expects.
    void cleanup() { zn84::CloseCommPort(); }

    void startsInThePortClosedState() {
        CZN62Dlg dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("ZN84-DUZE 1.0"));
        // The port box starts with the text COM3 from the dialog itself.
        QCOMPARE(dlg.GetDlgItemText(ctl::kPort), QStringLiteral("COM3"));
        QCOMPARE(EnabledPushButtons(dlg), (QList<int>{ctl::kExit, ctl::kOpen}));
        for (int id : {ctl::kPwm, ctl::kSbus2, ctl::kSbus, ctl::kRs485}) {
            QVERIFY(!dlg.IsDlgButtonChecked(id));
        }
        for (int id : {ctl::kThrottleChannel, ctl::kStarterChannel, ctl::kFuelTrimChannel,
                       ctl::kIgnitionChannel}) {
            auto* list = qobject_cast<QComboBox*>(dlg.GetDlgItem(id));
            QVERIFY(list->isEnabled());
            // Index -1 means no channel is chosen yet in any of the four lists.
            QCOMPARE(list->currentIndex(), -1);
        }
        QCOMPARE(zn84::g_hComm, platform::kInvalidPort);
        // No close box or system menu: Exit and Escape are the ways out.
        QVERIFY(!(dlg.windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(dlg.windowFlags() & Qt::WindowSystemMenuHint));
        QVERIFY(!dlg.windowIcon().isNull());
    }

    void openAndCloseSwitchTheButtons() {
        zn84::test::RunningSim sim;
        CZN62Dlg dlg;
        zn84::test::RecordedMessages messages;
        // Current1 is cleared first so that finding it checked after Open shows Open set it.
        // Current3 is set to show Open leaves it alone.
        dlg.CheckDlgButton(ctl::kCurrent1, false);
        dlg.CheckDlgButton(ctl::kCurrent3, true);
        // The "(" rule: the text after the device path is a note, not the name.
        dlg.SetDlgItemText(ctl::kPort, QString::fromStdString(sim.Device()) + "(simulator)");

        Click(dlg, ctl::kOpen);
        QVERIFY(messages.texts.empty());
        QVERIFY(zn84::g_hComm != platform::kInvalidPort);
        QCOMPARE(EnabledPushButtons(dlg),
                 (QList<int>{ctl::kExit, ctl::kClose, ctl::kRead, ctl::kThClose, ctl::kThOpen,
                             ctl::kThIdle, ctl::kThReturn, ctl::kSaveSettings,
                             ctl::kInitializeSettings, ctl::kMonitor, ctl::kBuzzOff}));
        QVERIFY(dlg.IsDlgButtonChecked(ctl::kCurrent1));
        QVERIFY(dlg.IsDlgButtonChecked(ctl::kCurrent2));
        QVERIFY(dlg.IsDlgButtonChecked(ctl::kCurrent3));  // the others keep their state

        Click(dlg, ctl::kClose);
        QCOMPARE(zn84::g_hComm, platform::kInvalidPort);
        QCOMPARE(EnabledPushButtons(dlg), (QList<int>{ctl::kExit, ctl::kOpen}));
        QVERIFY(dlg.IsDlgButtonChecked(ctl::kCurrent1));
    }

    // Each row runs failedOpenChangesNothing once with the row's port text and expected message.
    void failedOpenChangesNothing_data() {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing device") << "/dev/zn84-missing"
                                        << "Open Err1";
        QTest::newRow("empty box") << ""
                                   << "Open Err1";
        QTest::newRow("not a serial line") << "/dev/null"
                                           << "Open Err2";
        // By the "(" rule the name before the parenthesis is empty, so this row fails like the
        // empty box with Open Err1.
        QTest::newRow("leading parenthesis") << "(/dev/null)"
                                             << "Open Err1";
    }
    void failedOpenChangesNothing() {
        QFETCH(QString, port);
        QFETCH(QString, message);
        CZN62Dlg dlg;
        zn84::test::RecordedMessages messages;
        dlg.CheckDlgButton(ctl::kCurrent1, false);
        dlg.SetDlgItemText(ctl::kPort, port);
        // Snapshot taken after the setup edits, so only Open's own effects are compared.
        const auto before = EnabledStates(dlg);

        Click(dlg, ctl::kOpen);
        QCOMPARE(messages.texts, std::vector<std::string>{message.toStdString()});
        QCOMPARE(zn84::g_hComm, platform::kInvalidPort);
        QVERIFY(EnabledStates(dlg) == before);
        // Unlike a successful open, a failed one leaves Current1 unchecked.
        QVERIFY(!dlg.IsDlgButtonChecked(ctl::kCurrent1));
    }

    void enterDoesNothingAndEscapeExits() {
        CZN62Dlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // Return and Enter are tried on an edit, the port box, the monitor text and the Exit
        // button; none may close the dialog.
        for (int id : {ctl::kThrottleClosed, ctl::kPort, ctl::kMonitorText, ctl::kExit}) {
            QWidget* w = dlg.GetDlgItem(id);
            w->setFocus();
            QTest::keyClick(w, Qt::Key_Return);
            QTest::keyClick(w, Qt::Key_Enter);
            QVERIFY2(dlg.isVisible(), qPrintable(QString::number(id)));
        }
        QVERIFY(dlg.GetDlgItemText(ctl::kMonitorText).isEmpty());  // no newline typed

        QTest::keyClick(dlg.GetDlgItem(ctl::kThrottleClosed), Qt::Key_Escape);
        QVERIFY(!dlg.isVisible());
        // Escape rejects the dialog, so its result is QDialog::Rejected.
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    }

    void closeRequestRunsExit() {
        CZN62Dlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // close() returns true only when the close request was accepted.
        QVERIFY(dlg.close());
        QVERIFY(!dlg.isVisible());
    }
};

// QTEST_MAIN supplies main. The moc include is needed because this Q_OBJECT class is declared in a
// source file.
QTEST_MAIN(MainDialogTest)
#include "main_dialog_test.moc"
