// Monitor benchmark: the real dialog with its real timer (Qt offscreen)
// against zn84-sim as a separate process.
//  (a) samples per second over the run (nominal 2.00: one per 500 ms) and the
//      spread of the gaps between samples;
//  (b) CPU time of this process while monitoring, as % of one core;
//  (c) resident memory at the start and the end of the run;
//  (d) with the data log built in: bytes per row, and the cost of writing one
//      row, timed over many rows into a scratch folder.
// Usage: monitor_bench [seconds=60] [rows=10000]
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/qt_dialog_view.h"
#include "bench/sim_process.h"
#include "link/app_message.h"
#include "link/comm_port.h"
#include "monitor/data_log.h"
#include "monitor/monitor_record.h"
#include "res/dialog_template.h"
#include "tests/support/temp_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto s = [](const timeval& tv) { return static_cast<double>(tv.tv_sec) + tv.tv_usec / 1e6; };
    return s(usage.ru_utime) + s(usage.ru_stime);
}

long RssKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
}

// The dialog as the application builds it, noting when each sample reaches
// the monitor box.
class TimedDialog : public zn84::QtDialogView {
  public:
    void SetControlBytes(int id, std::string_view bytes) override {
        if (id == zn84::idc::kMonitorText) samples.push_back(Clock::now());
        QtDialogView::SetControlBytes(id, bytes);
    }
    std::vector<Clock::time_point> samples;
};

long FileSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return in ? static_cast<long>(in.tellg()) : -1;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    const int rows = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10000;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool logging = zn84::g_cLogSwitch == '1';

    const zn84::test::TempFolder scratchFolder("zn84-monitor-bench");
    const std::string& scratch = scratchFolder.Path();
    zn84::SetDataLogFolder(scratch);

    zn84::bench::SimProcess sim({});
    TimedDialog dlg;
    int messages = 0;
    zn84::SetAppMessageHandler([&](std::string_view text) {
        ++messages;
        std::printf("message: %.*s\n", static_cast<int>(text.size()), text.data());
    });
    dlg.SetDlgItemText(zn84::idc::kPort, QString::fromStdString(sim.Device()));
    dlg.OnCommand(zn84::idc::kOpen);
    if (zn84::g_hComm == platform::kInvalidPort) {
        std::printf("cannot open %s\n", sim.Device().c_str());
        return 1;
    }

    const long rssStart = RssKiB();
    const double cpu0 = CpuSeconds();
    const auto start = Clock::now();
    dlg.OnCommand(zn84::idc::kMonitor);
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    const double wall = Seconds(Clock::now() - start);
    const double cpu = CpuSeconds() - cpu0;
    const long rssEnd = RssKiB();
    const std::uint32_t loggedRows = zn84::g_nSampleCount;
    dlg.OnCommand(zn84::idc::kMonitor);  // Stop: closes the log
    zn84::CloseCommPort();

    const auto& s = dlg.samples;
    std::printf("monitor run: %d s, %zu samples, %d messages\n", seconds, s.size(), messages);
    if (s.size() >= 2) {
        const double span = Seconds(s.back() - s.front());
        std::vector<double> gaps;
        for (std::size_t i = 1; i < s.size(); ++i) gaps.push_back(Seconds(s[i] - s[i - 1]) * 1e3);
        std::sort(gaps.begin(), gaps.end());
        std::printf(
            "(a) samples per second: %.3f between first and last sample, %.3f over the "
            "whole run (first sample 500 ms after Start)\n",
            static_cast<double>(s.size() - 1) / span, static_cast<double>(s.size()) / wall);
        std::printf("    gap between samples: min %.1f ms, median %.1f ms, max %.1f ms\n",
                    gaps.front(), gaps[gaps.size() / 2], gaps.back());
    }
    std::printf("(b) CPU time: %.3f s in %.1f s = %.2f %% of one core\n", cpu, wall,
                100.0 * cpu / wall);
    std::printf("(c) resident memory: %ld KiB at Start, %ld KiB at the end (%+ld KiB)\n", rssStart,
                rssEnd, rssEnd - rssStart);

    if (!logging) {
        std::printf(
            "(d) data log not built in (configure with -DZN84_DATA_LOG=ON): no row "
            "figures\n");
        return 0;
    }

    // Bytes per row from the file the run wrote: header, rows, end byte.
    const auto runFiles = scratchFolder.Names();
    long runBytes = 0;
    for (const std::string& name : runFiles) runBytes += FileSize(scratch + "/" + name);
    if (loggedRows > 0 && runFiles.size() == 1) {
        const long body = runBytes - static_cast<long>(zn84::kLogHeader.size()) - 1;
        std::printf(
            "(d) bytes per row (Current1+Current2 selected, as the run): %.1f over %u rows\n",
            static_cast<double>(body) / loggedRows, loggedRows);
    }

    // The cost of one row on its own: the worked sample's 19 values.
    const zn84::MonitorRecord record = zn84::DecodeMonitorReply(
        "M03F500FA007B0CE413922F120055002D002F05F01964000004D200000E8D00340069000000000082007D"
        "0050004B015E007800061A80000F1206");
    const std::string values = zn84::RenderMonitorRecord(record, 0b11, 0).sampleValues;
    const zn84::test::TempFolder rowFolder("zn84-monitor-bench");
    const std::string& folder = rowFolder.Path();
    zn84::SetDataLogFolder(folder);
    zn84::g_nSampleCount = 0;
    zn84::CreateDataLog();
    std::vector<double> us;
    us.reserve(static_cast<std::size_t>(rows));
    const auto t0 = Clock::now();
    for (int i = 0; i < rows; ++i) {
        const auto t = Clock::now();
        zn84::WriteDataLogRow(values);
        us.push_back(Seconds(Clock::now() - t) * 1e6);
    }
    const double total = Seconds(Clock::now() - t0);
    zn84::CloseDataLog();
    const auto files = rowFolder.Names();
    long bytes = 0;
    for (const std::string& name : files) bytes += FileSize(folder + "/" + name);
    std::sort(us.begin(), us.end());
    std::printf(
        "    one row write, %d rows: mean %.2f us, median %.2f us, p99 %.2f us, max %.2f us; "
        "%.1f bytes per row\n",
        rows, total * 1e6 / rows, us[us.size() / 2], us[us.size() * 99 / 100], us.back(),
        static_cast<double>(bytes - static_cast<long>(files.size()) *
                                        (static_cast<long>(zn84::kLogHeader.size()) + 1)) /
            rows);
    zn84::SetDataLogFolder("");
    return 0;
}
