// The settings handlers behind the real dialog on Qt's offscreen platform:
// its widgets as the controls, its command map, its message boxes.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <string>
#include <vector>

#include "app/qt_dialog_view.h"
#include "link/app_message.h"
#include "link/comm_port.h"
#include "link/port_messages.h"
#include "res/dialog_template.h"
#include "tests/settings/scripted_controller.h"
#include "tests/support/dialog_helpers.h"
#include "tests/support/recorded_messages.h"
#include "tests/support/recording_peer.h"
#include "tests/support/running_sim.h"

using CZN62Dlg = zn84::QtDialogView;
using zn84::test::Click;
namespace idc = zn84::idc;

namespace {

void Type(CZN62Dlg& dlg, int id, const QString& text) {
    auto* edit = qobject_cast<QLineEdit*>(dlg.GetDlgItem(id));
    QVERIFY(edit);
    edit->clear();
    QTest::keyClicks(edit, text);
}

void OpenPort(CZN62Dlg& dlg, const std::string& device) {
    dlg.SetDlgItemText(idc::kPort, QString::fromStdString(device));
    Click(dlg, idc::kOpen);
    QVERIFY(zn84::g_hComm != platform::kInvalidPort);
}

// Presses Enter in the next modal box as soon as it is up (it runs its own
// event loop), and keeps the box's text. Gives up after about three seconds.
void PressEnterInNextBox(std::shared_ptr<QString> text, int triesLeft = 300) {
    QTimer::singleShot(10, [text, triesLeft] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            if (triesLeft > 0) PressEnterInNextBox(text, triesLeft - 1);
            return;
        }
        *text = box->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
}

// Answers the confirmations OK while it lives.
struct ConfirmOk {
    ConfirmOk() : previous(zn84::SetAppConfirmHandler([](std::string_view) { return true; })) {}
    ~ConfirmOk() { zn84::SetAppConfirmHandler(previous); }
    zn84::AppConfirmHandler previous;
};

}  // namespace

class SettingsDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() { zn84::CloseCommPort(); }

    void readSaveAndReadBack() {
        zn84::test::RunningSim sim;
        CZN62Dlg dlg;
        zn84::test::RecordedMessages messages;  // after the dialog: it installs its own boxes
        OpenPort(dlg, sim.Device());

        Click(dlg, idc::kRead);
        QCOMPARE(dlg.GetDlgItemText(idc::kThrottleClosed), QStringLiteral("1100"));
        QCOMPARE(dlg.GetDlgItemText(1021), QStringLiteral("122"));
        QCOMPARE(dlg.GetDlgItemText(idc::kIdentification),
                 QStringLiteral("ZN84E  V107  00412783      "));
        QCOMPARE(dlg.GetDlgItemText(idc::kStarterChannel), QStringLiteral("2"));
        QVERIFY(dlg.IsDlgButtonChecked(idc::kPwm));
        QVERIFY(!dlg.GetDlgItem(idc::kThrottleChannel)->isEnabled());
        QVERIFY(dlg.GetDlgItemText(idc::kTotalFuel).endsWith(QStringLiteral("\r\n")));

        Type(dlg, idc::kThrottleClosed, QStringLiteral("1234"));
        Type(dlg, 1020, QStringLiteral("99"));
        Click(dlg, idc::kSbus);
        qobject_cast<QComboBox*>(dlg.GetDlgItem(idc::kStarterChannel))->setCurrentIndex(16);
        {
            ConfirmOk ok;
            Click(dlg, idc::kSaveSettings);
        }
        QVERIFY2(messages.texts.empty(), messages.texts.empty() ? "" : messages.texts[0].c_str());

        // Clear what Save's own READ filled in, so that only a new READ can
        // bring the values back.
        dlg.SetDlgItemText(idc::kThrottleClosed, QString());
        dlg.SetDlgItemText(1020, QString());
        Click(dlg, idc::kPwm);
        Click(dlg, idc::kRead);
        QCOMPARE(dlg.GetDlgItemText(idc::kThrottleClosed), QStringLiteral("1234"));
        QCOMPARE(dlg.GetDlgItemText(1020), QStringLiteral("99"));
        QCOMPARE(dlg.GetDlgItemText(idc::kStarterChannel), QStringLiteral("17"));
        QVERIFY(dlg.IsDlgButtonChecked(idc::kSbus));
        QVERIFY(!dlg.IsDlgButtonChecked(idc::kPwm));
        QVERIFY(dlg.GetDlgItem(idc::kThrottleChannel)->isEnabled());
        QCOMPARE(sim.Server().WithModel(
                     [](zn84::sim::ControllerModel& m) { return m.Permanent().throttleClosedUs; }),
                 1234);
        QVERIFY(messages.texts.empty());
    }

    // The adapter is pulled in the middle of READ: one message, the port is
    // closed by the tool itself, and READ goes no further.
    void unplugMidReadStopsItWithOneMessage() {
        zn84::sim::FaultOptions unplug;
        unplug.hangupAfter = 3;
        zn84::test::RunningSim sim(unplug);
        CZN62Dlg dlg;
        zn84::test::RecordedMessages messages;
        OpenPort(dlg, sim.Device());

        QElapsedTimer took;
        took.start();
        Click(dlg, idc::kRead);
        // A READ that went on would meet 20 more failed exchanges.
        QVERIFY2(took.elapsed() < 3000, qPrintable(QString::number(took.elapsed())));
        QCOMPARE(messages.texts, std::vector<std::string>{zn84::PortGoneMessage(sim.Device())});
        QCOMPARE(zn84::g_hComm, platform::kInvalidPort);
        QCOMPARE(zn84::test::EnabledPushButtons(dlg), (QList<int>{idc::kExit, idc::kOpen}));
        QCOMPARE(sim.Stop(), zn84::sim::Server::EndReason::kHungUp);
        QCOMPARE(sim.Server().RepliesSent(), 3u);

        // Back again: Open and READ work.
        zn84::test::RunningSim replugged;
        OpenPort(dlg, replugged.Device());
        Click(dlg, idc::kRead);
        QCOMPARE(dlg.GetDlgItemText(idc::kThrottleClosed), QStringLiteral("1100"));
        QCOMPARE(messages.texts.size(), std::size_t{1});
    }

    void enterOnTheConfirmationCancels() {
        zn84::test::RunningSim sim;
        CZN62Dlg dlg;
        zn84::test::RecordedMessages messages;
        OpenPort(dlg, sim.Device());

        for (int button : {idc::kSaveSettings, idc::kInitializeSettings}) {
            auto asked = std::make_shared<QString>();
            PressEnterInNextBox(asked);
            Click(dlg, button);
            QVERIFY2(asked->endsWith(QStringLiteral("settings ?")), qPrintable(*asked));
        }
        QCOMPARE(sim.Server().RepliesSent(), 0u);
        QVERIFY(messages.texts.empty());
    }

    void buttonsAndCommandsSendTheirSettings() {
        zn84::test::ScriptedController controller;
        zn84::test::RecordingPeer peer(controller.Responder());
        CZN62Dlg dlg;
        zn84::test::RecordedMessages messages;
        OpenPort(dlg, peer.Device());
        dlg.SetDlgItemText(idc::kThrottleClosed, QStringLiteral("1100"));
        dlg.SetDlgItemText(idc::kThrottleIdle, QStringLiteral("1250"));
        dlg.SetDlgItemText(idc::kThrottleOpen, QStringLiteral("1900"));
        dlg.SetDlgItemText(idc::kThrottleStart, QStringLiteral("30"));
        dlg.SetDlgItemText(idc::kIdlingSpeed, QStringLiteral("2800"));
        dlg.SetDlgItemText(idc::kMaxSpeed, QStringLiteral("7000"));

        Click(dlg, idc::kThClose);
        Click(dlg, idc::kThIdle);
        Click(dlg, idc::kThOpen);
        Click(dlg, idc::kThReturn);
        Click(dlg, idc::kBuzzOff);
        Click(dlg, idc::kRs485);
        // Commands no control carries; 1044 and 1045 have no edits to use.
        for (int id : {1034, 1047, 1085, 1072, 1044, 1045}) dlg.OnCommand(id);
        // 1072 has no channel chosen: refused, not sent bare.
        QCOMPARE(peer.Commands(),
                 (std::vector<std::string>{"tl 1100", "ti 1250", "th 1900", "tf", "bzoff", "ts 30",
                                           "is 2800", "ms 7000"}));
        QCOMPARE(messages.texts,
                 std::vector<std::string>{"Throttle: the box is empty, so nothing was sent."});
        messages.texts.clear();

        peer.Clear();
        qobject_cast<QComboBox*>(dlg.GetDlgItem(idc::kFuelTrimChannel))->setCurrentIndex(9);
        {
            ConfirmOk ok;
            Click(dlg, idc::kSaveSettings);
        }
        // Only the settings that hold a value go out; the empty ones are
        // named together once Save has read everything back.
        const auto sent = peer.Commands();
        QVERIFY(sent.size() > 9);
        const std::vector<std::string> writes(sent.begin(), sent.begin() + 9);
        QCOMPARE(writes,
                 (std::vector<std::string>{"tl2 1100", "ti2 1250", "th2 1900", "ts2 30", "is 2800",
                                           "ms 7000", "trmcw 10", "commw 2", "ppw9417"}));
        QCOMPARE(messages.texts.size(), std::size_t{1});
        for (const char* named : {"End of Starting Mode", "Head temperature compensation",
                                  "Altitude Correction", "Starter:", "Ignition switch:"}) {
            QVERIFY2(messages.texts[0].find(named) != std::string::npos, named);
        }
    }

    // Paste and programmatic text pass the digit filter. A character that
    // does not fit one byte must not reach the line as its low 8 bits: "ă"
    // (U+0103) would become ETX and the controller would take "80".
    void textsThatCannotBeSentStayOffTheLine() {
        zn84::test::ScriptedController controller;
        zn84::test::RecordingPeer peer(controller.Responder());
        CZN62Dlg dlg;
        zn84::test::RecordedMessages messages;
        OpenPort(dlg, peer.Device());
        for (const QString& text : {QStringLiteral("80\u01035"), QStringLiteral("80\u01425"),
                                    QStringLiteral("80\u00e95"), QStringLiteral("80\u00035")}) {
            messages.texts.clear();
            dlg.SetDlgItemText(idc::kMaxSpeed, text);
            dlg.OnCommand(1085);
            QVERIFY2(peer.Wire().empty(), qPrintable(text));
            QCOMPARE(messages.texts.size(), std::size_t{1});
            QVERIFY(messages.texts[0].rfind("Max Speed [rpm]:", 0) == 0);
        }
        // What the controller reported still goes back byte for byte.
        dlg.SetDlgItemText(idc::kMaxSpeed, QStringLiteral(" 7500"));
        dlg.OnCommand(1085);
        QCOMPARE(peer.Commands(), std::vector<std::string>{"ms  7500"});
    }
};

QTEST_MAIN(SettingsDialogTest)
#include "settings_dialog_test.moc"
