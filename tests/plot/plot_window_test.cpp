// The window on the offscreen platform: a followed log grows into the
// charts and the title, check boxes take columns and their charts away.
#include "plot/plot_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>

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
    EXPECT_EQ(list->findItems("Head temperature", Qt::MatchStartsWith)[0]->checkState(), Qt::Unchecked);
}

}  // namespace
}  // namespace zn84::plot

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
