// zn84-plot against its targets, run by hand (never a timed test):
//  (a) time to first picture and peak memory for one full data log (36,000
//      rows, every column) and for a run of ten renewed files (360,000 rows):
//      whole `zn84-plot --png` processes, timed from start to exit;
//  (b) CPU of `zn84-plot --follow` while the log grows by 2 rows a second;
//  (c) zoom and pan on 360,000 rows: the time from a wheel step or a drag
//      to the charts drawn again, in this process on the offscreen platform;
//  (d) a week of logging at 2 rows a second: 1,209,600 rows in 34 renewed
//      files, to a PNG (time, peak memory) and zoomed and panned.
// Usage: plot_bench [FOLLOW_SECONDS]   (default 30)
//        plot_bench week          only (d)
//        plot_bench write DIR     the week's files into DIR, for a profiler
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/week_logs.h"
#include "plot/chart_panel.h"
#include "plot/core/log_reader.h"
#include "tests/plot/plot_files.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using zn84::test::DataLogFile;
using zn84::test::TempFolder;
using zn84::test::WriteWeek;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// CPU time of this thread: on a machine shared with other work, a frame's
// wall time says more about the others than about the plot.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

pid_t Spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

// Wall time and peak resident memory of one whole export.
void FirstPicture(const char* what, const std::vector<std::string>& files, const std::string& out) {
    std::vector<std::string> args = {ZN84_PLOT_PATH, "--png", out};
    args.insert(args.end(), files.begin(), files.end());
    const auto start = Clock::now();
    const pid_t pid = Spawn(args);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double ms = Ms(Clock::now() - start);
    const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
                    !QImage(QString::fromStdString(out)).isNull();
    std::printf("%-30s %8.0f ms to the PNG, peak RSS %6.1f MB, CPU %.0f ms%s\n", what, ms,
                usage.ru_maxrss / 1024.0,
                usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 +
                    usage.ru_stime.tv_sec * 1e3 + usage.ru_stime.tv_usec / 1e3,
                ok ? "" : "  (FAILED)");
}

double CpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i) fields >> skip;  // state .. cmajflt
    unsigned long utime = 0, stime = 0;
    fields >> utime >> stime;
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void Follow(const TempFolder& folder, int seconds) {
    // A log as the dialog has it after a while: 3,600 rows, still open.
    const std::string path =
        folder.Write("log_20261212101500.CSV", DataLogFile(0, 3600, 0b11, false));
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const pid_t pid = Spawn({ZN84_PLOT_PATH, "--follow", path});
    std::this_thread::sleep_for(
        std::chrono::seconds(3));  // start-up and the first read are not follow
    const double before = CpuSeconds(pid);
    const auto start = Clock::now();
    std::uint32_t row = 3600;
    for (int i = 0; i < seconds * 2; ++i) {
        std::this_thread::sleep_until(start + std::chrono::milliseconds(500 * (i + 1)));
        folder.Write("log_20261212101500.CSV", zn84::test::DataLogRow(row++, 0b11), true);
    }
    const double cpu = CpuSeconds(pid) - before;
    const double wall = Ms(Clock::now() - start) / 1000.0;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    std::printf("follow, 2 rows/s for %d s        %.2f %% of a core (%.2f s CPU in %.1f s)\n",
                seconds, 100.0 * cpu / wall, cpu, wall);
}

void ZoomAndPan(const char* rows, const std::vector<std::string>& files) {
    zn84::plot::LoadResult run = zn84::plot::LoadLogs(files);
    zn84::plot::ChartPanel panel;
    panel.SetSeries(&run.series);
    panel.resize(1200, 1400);
    panel.show();
    QApplication::processEvents();
    QImage frame(panel.size(), QImage::Format_ARGB32_Premultiplied);
    double paintMs = 0;
    const auto draw = [&] {
        // What a screen update costs: every chart painted into an image.
        const double c = ThreadCpuMs();
        panel.render(&frame);
        paintMs += ThreadCpuMs() - c;
    };
    draw();
    const double end = panel.Seconds(run.series.rows - 1);
    std::vector<double> zoom, pan, zoomCpu, panCpu;
    // From the whole run down to about a hundredth of it, where a drag of a
    // tenth of the view is a pan.
    for (int i = 0; i < 20; ++i) {
        const auto t = Clock::now();
        const double c = ThreadCpuMs();
        panel.ZoomAt(end * 0.4, 0.8);
        draw();
        zoom.push_back(Ms(Clock::now() - t));
        zoomCpu.push_back(ThreadCpuMs() - c);
    }
    const double step = end * std::pow(0.8, 20) / 10;
    for (int i = 0; i < 20; ++i) {
        const auto t = Clock::now();
        const double c = ThreadCpuMs();
        panel.PanBy(i < 10 ? step : -step);
        draw();
        pan.push_back(Ms(Clock::now() - t));
        panCpu.push_back(ThreadCpuMs() - c);
    }
    panel.ShowAll();
    for (int i = 0; i < 10; ++i) {
        const auto t = Clock::now();
        const double c = ThreadCpuMs();
        panel.PanBy(i < 5 ? end / 20 : -end / 20);
        draw();
        pan.push_back(Ms(Clock::now() - t));
        panCpu.push_back(ThreadCpuMs() - c);
    }
    panel.ShowAll();
    for (int i = 0; i < 5; ++i) {
        const auto t = Clock::now();
        const double c = ThreadCpuMs();
        panel.ZoomAt(end * 0.5, 0.9);
        draw();
        zoom.push_back(Ms(Clock::now() - t));
        zoomCpu.push_back(ThreadCpuMs() - c);
    }
    const auto report = [rows](const char* what, std::vector<double> v, std::vector<double> cpu) {
        std::sort(v.begin(), v.end());
        std::sort(cpu.begin(), cpu.end());
        std::printf(
            "%-30s median %6.1f ms, worst %6.1f ms per frame; CPU median %5.1f ms, worst %5.1f ms "
            "(%zu frames)\n",
            (std::string(what) + rows).c_str(), v[v.size() / 2], v.back(), cpu[cpu.size() / 2],
            cpu.back(), v.size());
    };
    report("zoom, ", zoom, zoomCpu);
    report("pan, ", pan, panCpu);
    std::printf("%-30s %5.1f ms CPU a frame painting, the rest new points and axes\n",
                (std::string("of which, ") + rows).c_str(),
                paintMs / static_cast<double>(zoom.size() + pan.size() + 1));
}

void Week() {
    TempFolder week;
    const std::vector<std::string> files = WriteWeek(week.Path());
    FirstPicture("a week, 1,209,600 rows", files, week.Path() + "/week.png");
    ZoomAndPan("1,209,600 rows", files);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "write" && argc > 2) {
        WriteWeek(argv[2]);
        return 0;
    }
    const int followSeconds = argc > 1 ? std::atoi(argv[1]) : 30;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    if (mode == "week") {
        Week();
        return 0;
    }
    TempFolder folder;
    std::vector<std::string> run;
    for (std::uint32_t f = 0; f < 10; ++f) {
        char name[64];
        std::snprintf(name, sizeof name, "log_2026121210%02u00.CSV", f);
        run.push_back(folder.Write(name, DataLogFile(f * 36000, 36000, 0b11, true)));
    }
    FirstPicture("one log, 36,000 rows", {run[0]}, folder.Path() + "/one.png");
    FirstPicture("ten renewed, 360,000 rows", run, folder.Path() + "/ten.png");
    ZoomAndPan("360,000 rows", run);
    TempFolder live;
    Follow(live, followSeconds);

    Week();
    return 0;
}
