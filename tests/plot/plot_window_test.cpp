// The window on the offscreen platform: a followed log grows into the
// charts and the title, check boxes take columns and their charts away.
#include "plot/plot_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCategoryAxis>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QStackedWidget>
#include <QStatusBar>
#include <QValueAxis>
#include <set>

#include "plot/chart_panel.h"
#include "tests/plot/plot_files.h"

namespace zn84::plot {
namespace {

using test::DataLogFile;
using test::DataLogRow;
using test::TempFolder;

TEST(PlotWindow, FollowsAGrowingLogAndHidesUncheckedColumns) {
    TempFolder folder;
    const std::string log = folder.Write("log_20261212101500.CSV", DataLogFile(0, 0, 0b11, false));
    PlotWindow window;
    EXPECT_TRUE(window.Open({QString::fromStdString(log)}, true, true).isEmpty());
    EXPECT_TRUE(window.findChild<QCheckBox*>("follow")->isChecked());
    EXPECT_EQ(window.panel()->chartCount(), 0);  // only the header yet

    folder.Write("log_20261212101500.CSV", DataLogRow(0, 0b11) + DataLogRow(1, 0b11), true);
    window.PollFollowed();
    EXPECT_EQ(window.series().rows, 2u);
    EXPECT_EQ(window.panel()->chartCount(), 10);
    folder.Write("log_20261212101500.CSV", DataLogRow(2, 0b11), true);
    window.PollFollowed();
    EXPECT_TRUE(window.windowTitle().contains("3 rows")) << window.windowTitle().toStdString();

    // Unchecking the only temperature takes its chart away.
    auto* list = window.findChild<QListWidget*>("columns");
    ASSERT_EQ(list->count(), 19);
    const auto found = list->findItems("Head temperature", Qt::MatchStartsWith);
    ASSERT_EQ(found.size(), 1);
    found[0]->setCheckState(Qt::Unchecked);
    EXPECT_EQ(window.panel()->chartCount(), 9);
    EXPECT_FALSE(window.panel()->ColumnVisible(found[0]->data(Qt::UserRole).toInt()));

    // Follow off: appended rows stay out until it is on again.
    window.findChild<QCheckBox*>("follow")->setChecked(false);
    folder.Write("log_20261212101500.CSV", DataLogRow(3, 0b11), true);
    window.PollFollowed();
    EXPECT_EQ(window.series().rows, 3u);
    window.findChild<QCheckBox*>("follow")->setChecked(true);
    EXPECT_EQ(window.series().rows, 4u);
    // Read anew, the unchecked column stays hidden.
    EXPECT_EQ(window.panel()->chartCount(), 9);
    EXPECT_EQ(list->findItems("Head temperature", Qt::MatchStartsWith)[0]->checkState(),
              Qt::Unchecked);
}

// Started from the menu with no file, the window says how to open a log; a
// log opened, every chart has its own time labels, the lifetime totals wait
// unchecked in the list, whole numbers get whole ticks, and lines that lie
// on top of each other are drawn differently.
TEST(PlotWindow, EmptyWindowSaysWhatToDoAndChartsAreReadable) {
    PlotWindow window;
    auto* pages = window.findChild<QStackedWidget*>();
    auto* hint = window.findChild<QLabel*>("emptyHint");
    ASSERT_NE(pages, nullptr);
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(pages->currentWidget(), hint);
    EXPECT_TRUE(hint->text().contains("Open files")) << hint->text().toStdString();
    EXPECT_TRUE(hint->text().contains("drop")) << hint->text().toStdString();

    TempFolder folder;
    const std::string log = folder.Write("log_20261212101500.CSV", DataLogFile(0, 600, 0b11, true));
    EXPECT_TRUE(window.Open({QString::fromStdString(log)}, false, true).isEmpty());
    EXPECT_NE(pages->currentWidget(), hint);
    window.resize(1280, 860);
    window.show();
    QApplication::processEvents();

    auto* list = window.findChild<QListWidget*>("columns");
    for (const char* total : {"Total operating time (h:m:s)", "Total fuel consumption (ml)"}) {
        const auto items = list->findItems(total, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << total;
        EXPECT_EQ(items[0]->checkState(), Qt::Unchecked) << total;
    }
    EXPECT_TRUE(window.statusBar()->currentMessage().contains(
        "lifetime totals: Total operating time 111:06:40"))
        << window.statusBar()->currentMessage().toStdString();

    const auto views = window.panel()->findChildren<ChartView*>();
    ASSERT_EQ(static_cast<int>(views.size()), window.panel()->chartCount());
    for (ChartView* view : views) {
        const QString legend = view->lines.front().segments.front()->name();
        SCOPED_TRACE(legend.toStdString());
        EXPECT_TRUE(view->xAxis->labelsVisible());
        // Times of day on the run's clock (10:15:00 to 10:19:59).
        ASSERT_FALSE(view->xAxis->categoriesLabels().isEmpty());
        EXPECT_TRUE(view->xAxis->categoriesLabels().front().startsWith("10:1"))
            << view->xAxis->categoriesLabels().front().toStdString();
        // No value label in scientific notation, none with a fraction where
        // every value is a whole number.
        EXPECT_FALSE(view->yAxis->labelFormat().contains('g'));
        bool whole = true;
        for (const auto& line : view->lines) {
            const LogColumn& c = window.series().columns[static_cast<std::size_t>(line.column)];
            whole = whole && IsWholeNumber(c) && ChartPanel::Scale(c) == 1.0;
        }
        if (whole) {
            EXPECT_EQ(view->yAxis->labelFormat(), "%.0f");
        }
        std::set<std::pair<int, double>> looks;
        for (const auto& line : view->lines) looks.insert({line.pen.style(), line.pen.widthF()});
        EXPECT_EQ(looks.size(), view->lines.size()) << "two lines drawn alike";
    }

    // A zoom step is drawn rough, and smooth again once the view rests.
    QElapsedTimer rest;
    rest.start();
    window.panel()->ZoomAt(60, 0.8);
    EXPECT_FALSE(views.front()->renderHints().testFlag(QPainter::Antialiasing));
    while (rest.elapsed() < 2000 &&
           !views.front()->renderHints().testFlag(QPainter::Antialiasing)) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_GE(rest.elapsed(), 150);
    EXPECT_TRUE(views.front()->renderHints().testFlag(QPainter::Antialiasing));
}

}  // namespace
}  // namespace zn84::plot

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
