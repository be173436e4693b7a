#pragma once
// The zn84-plot window: the column list beside the stacked charts, files
// opened from the command line, a dialog or by dropping them, and follow.
#include <QMainWindow>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <set>
#include <string>

#include "plot/core/log_follow.h"
#include "plot/core/log_reader.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QStackedWidget;
class QListWidgetItem;

namespace zn84::plot {

class ChartPanel;

class PlotWindow : public QMainWindow {
    Q_OBJECT
  public:
    PlotWindow();
    ~PlotWindow() override;

    // Reads `paths` (files or folders); with `follow`, the last file of the
    // run keeps being read as it grows. Problems go to a message box unless
    // `quiet`, and are returned.
    QStringList Open(const QStringList& paths, bool follow, bool quiet = false);
    void SetFollow(bool follow);
    // One look at the followed file, as the timer does it.
    void PollFollowed();

    const LogSeries& series() const { return series_; }
    ChartPanel* panel() const { return panel_; }

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void OpenDialog(bool folder);
    void ExportDialog();
    void FillColumnList();
    void UpdateStatus();

    LogSeries series_;
    QStringList paths_;
    std::unique_ptr<LogFollower> follower_;
    QTimer followTimer_;
    ChartPanel* panel_;
    QListWidget* list_;
    QCheckBox* follow_;
    // What the window shows: how to open a log until one is open, then the charts.
    QStackedWidget* pages_;
    QLabel* emptyHint_;
    // Titles of the columns not drawn (at first the lifetime totals, then
    // those the user unchecked), kept over a reload or a renewed log.
    std::set<std::string> hidden_ = DefaultHiddenTitles();
    std::size_t shownRows_ = 0;
    std::size_t shownColumns_ = 0;
};

}  // namespace zn84::plot
