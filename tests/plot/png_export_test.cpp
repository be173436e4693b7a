// zn84-plot as a whole program, without a display: the PNG export of a
// known log, and what it says about bad input.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <sys/wait.h>

#include <cstdio>
#include <set>
#include <string>

#include "tests/plot/plot_files.h"

namespace zn84::plot {
namespace {

using test::DataLogFile;
using test::TempFolder;

struct Outcome {
    int status;
    std::string output;  // stdout and stderr together
};

Outcome Plot(const std::string& args) {
    // No display on purpose: the program must choose the offscreen platform itself.
    const std::string command = "env -u DISPLAY -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY " ZN84_PLOT_PATH " " + args + " 2>&1";
    Outcome run{-1, {}};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(PlotProgram, ExportsAPngOfTheRequestedSizeThatShowsTheRun) {
    TempFolder folder;
    const std::string log = folder.Write("log_20261212101500.CSV", DataLogFile(0, 600, 0b11, true));
    const std::string out = folder.path + "/plot.png";
    const Outcome run = Plot("--png " + out + " --size 640x480 --columns 'Head temperature,Rotation speed' " + log);
    ASSERT_EQ(run.status, 0) << run.output;
    QImage image(QString::fromStdString(out));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(640, 480));
    // Not blank: the two lines' colours are there, in more than a few pixels.
    std::set<QRgb> colours;
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            colours.insert(c.rgb());
            if (c.saturation() > 80) ++coloured;
        }
    }
    EXPECT_GT(colours.size(), 20u);
    EXPECT_GT(coloured, 500);

    // Every column, at the default size: one chart per unit group.
    const Outcome all = Plot("--png " + out + " " + log);
    ASSERT_EQ(all.status, 0) << all.output;
    EXPECT_EQ(QImage(QString::fromStdString(out)).size(), QSize(1200, 10 * 140));
}

TEST(PlotProgram, SaysWhatIsWrongAndExitsNonZero) {
    TempFolder folder;
    const std::string log = folder.Write("log.CSV", DataLogFile(0, 5, 0b11, true));
    const std::string bad = folder.Write("bad.CSV", "id,name\r\n1,bolt\r\n");
    const std::string out = folder.path + "/x.png";
    struct Case {
        std::string args;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"--png " + out + " " + bad, 1, "bad.CSV:1: not a monitor log"},
        {"--png " + out + " --columns Nothing " + log, 2, "no column \"Nothing\""},
        {"--png " + out + " --size 10x10 " + log, 2, "--size"},
        {"--png " + out, 2, "needs at least one FILE"},
        {"--png " + folder.path + "/no/such/folder.png " + log, 1, "cannot write"},
        {"--version", 0, "zn84-plot 1."},
        {"--help", 0, "--follow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Outcome run = Plot(c.args);
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
}

}  // namespace
}  // namespace zn84::plot
