// zn84-plot as a whole program, without a display: the PNG export of a
// known log, and what it says about bad input.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QColor>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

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
    const std::string command =
        "env -u DISPLAY -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY " ZN84_PLOT_PATH " " + args + " 2>&1";
    Outcome run{-1, {}};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.output.append(buffer, n);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(PlotProgram, ExportsAPngOfTheRequestedSizeThatShowsTheRun) {
    TempFolder folder;
    const std::string log = folder.Write("log_20261212101500.CSV", DataLogFile(0, 600, 0b11, true));
    const std::string out = folder.Path() + "/plot.png";
    const Outcome run =
        Plot("--png " + out + " --size 640x480 --columns 'Head temperature,Rotation speed' " + log);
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

    // Every column but the lifetime totals, at the default size: one chart
    // per group under a heading of a few lines.
    const Outcome all = Plot("--png " + out + " " + log);
    ASSERT_EQ(all.status, 0) << all.output;
    const QSize size = QImage(QString::fromStdString(out)).size();
    EXPECT_EQ(size.width(), 1200);
    EXPECT_GT(size.height(), 10 * 140);
    EXPECT_LT(size.height(), 10 * 140 + 120);
}

// Two files of one run 50 s apart at two rows a second: the line stops at
// the end of the first and starts again at the second, with nothing drawn
// between them.
TEST(PlotProgram, DrawsNoLineAcrossAGap) {
    TempFolder folder;
    const std::string first =
        folder.Write("log_20261212101500.CSV", DataLogFile(0, 100, 0b11, true));
    const std::string second =
        folder.Write("log_20261212101640.CSV", DataLogFile(200, 100, 0b11, true));
    const std::string out = folder.Path() + "/gap.png";
    const Outcome run = Plot("--png " + out + " --size 800x300 --columns 'Head temperature' " +
                             first + " " + second);
    ASSERT_EQ(run.status, 0) << run.output;
    const QImage image(QString::fromStdString(out));
    ASSERT_FALSE(image.isNull());
    // The columns of pixels the line's colour reaches, below the heading
    // and the legend.
    std::vector<bool> drawn(static_cast<std::size_t>(image.width()));
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 90; y < image.height(); ++y) {
            if (image.pixelColor(x, y).saturation() > 80) drawn[static_cast<std::size_t>(x)] = true;
        }
    }
    const auto begin = std::find(drawn.begin(), drawn.end(), true);
    const auto end = std::find(drawn.rbegin(), drawn.rend(), true).base();
    ASSERT_LT(begin, end);
    std::size_t longest = 0, run_ = 0;
    for (auto it = begin; it != end; ++it) {
        run_ = *it ? 0 : run_ + 1;
        longest = std::max(longest, run_);
    }
    // The gap is half the span; a line across it would leave no blank run.
    EXPECT_GT(longest, static_cast<std::size_t>(end - begin) / 3)
        << longest << " of " << (end - begin);
}

// A picture for a service record: the title and the run above the charts,
// and on stderr what the window's status line would say.
TEST(PlotProgram, PutsTheTitleAndTheRunInThePictureAndTheStatusOnStderr) {
    TempFolder folder;
    std::string bytes = DataLogFile(0, 20, 0b11, false);
    bytes.resize(bytes.size() - 30);  // the last row cut short
    const std::string log = folder.Write("log_20261212101500.CSV", bytes);
    const std::string plain = folder.Path() + "/plain.png", titled = folder.Path() + "/titled.png";
    const Outcome a = Plot("--png " + plain + " --columns 'Rotation speed' " + log);
    const Outcome b =
        Plot("--png " + titled +
             " --title 'Unit 4711, after the service' --columns 'Rotation speed' " + log);
    ASSERT_EQ(a.status, 0) << a.output;
    ASSERT_EQ(b.status, 0) << b.output;
    for (const Outcome* o : {&a, &b}) {
        EXPECT_NE(
            o->output.find("zn84-plot: 19 rows over 0:09, 1 rows cut short or unreadable skipped"),
            std::string::npos)
            << o->output;
        EXPECT_NE(o->output.find("lifetime totals: Total operating time 111:06:40"),
                  std::string::npos)
            << o->output;
    }
    const QImage withTitle(QString::fromStdString(titled)), without(QString::fromStdString(plain));
    // The title takes a line of its own above the date and the file names.
    EXPECT_GT(withTitle.height(), without.height() + 10);
    int dark = 0;
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < withTitle.width(); ++x) dark += qGray(withTitle.pixel(x, y)) < 100;
    }
    EXPECT_GT(dark, 100);
}

TEST(PlotProgram, SaysWhatIsWrongAndExitsNonZero) {
    TempFolder folder;
    const std::string log = folder.Write("log.CSV", DataLogFile(0, 5, 0b11, true));
    const std::string bad = folder.Write("bad.CSV", "id,name\r\n1,bolt\r\n");
    const std::string out = folder.Path() + "/x.png";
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
        {"--png " + folder.Path() + "/no/such/folder.png " + log, 1, "cannot write"},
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

// The menu entry must not offer zn84-plot for every CSV file: it refuses
// all but the two monitor logs.
TEST(PlotProgram, DesktopEntryClaimsNoFileType) {
    std::ifstream entry(ZN84_SOURCE_DIR "/packaging/zn84-plot.desktop");
    ASSERT_TRUE(entry);
    std::string line;
    bool exec = false;
    while (std::getline(entry, line)) {
        EXPECT_NE(line.rfind("MimeType=", 0), 0u) << line;
        exec = exec || line.rfind("Exec=zn84-plot", 0) == 0;
    }
    EXPECT_TRUE(exec);
}

}  // namespace
}  // namespace zn84::plot
