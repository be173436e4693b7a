/*
 * The plotter's main window: a side column with a checkable list of column titles, a follow
 * checkbox and a button for the whole run, beside stacked pages that show an open-a-log hint until
 * data exists and then a scrolling ChartPanel. Open reads files into series_, which the window
 * owns and the panel only points to, so series_ is replaced or grown only in Open and
 * PollFollowed, and each of them then tells the panel through SetSeries or DataGrew. While
 * following, a timer calls PollFollowed every two seconds and a LogFollower appends the newest
 * file's rows to series_. hidden_ keeps the unchecked column titles across reloads.
 */
#include "plot/plot_window.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QVBoxLayout>
#include <cmath>

#include "plot/chart_panel.h"
#include "plot/core/run_summary.h"

namespace zn84::plot {

namespace {

// Every two seconds, though the dialog samples twice a second: each redraw
// costs Qt Charts a new geometry for every line (about 20 ms for ten
// charts), and a plot two seconds behind the monitor loses nothing.
constexpr int kFollowMs = 2000;

}  // namespace

// Every widget gets a parent, so Qt deletes it with the window; panel_ is made without one and
// becomes owned by the scroll area through setWidget.
PlotWindow::PlotWindow() {
    setWindowTitle("zn84-plot");
    setAcceptDrops(true);
    auto* splitter = new QSplitter(this);
    auto* side = new QWidget(splitter);
    auto* sideLayout = new QVBoxLayout(side);
    list_ = new QListWidget(side);
    // Object names let a widget be found with findChild; they do not change what is shown.
    list_->setObjectName("columns");
    follow_ = new QCheckBox("Follow the growing log", side);
    follow_->setObjectName("follow");
    auto* all = new QPushButton("Show the whole run", side);
    sideLayout->addWidget(list_, 1);
    sideLayout->addWidget(follow_);
    sideLayout->addWidget(all);
    pages_ = new QStackedWidget(splitter);
    emptyHint_ = new QLabel(
        "<p style='font-size:large'><b>No log open</b></p>"
        "<p>Open a data log (<tt>log_*.CSV</tt>) or a <tt>zn84ctl monitor --csv</tt> file with<br>"
        "<b>File &gt; Open files...</b> (Ctrl+O), a folder of logs with <b>File &gt; Open a "
        "folder...</b>,<br>"
        "or drop files or a folder on this window.</p>"
        "<p>The files of one run, renewed every 36,000 rows, are joined in order.</p>",
        pages_);
    emptyHint_->setObjectName("emptyHint");
    emptyHint_->setAlignment(Qt::AlignCenter);
    emptyHint_->setWordWrap(true);
    auto* scroll = new QScrollArea(pages_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    panel_ = new ChartPanel;
    scroll->setWidget(panel_);
    // The order sets the page indices: 0 is the hint and 1 is the charts. UpdateStatus switches
    // pages by these numbers, so the two must stay in this order.
    pages_->addWidget(emptyHint_);
    pages_->addWidget(scroll);
    splitter->addWidget(side);
    splitter->addWidget(pages_);
    splitter->setStretchFactor(1, 1);
    // The side gets 260 pixels at the start; the stretch factor on index 1 gives any later extra
    // width to the charts only.
    splitter->setSizes({260, 1000});
    setCentralWidget(splitter);
    resize(1280, 860);

    auto* file = menuBar()->addMenu("&File");
    file->addAction("&Open files...", QKeySequence::Open, this, [this] { OpenDialog(false); });
    file->addAction("Open a &folder...", this, [this] { OpenDialog(true); });
    file->addAction("&Export PNG...", this, [this] { ExportDialog(); });
    file->addSeparator();
    file->addAction("&Quit", QKeySequence::Quit, this, &QWidget::close);

    // The item's UserRole holds the column index that FillColumnList stored. hidden_ is changed by
    // title, so the choice survives a reload or a renewed log whose indices differ, while the
    // panel is told by index.
    connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int column = item->data(Qt::UserRole).toInt();
        const std::string title = series_.columns[static_cast<std::size_t>(column)].Title();
        if (item->checkState() == Qt::Checked) {
            hidden_.erase(title);
        } else {
            hidden_.insert(title);
        }
        panel_->SetColumnVisible(column, item->checkState() == Qt::Checked);
    });
    connect(follow_, &QCheckBox::toggled, this, [this](bool on) { SetFollow(on); });
    connect(all, &QPushButton::clicked, panel_, &ChartPanel::ShowAll);
    connect(panel_, &ChartPanel::rangeChanged, this, [this] { UpdateStatus(); });
    // The timer runs only while a follower exists; Open starts it and SetFollow or a failed poll
    // stops it.
    connect(&followTimer_, &QTimer::timeout, this, &PlotWindow::PollFollowed);
    followTimer_.setInterval(kFollowMs);
}

PlotWindow::~PlotWindow() = default;

// The old follower is stopped and dropped first, so no poll can run against a series that is about
// to be replaced.
QStringList PlotWindow::Open(const QStringList& paths, bool follow, bool quiet) {
    followTimer_.stop();
    follower_.reset();
    paths_ = paths;
    std::vector<std::string> names;
    for (const auto& p : paths) names.push_back(p.toStdString());
    QStringList problems;
    std::string followed;
    // A single followed file starts from an empty series and is read in full by the follower's
    // first Poll. A folder or several files are loaded together instead, and the newest of them is
    // then handed to the follower.
    if (follow && names.size() == 1 && !QFileInfo(paths[0]).isDir()) {
        // A log just started may hold only its header: nothing to refuse yet.
        series_ = LogSeries{};
        followed = names[0];
    } else {
        LoadResult result = LoadLogs(names);
        if (follow && !result.series.files.empty()) {
            // Read all but the newest file at once; the newest is followed.
            followed = result.series.files.back();
            std::vector<std::string> rest(result.series.files.begin(),
                                          result.series.files.end() - 1);
            result = rest.empty() ? LoadResult{} : LoadLogs(rest);
        }
        series_ = std::move(result.series);
        for (const auto& e : result.errors) problems << QString::fromStdString(e.Text());
    }
    if (!followed.empty()) {
        // A failed first Poll is reported, but the timer still starts; the next PollFollowed then
        // stops it and names the error in the status bar.
        follower_ = std::make_unique<LogFollower>(followed);
        if (!follower_->Poll(series_))
            problems << QString::fromStdString(follower_->error().Text());
        // Added only after the Poll, so the title and status name the followed file with the
        // others.
        series_.files.push_back(followed);
        followTimer_.start();
    }
    // The blocker keeps setChecked from firing toggled, which would call SetFollow and open the
    // files again.
    const QSignalBlocker block(follow_);
    follow_->setChecked(follower_ != nullptr);
    panel_->SetFollowing(follower_ != nullptr);
    // The panel keeps a pointer to series_; hidden_ is passed so columns that were unchecked stay
    // hidden after a reload.
    panel_->SetSeries(&series_, hidden_);
    FillColumnList();
    // These are the baseline PollFollowed compares against to decide between a cheap DataGrew and
    // a full SetSeries.
    shownRows_ = series_.rows;
    shownColumns_ = series_.columns.size();
    UpdateStatus();
    // With quiet the box is skipped, but the problems are returned either way.
    if (!problems.isEmpty() && !quiet) {
        QMessageBox::warning(this, "zn84-plot",
                             "Some files could not be read:\n\n" + problems.join('\n'));
    }
    return problems;
}

// A request for the state already in effect does nothing. Turning follow off keeps the rows
// already read; turning it on reloads paths_ from the start in follow mode, and with nothing
// opened yet it has no files to act on.
void PlotWindow::SetFollow(bool follow) {
    if (follow == (follower_ != nullptr)) return;
    if (!follow) {
        followTimer_.stop();
        follower_.reset();
        panel_->SetFollowing(false);
        UpdateStatus();
        return;
    }
    if (!paths_.isEmpty()) Open(paths_, true);
}

void PlotWindow::PollFollowed() {
    if (!follower_) return;
    const std::string before = follower_->path();
    // On failure the timer stops, but the rows read so far stay on the charts.
    if (!follower_->Poll(series_)) {
        followTimer_.stop();
        statusBar()->showMessage("Follow stopped: " +
                                 QString::fromStdString(follower_->error().Text()));
        return;
    }
    // A path change means the follower moved on to a renewed log, which is redrawn even before it
    // brings a row.
    if (series_.rows == shownRows_ && follower_->path() == before) return;
    shownRows_ = series_.rows;
    // New columns need the charts and the list rebuilt; otherwise only the new rows are drawn with
    // DataGrew.
    if (series_.columns.size() != shownColumns_) {
        // A renewed log, or the first rows, brought columns of their own.
        shownColumns_ = series_.columns.size();
        panel_->SetSeries(&series_, hidden_);
        FillColumnList();
    } else {
        panel_->DataGrew();
    }
    UpdateStatus();
}

void PlotWindow::FillColumnList() {
    // Blocked so that setCheckState below does not fire itemChanged and rewrite hidden_ while the
    // list is rebuilt.
    const QSignalBlocker block(list_);
    list_->clear();
    for (std::size_t i = 0; i < series_.columns.size(); ++i) {
        const LogColumn& c = series_.columns[i];
        auto* item = new QListWidgetItem(QString::fromStdString(c.Title()), list_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The check state comes from the panel, so the list matches the charts actually drawn.
        item->setCheckState(panel_->ColumnVisible(static_cast<int>(i)) ? Qt::Checked
                                                                       : Qt::Unchecked);
        item->setData(Qt::UserRole, static_cast<int>(i));
        if (!c.named) {
            QFont font = item->font();
            font.setItalic(true);
            item->setFont(font);
            item->setToolTip(
                "The file's header does not name this column: the sensor selection differed.");
        }
    }
}

void PlotWindow::UpdateStatus() {
    // Charts once there is a row or a followed file to wait for rows from.
    pages_->setCurrentIndex(series_.rows || follower_ ? 1 : 0);
    QString title = "zn84-plot";
    if (!series_.files.empty()) {
        title += " - " + QString::fromStdString(FileNamesText(series_.files, 2)) +
                 QString(" - %1 rows, ").arg(series_.rows) +
                 QString::fromStdString(RunPeriodText(series_));
    }
    if (follower_) title += " (following)";
    setWindowTitle(title);
    // Without files the status line is cleared.
    statusBar()->showMessage(series_.files.empty() ? QString()
                                                   : QString::fromStdString(StatusText(series_)));
}

// A cancelled dialog returns nothing, and nothing is opened. Files opened here or by a drop are
// never followed.
void PlotWindow::OpenDialog(bool folder) {
    QStringList paths;
    if (folder) {
        const QString dir = QFileDialog::getExistingDirectory(this, "Open a folder of logs");
        if (!dir.isEmpty()) paths << dir;
    } else {
        paths = QFileDialog::getOpenFileNames(this, "Open monitor logs", QString(),
                                              "Monitor logs (*.CSV *.csv);;All files (*)");
    }
    if (!paths.isEmpty()) Open(paths, false);
}

void PlotWindow::ExportDialog() {
    const QString out =
        QFileDialog::getSaveFileName(this, "Export PNG", "plot.png", "PNG images (*.png)");
    if (out.isEmpty()) return;
    // The picture is the panel as it is on screen, at its current size and without the heading
    // that --png draws.
    if (!panel_->grab().save(out, "PNG"))
        QMessageBox::warning(this, "zn84-plot", "Could not write " + out);
}

void PlotWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags that carry URLs are accepted; the drop then keeps only the local files.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void PlotWindow::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) paths << url.toLocalFile();
    }
    if (!paths.isEmpty()) Open(paths, false);
}

}  // namespace zn84::plot
