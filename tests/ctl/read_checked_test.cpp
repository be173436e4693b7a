// The READ seam zn84ctl relies on, next to the dialog's READ it must leave
// alone: against a simulator whose every Nth reply fails its check byte.
#include <gtest/gtest.h>

#include "link/comm_port.h"
#include "res/dialog_template.h"
#include "settings/memory_dialog.h"
#include "settings/read_settings.h"
#include "tests/support/recorded_messages.h"
#include "tests/support/running_sim.h"

namespace zn84 {
namespace {

struct ReadRun {
    std::uint32_t replies;
    ReadOutcome outcome;
    std::string idlingSpeed;
    std::vector<std::string> messages;
};

ReadRun ReadAgainst(std::uint32_t badBccEvery, bool checked) {
    test::RunningSim sim(sim::FaultOptions{.badBccEvery = badBccEvery});
    test::RecordedMessages messages;
    EXPECT_TRUE(OpenCommPort(sim.Device()));
    MemoryDialog dlg;
    ReadOutcome outcome;
    if (checked) {
        outcome = ReadSettingsChecked(dlg);
    } else {
        ReadSettings(dlg);
    }
    CloseCommPort();
    return {sim.Server().RepliesSent(), outcome, dlg.Text(idc::kIdlingSpeed), messages.texts};
}

TEST(ReadChecked, TheDialogTakesDamagedRepliesWhileTheCheckedReadAsksOnceMore) {
    // The dialog: one exchange per command, damaged replies used as they are.
    const ReadRun dialog = ReadAgainst(1, false);
    EXPECT_EQ(dialog.replies, 23u);
    EXPECT_EQ(dialog.idlingSpeed, "2800");
    EXPECT_TRUE(dialog.messages.empty());

    // Every second reply damaged: each damaged one is asked for again.
    const ReadRun repeated = ReadAgainst(2, true);
    EXPECT_TRUE(repeated.outcome.complete);
    EXPECT_EQ(repeated.replies, 1u + 22u * 2u);
    EXPECT_EQ(repeated.idlingSpeed, "2800");

    // Damaged twice: READ stops at that command, shows nothing, and says so.
    const ReadRun refused = ReadAgainst(1, true);
    EXPECT_FALSE(refused.outcome.complete);
    EXPECT_TRUE(refused.outcome.badCheck);
    EXPECT_EQ(refused.outcome.failedCommand, "commr");
    EXPECT_EQ(refused.replies, 2u);
    EXPECT_EQ(refused.idlingSpeed, "");
    EXPECT_TRUE(refused.messages.empty());
}

}  // namespace
}  // namespace zn84
