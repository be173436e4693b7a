#include "plot/chart_panel.h"

#include <QCategoryAxis>
#include <QChart>
#include <QGraphicsLayout>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "plot/core/chart_scale.h"
#include "plot/core/decimate.h"
#include "plot/core/time_axis.h"

namespace zn84::plot {

namespace {

// Colours that stay apart on white, in column order.
const QColor kColours[] = {QColor(0x1f, 0x77, 0xb4), QColor(0xd6, 0x27, 0x28),
                           QColor(0x2c, 0xa0, 0x2c), QColor(0xff, 0x7f, 0x0e),
                           QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b),
                           QColor(0xe3, 0x77, 0xc2), QColor(0x17, 0xbe, 0xcf),
                           QColor(0x7f, 0x7f, 0x7f), QColor(0xbc, 0xbd, 0x22)};

// Lines of one chart that lie on top of each other (throttle in and out)
// stay both in sight: the first solid and wide, the next dashed over it.
const Qt::PenStyle kStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                Qt::DashDotDotLine};

// How long after the last zoom or pan step the lines are drawn smooth again.
constexpr int kSmoothAfterMs = 150;

// A view with more gaps than this joins the rest into its last segment.
constexpr std::size_t kMostSegments = 200;

}  // namespace

ChartView::ChartView(ChartPanel* panel, QChart* chart) : QChartView(chart), panel_(panel) {
    // The cursor line follows the mouse without a button held; the events
    // arrive at the viewport, which tracks only when told.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setRenderHint(QPainter::Antialiasing);
}

double ChartView::ValueAt(const QPoint& pos) const {
    const QRectF area = chart()->plotArea();
    const double fraction = (mapToScene(pos).x() - chart()->pos().x() - area.left()) / area.width();
    return xAxis->min() + fraction * (xAxis->max() - xAxis->min());
}

void ChartView::wheelEvent(QWheelEvent* event) {
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0) panel_->ZoomAt(ValueAt(event->position().toPoint()), std::pow(0.8, steps));
    event->accept();
}

void ChartView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        dragging_ = true;
        dragFrom_ = ValueAt(event->pos());
        setCursor(Qt::ClosedHandCursor);
    }
    event->accept();
}

void ChartView::mouseMoveEvent(QMouseEvent* event) {
    const double x = ValueAt(event->pos());
    if (dragging_) {
        // The time under the mouse stays under it.
        panel_->PanBy(dragFrom_ - x);
    } else {
        panel_->SetCursor(x,
                          chart()->plotArea().contains(mapToScene(event->pos()) - chart()->pos()));
    }
    event->accept();
}

void ChartView::mouseReleaseEvent(QMouseEvent* event) {
    dragging_ = false;
    unsetCursor();
    event->accept();
}

void ChartView::leaveEvent(QEvent* event) {
    panel_->SetCursor(panel_->cursor(), false);
    QChartView::leaveEvent(event);
}

void ChartView::drawForeground(QPainter* painter, const QRectF&) {
    if (!panel_->cursorShown()) return;
    const double x = panel_->cursor();
    if (x < xAxis->min() || x > xAxis->max()) return;
    const QRectF area = chart()->plotArea().translated(chart()->pos());
    const double px =
        area.left() + (x - xAxis->min()) / (xAxis->max() - xAxis->min()) * area.width();
    painter->save();
    painter->setPen(QPen(QColor(0, 0, 0, 160), 1, Qt::DashLine));
    painter->drawLine(QPointF(px, area.top()), QPointF(px, area.bottom()));
    QStringList text;
    text << QString::fromStdString(panel_->series()->clockIsWallTime
                                       ? DateTimeText(panel_->origin() + x * 1000)
                                       : SpanText(x));
    for (const auto& entry : lines) {
        const LogColumn& c = panel_->Column(entry.column);
        const double v = panel_->ValueAt(entry.column, x) * ChartPanel::Scale(c);
        text << ChartPanel::DrawnTitle(c) + ": " +
                    (std::isnan(v) ? QString("-") : QString::number(v, 'g', 6));
    }
    const QFontMetrics metrics(painter->font());
    int width = 0;
    for (const auto& l : text) width = std::max(width, metrics.horizontalAdvance(l));
    const int height = metrics.height() * static_cast<int>(text.size());
    QRectF box(px + 8, area.top() + 4, width + 8, height + 4);
    if (box.right() > area.right()) box.moveRight(px - 8);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(255, 255, 255, 220));
    painter->drawRect(box);
    painter->setPen(Qt::black);
    painter->drawText(box.adjusted(4, 2, -4, -2), Qt::AlignLeft | Qt::AlignTop, text.join('\n'));
    painter->restore();
}

void ChartView::SetPoints(std::size_t index, const std::vector<Point>& points) {
    Line& line = lines[index];
    std::vector<QList<QPointF>> parts(1);
    for (const Point& p : points) {
        if (!IsBreak(p)) {
            parts.back().append(QPointF(p.x, p.y));
        } else if (!parts.back().isEmpty() && parts.size() < kMostSegments) {
            parts.emplace_back();
        }
    }
    while (line.segments.size() < parts.size()) {
        auto* segment = new QLineSeries;
        segment->setPen(line.pen);
        chart()->addSeries(segment);
        segment->attachAxis(xAxis);
        segment->attachAxis(yAxis);
        if (!line.segments.empty()) {
            for (QLegendMarker* marker : chart()->legend()->markers(segment))
                marker->setVisible(false);
        }
        line.segments.push_back(segment);
    }
    for (std::size_t i = 0; i < line.segments.size(); ++i) {
        line.segments[i]->replace(i < parts.size() ? parts[i] : QList<QPointF>());
    }
}

ChartPanel::ChartPanel(QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    smooth_.setSingleShot(true);
    smooth_.setTimerType(Qt::PreciseTimer);
    smooth_.setInterval(kSmoothAfterMs);
    connect(&smooth_, &QTimer::timeout, this, [this] { SetSmooth(true); });
}

void ChartPanel::SetSmooth(bool smooth) {
    for (ChartView* view : views_) {
        if (view->renderHints().testFlag(QPainter::Antialiasing) == smooth) continue;
        view->setRenderHint(QPainter::Antialiasing, smooth);
    }
}

void ChartPanel::SetSeries(const LogSeries* series, const std::set<std::string>& hidden) {
    series_ = series;
    seconds_.clear();
    summaries_.clear();
    originMs_ = series_ && series_->rows ? series_->timeMs.front() : 0;
    visible_.clear();
    if (series_) {
        for (std::size_t i = 0; i < series_->columns.size(); ++i) {
            if (!hidden.count(series_->columns[i].Title())) visible_.insert(static_cast<int>(i));
        }
    }
    all_ = true;
    Rebuild();
}

void ChartPanel::SetColumnVisible(int column, bool visible) {
    if (visible) {
        visible_.insert(column);
    } else {
        visible_.erase(column);
    }
    Rebuild();
}

double ChartPanel::Scale(const LogColumn& column) { return DrawnScale(column); }

QString ChartPanel::DrawnTitle(const LogColumn& column) {
    return QString::fromStdString(zn84::plot::DrawnTitle(column));
}

double ChartPanel::Seconds(std::size_t row) const {
    return (series_->timeMs[row] - originMs_) / 1000.0;
}

double ChartPanel::DataEnd() const {
    return seconds_.empty() ? 1.0 : std::max(seconds_.back(), 1.0);
}

void ChartPanel::Rebuild() {
    for (ChartView* view : views_) {
        layout_->removeWidget(view);
        delete view;
    }
    views_.clear();
    if (!series_) return;
    std::map<std::size_t, std::vector<int>> groups;
    for (int column : visible_) {
        groups[GroupIndexOf(series_->columns[static_cast<std::size_t>(column)])].push_back(column);
    }
    for (const auto& [group, columns] : groups) {
        auto* chart = new QChart;
        chart->setAnimationOptions(QChart::NoAnimation);
        chart->setBackgroundRoundness(0);
        chart->setMargins(QMargins(0, 0, 0, 0));
        chart->layout()->setContentsMargins(0, 0, 0, 0);
        chart->legend()->setAlignment(Qt::AlignTop);
        chart->legend()->setContentsMargins(0, 0, 0, 0);
        QFont small = chart->legend()->font();
        small.setPointSizeF(8);
        chart->legend()->setFont(small);
        chart->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
        auto* view = new ChartView(this, chart);
        view->xAxis = new QCategoryAxis;
        view->xAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        view->yAxis = new QValueAxis;
        // The legend names the group's values; a y title would only take
        // room from the labels.
        view->xAxis->setLabelsFont(small);
        view->yAxis->setLabelsFont(small);
        chart->addAxis(view->xAxis, Qt::AlignBottom);
        chart->addAxis(view->yAxis, Qt::AlignLeft);
        for (std::size_t k = 0; k < columns.size(); ++k) {
            const int column = columns[k];
            const LogColumn& c = series_->columns[static_cast<std::size_t>(column)];
            QPen pen(kColours[static_cast<std::size_t>(column) % std::size(kColours)]);
            // The first line of a chart wider than those drawn over it, so
            // that it shows beside them where they coincide.
            pen.setWidthF(k == 0 ? (columns.size() > 1 ? 3.5 : 2.0) : 1.5);
            pen.setStyle(kStyles[k % std::size(kStyles)]);
            view->lines.push_back({column, pen, {}});
            view->SetPoints(k, {});
            view->lines.back().segments.front()->setName(DrawnTitle(c));
        }
        view->setMinimumHeight(chartMinimumHeight_);
        views_.push_back(view);
        layout_->addWidget(view, 4);
    }
    DataGrew();
}

void ChartPanel::DataGrew() {
    if (!series_) return;
    if (seconds_.size() < series_->rows) {
        while (seconds_.size() < series_->rows) seconds_.push_back(Seconds(seconds_.size()));
        gaps_ = FindGaps(seconds_);
    }
    if (all_ && (following_ ? DataEnd() > to_ : true)) {
        from_ = 0;
        // A growing run gets room ahead, so that new rows mostly leave the
        // axes and the layout as they are.
        to_ = following_ ? DataEnd() * 1.1 + 10 : DataEnd();
    }
    Redraw();
}

void ChartPanel::ShowAll() {
    all_ = true;
    to_ = -1;  // whatever the view was, the run's end sets it anew
    DataGrew();
    emit rangeChanged(from_, to_);
}

void ChartPanel::SetRange(double from, double to) {
    const double span = std::max(to - from, 0.5);
    from_ = from;
    to_ = from + span;
    all_ = from_ <= 0 && to_ >= DataEnd();
    // While the wheel turns or the mouse drags, lines are drawn without
    // antialiasing, a quarter of a frame's cost; once the view rests they
    // are drawn smooth again.
    SetSmooth(false);
    smooth_.start();
    Redraw();
    emit rangeChanged(from_, to_);
}

void ChartPanel::ZoomAt(double x, double factor) {
    SetRange(x - (x - from_) * factor, x + (to_ - x) * factor);
}

void ChartPanel::PanBy(double seconds) { SetRange(from_ + seconds, to_ + seconds); }

void ChartPanel::SetCursor(double x, bool shown) {
    if (x == cursor_ && shown == cursorShown_) return;
    cursor_ = x;
    cursorShown_ = shown;
    for (ChartView* view : views_) view->viewport()->update();
}

double ChartPanel::ValueAt(int column, double x) const {
    const auto it = std::upper_bound(seconds_.begin(), seconds_.end(), x);
    if (it == seconds_.begin()) return NAN;
    const auto row = static_cast<std::size_t>(it - seconds_.begin() - 1);
    return series_->columns[static_cast<std::size_t>(column)].values[row];
}

void ChartPanel::Redraw() {
    // A hidden panel has no widths to fit yet; showing it draws it.
    if (!isVisible()) return;
    for (ChartView* view : views_) {
        // One lowest-highest pair per two pixels: finer than that a line
        // looks no different, and Qt Charts' cost grows with every point.
        const int plotWidth = std::max(50, static_cast<int>(view->chart()->plotArea().width()));
        const int width = plotWidth / 2;
        // Gaps narrower than two pixels could not be seen anyway.
        const double pixel = (to_ - from_) / plotWidth;
        std::vector<std::size_t> gaps;
        for (std::size_t g : gaps_) {
            const double step = seconds_[g + 1] - seconds_[g];
            if (step < 0 || step > 2 * pixel) gaps.push_back(g);
        }
        double low = INFINITY, high = -INFINITY;
        bool whole = true;
        std::vector<std::vector<Point>> drawn(view->lines.size());
        for (std::size_t k = 0; k < view->lines.size(); ++k) {
            const LogColumn& c = series_->columns[static_cast<std::size_t>(view->lines[k].column)];
            whole = whole && IsWholeNumber(c) && Scale(c) == 1.0;
            auto& blocks = summaries_[view->lines[k].column];
            SummariseBlocks(c.values, blocks);
            auto& points = drawn[k];
            points = Decimate(seconds_, c.values, from_, to_, width, Scale(c), gaps, &blocks);
            for (const Point& p : points) {
                if (p.x >= from_ && p.x <= to_) {
                    low = std::min(low, p.y);
                    high = std::max(high, p.y);
                }
            }
            // Until the axes have their new ranges: each range change would
            // lay out the old points once more.
            view->SetPoints(k, {});
        }
        // Round figures at the ticks: the range widened to whole steps; a
        // count or a whole-number field never gets a fractional tick, and
        // no tick is written in scientific notation.
        const ValueAxis axis = RoundValueAxis(low, high, view->height() < 160 ? 3 : 5, whole);
        view->yAxis->setLabelFormat(QString("%.%1f").arg(axis.decimals));
        view->yAxis->setTickCount(
            static_cast<int>(std::lround((axis.high - axis.low) / axis.step)) + 1);
        view->yAxis->setRange(axis.low, axis.high);
        QCategoryAxis* x = view->xAxis;
        // Every label removed or added would lay the axis out anew: the
        // whole set is changed in silence and laid out once.
        x->blockSignals(true);
        for (const QString& label : x->categoriesLabels()) x->remove(label);
        // Just before the view, so that a tick on its left edge has a label.
        x->setStartValue(from_ - (to_ - from_) * 1e-6);
        for (const TimeTick& tick : TimeTicks(from_, to_, originMs_, series_->clockIsWallTime,
                                              std::max(2, plotWidth / 110))) {
            x->append(QString::fromStdString(tick.label), tick.seconds);
        }
        x->blockSignals(false);
        emit x->categoriesChanged();
        x->setRange(from_, to_);
        for (std::size_t k = 0; k < view->lines.size(); ++k) view->SetPoints(k, drawn[k]);
    }
    // After the charts have laid out their new labels.
    if (!alignPending_) {
        alignPending_ = true;
        QTimer::singleShot(0, this, [this] { AlignPlotAreas(); });
    }
}

void ChartPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    RedrawLater();
}

void ChartPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    RedrawLater();
}

void ChartPanel::RedrawLater() {
    // The points and the time labels fit the width: drawn again once the
    // charts have their new size.
    if (!redrawPending_) {
        redrawPending_ = true;
        QTimer::singleShot(0, this, [this] {
            redrawPending_ = false;
            if (series_) Redraw();
        });
    }
}

void ChartPanel::AlignPlotAreas() {
    alignPending_ = false;
    // Each chart makes room for its own value labels; widened margins give
    // every chart the plot area of the widest, so the time axes line up.
    double left = 0, right = 0;
    std::vector<std::pair<double, double>> own;
    for (ChartView* view : views_) {
        QChart* chart = view->chart();
        const QRectF area = chart->plotArea();
        const QMargins m = chart->margins();
        own.emplace_back(area.left() - m.left(), chart->size().width() - area.right() - m.right());
        left = std::max(left, own.back().first);
        right = std::max(right, own.back().second);
    }
    for (std::size_t i = 0; i < views_.size(); ++i) {
        const QMargins want(static_cast<int>(std::lround(left - own[i].first)), 0,
                            static_cast<int>(std::lround(right - own[i].second)), 0);
        if (views_[i]->chart()->margins() != want) views_[i]->chart()->setMargins(want);
    }
}

}  // namespace zn84::plot
