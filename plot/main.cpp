// zn84-plot: plots of the monitor logs -- the dialog's data log and the CSV
// of `zn84ctl monitor` -- in a window, live while they grow, or into a PNG.
#include <QApplication>
#include <QCommandLineParser>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "plot/chart_panel.h"
#include "plot/core/run_summary.h"
#include "plot/plot_window.h"
#include "zn84/version.h"

namespace {

using zn84::plot::ChartPanel;
using zn84::plot::LoadLogs;
using zn84::plot::LoadResult;

// One line on stderr, prefixed with the program name, in the local 8-bit encoding. Every message
// of the export and of the argument checks goes through here, in one form.
void Err(const QString& text) {
    std::fprintf(stderr, "zn84-plot: %s\n", text.toLocal8Bit().constData());
}

// The lines above the charts that make a picture a record of its own: the
// title, when, how long and from which files.
struct Heading {
    QString title;
    QString period;
    QString files;

    // Starts from the application's default font, so the heading keeps the platform's family and
    // only size and weight change. Height and Draw use the same three sizes, 13 bold, 10 and 9; if
    // they differ, the charts overlap the heading or leave a gap below it.
    static QFont Font(double points, bool bold) {
        QFont font = QApplication::font();
        font.setPointSizeF(points);
        font.setBold(bold);
        return font;
    }
    // Height of the heading drawn `width` pixels wide.
    int Height(int width) const {
        // The 8 is the same top margin as Draw's starting y; each line adds 2 and the bottom adds
        // 6. For a title 20 pixels high, a period 15 high and no files: 8 + 22 + 17 + 6 = 53.
        int height = 8;
        const auto add = [&](const QString& text, const QFont& font) {
            if (text.isEmpty()) return;
            // Wrapped in width - 16, the same box Draw uses, with 8 pixels on each side; the 10000
            // height only leaves the height unbounded.
            height += QFontMetrics(font)
                          .boundingRect(QRect(0, 0, width - 16, 10000), Qt::TextWordWrap, text)
                          .height() +
                      2;
        };
        add(title, Font(13, true));
        add(period, Font(10, false));
        add(files, Font(9, false));
        return height + 6;
    }
    void Draw(QPainter& painter, int width) const {
        // Lines go top down, each one below the measured height of the previous one plus 2, which
        // matches what Height added up.
        int y = 8;
        const auto draw = [&](const QString& text, const QFont& font, const QColor& colour) {
            if (text.isEmpty()) return;
            painter.setFont(font);
            painter.setPen(colour);
            // Measured with the font just set, so a wrapped line's height is that of its own size.
            const QRect box =
                painter.boundingRect(QRect(8, y, width - 16, 10000), Qt::TextWordWrap, text);
            painter.drawText(box, Qt::TextWordWrap, text);
            y += box.height() + 2;
        };
        draw(title, Font(13, true), Qt::black);
        draw(period, Font(10, false), Qt::black);
        draw(files, Font(9, false), QColor(0x50, 0x50, 0x50));
    }
};

// Renders the charts of `columns` (by default all but the lifetime totals)
// without showing them, under a heading.
int ExportPng(const QStringList& paths, const QString& out, const QString& columns,
              const QSize& size, const QString& title) {
    std::vector<std::string> names;
    for (const auto& p : paths) names.push_back(p.toStdString());
    const LoadResult result = LoadLogs(names);
    // Read errors are reported, but the export goes on with whatever rows loaded; only no rows at
    // all ends it with status 1.
    for (const auto& e : result.errors) Err(QString::fromStdString(e.Text()));
    if (result.series.rows == 0) {
        Err("nothing to plot");
        return 1;
    }
    // What the window's status line would show: a row skipped is never
    // skipped in silence.
    Err(QString::fromStdString(zn84::plot::StatusText(result.series)));
    ChartPanel panel;
    // Never shown on screen, yet laid out and painted, so grab below gets real charts.
    panel.setAttribute(Qt::WA_DontShowOnScreen);
    panel.setAutoFillBackground(true);
    // White with autofill, so the grabbed charts match the white fill of the picture.
    panel.setPalette(QPalette(Qt::white));
    panel.SetChartMinimumHeight(40);
    // --columns replaces the default hidden set rather than adding to it.
    std::set<std::string> hidden = zn84::plot::DefaultHiddenTitles();
    if (!columns.isEmpty()) {
        hidden.clear();
        std::set<int> wanted;
        // Names are trimmed and empty entries skipped, so "rpm, temp," asks for two columns. One
        // unknown name ends with status 2 and lists the names the files have.
        for (const QString& name : columns.split(',', Qt::SkipEmptyParts)) {
            const int c = result.series.Find(name.trimmed().toStdString());
            if (c < 0) {
                QStringList known;
                for (const auto& col : result.series.columns)
                    known << QString::fromStdString(col.name);
                Err("--columns: no column \"" + name.trimmed() +
                    "\"; the files have: " + known.join(", "));
                return 2;
            }
            wanted.insert(c);
        }
        // The hidden set is keyed by title, so each column not asked for goes in by its Title(),
        // not by its index.
        for (int c = 0; c < static_cast<int>(result.series.columns.size()); ++c) {
            if (!wanted.count(c))
                hidden.insert(result.series.columns[static_cast<std::size_t>(c)].Title());
        }
    }
    // result is declared before panel, so it outlives the panel that points into its series.
    panel.SetSeries(&result.series, hidden);
    const Heading heading{
        title,
        QString::fromStdString(zn84::plot::RunPeriodText(result.series)) +
            QString(", %1 rows").arg(result.series.rows),
        QString::fromStdString(zn84::plot::FileNamesText(result.series.files, 12))};
    // Without --size, main passes QSize(0,0), which counts as empty here.
    const int width = size.isEmpty() ? 1200 : size.width();
    const int top = heading.Height(width);
    // Below about 140 pixels a chart has no room left for its value labels.
    const QSize charts = size.isEmpty() ? QSize(width, std::max(300, 140 * panel.chartCount()))
                                        : QSize(width, std::max(100, size.height() - top));
    panel.setFixedSize(charts);
    // Shown even off screen so the layout runs; processEvents lets the size take effect before
    // DataGrew redraws at the final widths.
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
    // Without --size the picture is the heading plus the charts; with it, exactly the height asked
    // for.
    QImage picture(width, size.isEmpty() ? top + charts.height() : size.height(),
                   QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        // The painter lives in its own scope, so painting is finished before the image is saved.
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::TextAntialiasing);
        heading.Draw(painter, width);
        painter.drawImage(0, top, panel.grab().toImage());
    }
    // Written as PNG whatever the extension of OUT.
    if (!picture.save(out, "PNG")) {
        Err("cannot write " + out);
        return 1;
    }
    return 0;
}

// Scans the raw argv for exact matches before any application object exists; "--png=OUT" is not an
// exact match, which is why main checks that form on its own.
bool HasFlag(int argc, char** argv, std::initializer_list<const char*> flags) {
    for (int i = 1; i < argc; ++i) {
        for (const char* flag : flags) {
            if (std::strcmp(argv[i], flag) == 0) return true;
        }
    }
    return false;
}

// Built once in main and given to both parsers, so --help describes exactly the options the real
// run accepts.
struct Options {
    QCommandLineOption follow{
        "follow", "Keep reading FILE as it grows, and the next file when the log is renewed."};
    QCommandLineOption png{"png", "Render the charts to OUT.png without a window, then exit.",
                           "OUT.png"};
    QCommandLineOption columns{"columns",
                               "With --png: only these columns (names, comma-separated); by "
                               "default all but the lifetime totals.",
                               "LIST"};
    QCommandLineOption size{
        "size", "With --png: the picture's size (default 1200 wide, 140 high per chart).", "WxH"};
    QCommandLineOption title{"title", "With --png: a title above the run's date, span and files.",
                             "TEXT"};
};

// The name and version are set before the parser runs, so --version prints them.
void Describe(QCommandLineParser& parser, const Options& options) {
    QCoreApplication::setApplicationName("zn84-plot");
    QCoreApplication::setApplicationVersion(ZN84_VERSION);
    parser.setApplicationDescription(
        "Plots the monitor logs of ZN84-DUZE: the dialog's data log (log_*.CSV) and the CSV of\n"
        "zn84ctl monitor --csv. A folder stands for all its .CSV files; the files of one run,\n"
        "renewed every 36,000 rows, are joined in order.\n\n"
        "Mouse wheel: zoom the time axis. Drag: pan. The cursor line shows every value.");
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({options.follow, options.png, options.columns, options.size, options.title});
    parser.addPositionalArgument("FILE", "Log files or folders of logs.", "[FILE...]");
}

}  // namespace

int main(int argc, char** argv) {
    const Options options;
    // --help and --version start no window system at all: the man page is
    // made from their output, where a platform's warning must not show up.
    if (HasFlag(argc, argv, {"--help", "-h", "--help-all", "--version", "-v"})) {
        // A QCoreApplication, so no platform plugin is loaded to print help or version.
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
    // Only when the user has not chosen a platform; it must be set before QApplication is
    // constructed, which reads it.
    if (exporting && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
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
        // Without --size the text "0x0" matches and gives QSize(0,0), which ExportPng treats as
        // its defaults. "1600x900" passes; "800" does not match and "100x100" is too small, and
        // both end with status 2.
        const auto match = QRegularExpression("^(\\d+)x(\\d+)$")
                               .match(parser.isSet(size) ? parser.value(size) : "0x0");
        const QSize pictureSize = match.hasMatch()
                                      ? QSize(match.captured(1).toInt(), match.captured(2).toInt())
                                      : QSize();
        if (parser.isSet(size) &&
            (!match.hasMatch() || pictureSize.width() < 200 || pictureSize.height() < 150 ||
             pictureSize.width() > 10000 || pictureSize.height() > 10000)) {
            Err("--size: WxH, from 200x150 to 10000x10000");
            return 2;
        }
        if (files.isEmpty()) {
            Err("--png needs at least one FILE");
            return 2;
        }
        // An unset --columns gives an empty string, which keeps the default hidden titles.
        return ExportPng(files, parser.value(png), parser.value(columns), pictureSize,
                         parser.value(options.title));
    }
    // Follow needs exactly one path, a file or a folder, so that one run is read as it grows.
    if (parser.isSet(follow) && files.size() != 1) {
        Err("--follow takes one FILE (or a folder)");
        return 2;
    }
    zn84::plot::PlotWindow window;
    window.show();
    // With no files the window opens on the hint page.
    if (!files.isEmpty()) window.Open(files, parser.isSet(follow));
    return QApplication::exec();
}
