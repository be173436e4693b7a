#pragma once
// The stacked charts, one per unit group, on one time axis: zoom, pan and
// the cursor line act on all of them at once. The window and the PNG export
// both draw with it.
#include <QChartView>
#include <QPen>
#include <QTimer>
#include <QWidget>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "plot/core/decimate.h"
#include "plot/core/log_reader.h"

class QCategoryAxis;
class QChart;
class QLineSeries;
class QValueAxis;
class QVBoxLayout;

namespace zn84::plot {

class ChartPanel;

class ChartView : public QChartView {
    Q_OBJECT
  public:
    ChartView(ChartPanel* panel, QChart* chart);
    // Every chart has its own time labels: in a window that scrolls, the
    // lowest chart's are often out of view.
    QCategoryAxis* xAxis = nullptr;
    QValueAxis* yAxis = nullptr;
    struct Line {
        int column;
        QPen pen;
        // One series per stretch without a gap; only the first is in the
        // legend. More are made when a view needs them.
        std::vector<QLineSeries*> segments;
    };
    std::vector<Line> lines;
    // Draws `points` (breaks included) as the segments of line `index`.
    void SetPoints(std::size_t index, const std::vector<Point>& points);

  protected:
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;

  private:
    double ValueAt(const QPoint& pos) const;
    ChartPanel* panel_;
    bool dragging_ = false;
    double dragFrom_ = 0;
};

class ChartPanel : public QWidget {
    Q_OBJECT
  public:
    explicit ChartPanel(QWidget* parent = nullptr);

    // The series stays the caller's; it may grow (follow) between calls.
    // Every column is shown except those titled in `hidden` (by default
    // the lifetime totals).
    void SetSeries(const LogSeries* series,
                   const std::set<std::string>& hidden = DefaultHiddenTitles());
    void SetColumnVisible(int column, bool visible);
    bool ColumnVisible(int column) const { return visible_.count(column) != 0; }
    // Charts for the visible columns, anew.
    void Rebuild();
    // The series grew: redraw, and keep the newest rows in view when the
    // whole run was shown.
    void DataGrew();
    // While following, the whole-run view keeps room for rows to come.
    void SetFollowing(bool following) { following_ = following; }

    // Below about 140 pixels Qt Charts has no room left for the value
    // labels; the window scrolls instead, a picture of a given size may not.
    void SetChartMinimumHeight(int pixels) { chartMinimumHeight_ = pixels; }

    // Seconds since the first row.
    void SetRange(double from, double to);
    void ShowAll();
    void ZoomAt(double x, double factor);
    void PanBy(double seconds);
    void SetCursor(double x, bool shown);
    double cursor() const { return cursor_; }
    bool cursorShown() const { return cursorShown_; }

    double Seconds(std::size_t row) const;
    const LogColumn& Column(int column) const {
        return series_->columns[static_cast<std::size_t>(column)];
    }
    int chartCount() const { return static_cast<int>(views_.size()); }
    double origin() const { return originMs_; }
    const LogSeries* series() const { return series_; }
    // Value of column `column` at the last row at or before `x`, NaN if none.
    double ValueAt(int column, double x) const;
    // How a column is drawn: its group's unit (mV as V, h:m:s as hours).
    static double Scale(const LogColumn& column);
    static QString DrawnTitle(const LogColumn& column);

    // Lines up the plot areas; done by itself after every redraw.
    void AlignPlotAreas();

  signals:
    void rangeChanged(double from, double to);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void Redraw();
    void RedrawLater();
    void SetSmooth(bool smooth);
    double DataEnd() const;

    const LogSeries* series_ = nullptr;
    std::set<int> visible_;
    std::vector<ChartView*> views_;
    QVBoxLayout* layout_;
    double originMs_ = 0;
    double from_ = 0, to_ = 1;
    bool alignPending_ = false;
    bool redrawPending_ = false;
    QTimer smooth_;
    bool following_ = false;
    int chartMinimumHeight_ = 140;
    bool all_ = true;  // the whole run is in view
    double cursor_ = 0;
    bool cursorShown_ = false;
    std::vector<double> seconds_;    // time axis of each row, kept as it grows
    std::vector<std::size_t> gaps_;  // rows after which nothing was measured for a while
    std::map<int, std::vector<BlockSummary>> summaries_;  // of each drawn column, kept as it grows
};

}  // namespace zn84::plot
