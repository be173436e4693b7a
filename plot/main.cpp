// zn84-plot: plots of the monitor logs -- the dialog's data log and the CSV
// of `zn84ctl monitor` -- in a window, live while they grow, or into a PNG.
#include <QApplication>
#include <QCommandLineParser>
#include <QImage>
#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "plot/chart_panel.h"
#include "plot/plot_window.h"
#include "zn84/version.h"

namespace {

using zn84::plot::ChartPanel;
using zn84::plot::LoadLogs;
using zn84::plot::LoadResult;

void Err(const QString& text) { std::fprintf(stderr, "zn84-plot: %s\n", text.toLocal8Bit().constData()); }

// Renders the charts of `columns` (all when empty) without showing them.
int ExportPng(const QStringList& paths, const QString& out, const QString& columns, const QSize& size) {
    std::vector<std::string> names;
    for (const auto& p : paths) names.push_back(p.toStdString());
    const LoadResult result = LoadLogs(names);
    for (const auto& e : result.errors) Err(QString::fromStdString(e.Text()));
    if (result.series.rows == 0) {
        Err("nothing to plot");
        return 1;
    }
    ChartPanel panel;
    panel.setAttribute(Qt::WA_DontShowOnScreen);
    panel.setAutoFillBackground(true);
    panel.setPalette(QPalette(Qt::white));
    panel.SetChartMinimumHeight(40);
    std::set<std::string> hidden;
    if (!columns.isEmpty()) {
        std::set<int> wanted;
        for (const QString& name : columns.split(',', Qt::SkipEmptyParts)) {
            const int c = result.series.Find(name.trimmed().toStdString());
            if (c < 0) {
                QStringList known;
                for (const auto& col : result.series.columns) known << QString::fromStdString(col.name);
                Err("--columns: no column \"" + name.trimmed() + "\"; the files have: " + known.join(", "));
                return 2;
            }
            wanted.insert(c);
        }
        for (int c = 0; c < static_cast<int>(result.series.columns.size()); ++c) {
            if (!wanted.count(c)) hidden.insert(result.series.columns[static_cast<std::size_t>(c)].Title());
        }
    }
    panel.SetSeries(&result.series, hidden);
    // Below about 140 pixels a chart has no room left for its value labels.
    panel.setFixedSize(size.isEmpty() ? QSize(1200, std::max(300, 140 * panel.chartCount())) : size);
    panel.show();
    QApplication::processEvents();
    // Decimated again now that the charts have their final widths.
    panel.DataGrew();
    QApplication::processEvents();
    // Twice: widened margins can change how the labels are laid out.
    for (int pass = 0; pass < 2; ++pass) {
        panel.AlignPlotAreas();
        QApplication::processEvents();
    }
    if (!panel.grab().toImage().save(out, "PNG")) {
        Err("cannot write " + out);
        return 1;
    }
    return 0;
}

bool HasFlag(int argc, char** argv, std::initializer_list<const char*> flags) {
    for (int i = 1; i < argc; ++i) {
        for (const char* flag : flags) {
            if (std::strcmp(argv[i], flag) == 0) return true;
        }
    }
    return false;
}

struct Options {
    QCommandLineOption follow{"follow", "Keep reading FILE as it grows, and the next file when the log is renewed."};
    QCommandLineOption png{"png", "Render the charts to OUT.png without a window, then exit.", "OUT.png"};
    QCommandLineOption columns{"columns", "With --png: only these columns (names, comma-separated).", "LIST"};
    QCommandLineOption size{"size", "With --png: the picture's size (default 1200 wide, 140 high per chart).", "WxH"};
};

void Describe(QCommandLineParser& parser, const Options& options) {
    QCoreApplication::setApplicationName("zn84-plot");
    QCoreApplication::setApplicationVersion(ZN84_VERSION);
    parser.setApplicationDescription(
        "Plots the monitor logs of ZN84-DUZE: the dialog's data log (log_*.CSV) and the CSV of\n"
        "`zn84ctl monitor --csv`. A folder stands for all its .CSV files; the files of one run,\n"
        "renewed every 36,000 rows, are joined in order.\n\n"
        "Mouse wheel: zoom the time axis. Drag: pan. The cursor line shows every value.");
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({options.follow, options.png, options.columns, options.size});
    parser.addPositionalArgument("FILE", "Log files or folders of logs.", "[FILE...]");
}

}  // namespace

int main(int argc, char** argv) {
    const Options options;
    // --help and --version start no window system at all: the man page is
    // made from their output, where a platform's warning must not show up.
    if (HasFlag(argc, argv, {"--help", "-h", "--help-all", "--version", "-v"})) {
        QCoreApplication app(argc, argv);
        QCommandLineParser parser;
        Describe(parser, options);
        parser.process(app);  // prints and ends the process
        return 0;
    }
    // The export needs no display: a report made over ssh or in CI must not
    // fail for want of one.
    bool exporting = HasFlag(argc, argv, {"--png"});
    for (int i = 1; i < argc; ++i) exporting = exporting || std::strncmp(argv[i], "--png=", 6) == 0;
    if (exporting && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    Describe(parser, options);
    parser.process(app);
    const QCommandLineOption& follow = options.follow;
    const QCommandLineOption& png = options.png;
    const QCommandLineOption& columns = options.columns;
    const QCommandLineOption& size = options.size;

    const QStringList files = parser.positionalArguments();
    if (parser.isSet(png)) {
        const auto match = QRegularExpression("^(\\d+)x(\\d+)$").match(parser.isSet(size) ? parser.value(size) : "0x0");
        const QSize pictureSize = match.hasMatch() ? QSize(match.captured(1).toInt(), match.captured(2).toInt()) : QSize();
        if (parser.isSet(size) && (!match.hasMatch() || pictureSize.width() < 200 || pictureSize.height() < 150 ||
            pictureSize.width() > 10000 || pictureSize.height() > 10000)) {
            Err("--size: WxH, from 200x150 to 10000x10000");
            return 2;
        }
        if (files.isEmpty()) {
            Err("--png needs at least one FILE");
            return 2;
        }
        return ExportPng(files, parser.value(png), parser.value(columns), pictureSize);
    }
    if (parser.isSet(follow) && files.size() != 1) {
        Err("--follow takes one FILE (or a folder)");
        return 2;
    }
    zn84::plot::PlotWindow window;
    window.show();
    if (!files.isEmpty()) window.Open(files, parser.isSet(follow));
    return QApplication::exec();
}
