// MONITOR in the real dialog with its real timer, against the simulator on a
// pseudo-terminal, on Qt's offscreen platform.
#include <QAbstractButton>
#include <QtTest>
#include <string>
#include <vector>

#include "app/qt_dialog_view.h"
#include "link/app_message.h"
#include "link/comm_port.h"
#include "link/port_messages.h"
#include "monitor/data_log.h"
#include "res/dialog_template.h"
#include "tests/monitor/monitor_fakes.h"
#include "tests/support/dialog_helpers.h"
#include "tests/support/running_sim.h"

using CZN62Dlg = zn84::QtDialogView;
using zn84::test::Click;
using zn84::test::EnabledPushButtons;
namespace idc = zn84::idc;

namespace {

// Message boxes that keep the event loop turning while they are "open", as a
// real box does, and note what they said.
class SpinningMessages {
  public:
    explicit SpinningMessages(int openMs)
        : previous_(zn84::SetAppMessageHandler([this, openMs](std::string_view text) {
              texts.emplace_back(text);
              QTest::qWait(openMs);
          })) {}
    ~SpinningMessages() { zn84::SetAppMessageHandler(previous_); }
    SpinningMessages(const SpinningMessages&) = delete;
    SpinningMessages& operator=(const SpinningMessages&) = delete;

    std::vector<std::string> texts;

  private:
    zn84::AppMessageHandler previous_;
};

}  // namespace

class MonitorDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void init() { zn84::test::ResetMonitorState(logs_.Path()); }
    void cleanup() {
        zn84::CloseCommPort();
        zn84::test::ResetMonitorState("");
        for (const std::string& name : logs_.Names()) ::unlink((logs_.Path() + "/" + name).c_str());
    }

    void showsSamplesAndStopsOnceWhenTheLineGoes() {
        zn84::test::RunningSim sim;
        CZN62Dlg dlg;
        SpinningMessages messages(700);
        dlg.SetDlgItemText(idc::kPort, QString::fromStdString(sim.Device()));
        Click(dlg, idc::kOpen);

        Click(dlg, idc::kMonitor);
        QCOMPARE(dlg.GetDlgItemText(idc::kMonitor), QStringLiteral("Mon Stop"));
        QCOMPARE(EnabledPushButtons(dlg), (QList<int>{idc::kExit, idc::kMonitor}));
        QTest::qWait(1500);
        // One sample per 500 ms: the first reply is read at 500 ms. Never
        // more; fewer only when a loaded machine delays the timer.
        QVERIFY2(sim.Server().RepliesSent() >= 1 && sim.Server().RepliesSent() <= 4,
                 qPrintable(QString::number(sim.Server().RepliesSent())));
        const QString text = dlg.GetDlgItemText(idc::kMonitorText);
        QVERIFY2(text.startsWith(QStringLiteral("Atmospheric pressure\t")), qPrintable(text));
        // Thirteen engine lines, an empty one, the two default sensors and
        // the heartbeat.
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 18);
        QVERIFY(lines[6].startsWith(QStringLiteral("Head temperature\t")));
        QVERIFY(lines[6].endsWith(QStringLiteral(" \u00B0C")));
        QVERIFY(lines[13].isEmpty());
        QVERIFY(lines[15].startsWith(QStringLiteral("Current2 ( Power generation )\t")));
        QVERIFY(lines[16] == QStringLiteral("*") || lines[16] == QStringLiteral("-"));
        QVERIFY(!dlg.GetDlgItemText(idc::kTotalTime).isEmpty());
        QVERIFY(!dlg.GetDlgItemText(idc::kTotalFuel).isEmpty());
        QVERIFY(messages.texts.empty());

        // The adapter is pulled after the next reply: the next exchange
        // finds the line gone, says so once, and the tool closes the port
        // itself. Ticks that come while the box is up are dropped, so there
        // is no second box.
        zn84::sim::FaultOptions unplug;
        unplug.hangupAfter = 1;
        sim.Server().SetFaults(unplug);
        QTRY_COMPARE_WITH_TIMEOUT(dlg.GetDlgItemText(idc::kMonitor), QStringLiteral("Mon Start"),
                                  10000);
        QCOMPARE(messages.texts, std::vector<std::string>{zn84::PortGoneMessage(sim.Device())});
        QVERIFY(messages.texts[0].rfind("RES TO\n", 0) == 0);
        QCOMPARE(zn84::g_hComm, platform::kInvalidPort);
        QCOMPARE(EnabledPushButtons(dlg), (QList<int>{idc::kExit, idc::kOpen}));
        QVERIFY(!zn84::g_bMonitoring);
        QTest::qWait(600);
        QCOMPARE(messages.texts.size(), std::size_t{1});

        // The adapter is back (a new line): Open and MONITOR work again.
        zn84::test::RunningSim replugged;
        dlg.SetDlgItemText(idc::kPort, QString::fromStdString(replugged.Device()));
        Click(dlg, idc::kOpen);
        Click(dlg, idc::kMonitor);
        QTRY_VERIFY_WITH_TIMEOUT(replugged.Server().RepliesSent() >= 1, 5000);
        Click(dlg, idc::kMonitor);
        QCOMPARE(messages.texts.size(), std::size_t{1});
    }

    void exitClosesTheLog() {
        if (zn84::g_cLogSwitch != '1') QSKIP("data log not built in (ZN84_DATA_LOG)");
        zn84::test::RunningSim sim;
        CZN62Dlg dlg;
        SpinningMessages messages(0);
        dlg.SetDlgItemText(idc::kPort, QString::fromStdString(sim.Device()));
        Click(dlg, idc::kOpen);
        Click(dlg, idc::kMonitor);
        QTRY_VERIFY_WITH_TIMEOUT(zn84::g_nSampleCount >= 2, 5000);
        QVERIFY(zn84::g_hLogFile != platform::kInvalidFile);

        Click(dlg, idc::kExit);
        QCOMPARE(zn84::g_hLogFile, platform::kInvalidFile);
        QVERIFY(!dlg.isVisible());
        const auto files = logs_.Names();
        QCOMPARE(files.size(), std::size_t{1});
        const std::string file = logs_.Read(files.front());
        QVERIFY(file.size() > zn84::kLogHeader.size() + 2);
        QCOMPARE(file.substr(file.size() - 3), std::string("\r\n", 2) + '\0');
        QVERIFY(messages.texts.empty());
    }

  private:
    zn84::test::MonitorTempDir logs_;
};

QTEST_MAIN(MonitorDialogTest)
#include "monitor_dialog_test.moc"
