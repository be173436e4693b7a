// READ against a controller on a pseudo-terminal: the simulator's model for
// ordinary replies, scripted ones for the odd cases, and the bytes on the
// wire checked exactly.
#include "settings/read_settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "link/comm_port.h"
#include "res/dialog_template.h"
#include "sim/controller_model.h"
#include "tests/settings/fake_dialog.h"
#include "tests/settings/scripted_controller.h"
#include "tests/support/recorded_messages.h"
#include "tests/support/recording_peer.h"

namespace zn84 {
namespace {

using test::FakeDialog;
using test::RecordedMessages;
using test::RecordingPeer;
using test::ScriptedController;

// Written out here rather than taken from the catalogue, so that a wrong
// order there shows up: reading order on screen, not identifier order.
constexpr int kHeadTempBoxes[] = {1018, 1019, 1021, 1020, 1022, 1023, 1024, 1033,
                                  1025, 1026, 1027, 1028, 1029, 1030, 1031, 1032};
// Thirteen altitude boxes, in identifier order this time; a reply with only twelve fields must
// empty the last one, 1061, as a case below checks.
constexpr int kAltitudeBoxes[] = {1049, 1050, 1051, 1052, 1053, 1054, 1055,
                                  1056, 1057, 1058, 1059, 1060, 1061};
// The four channel lists, in the order ListsEnabled reports them; the interface reply decides
// whether all of them are enabled.
constexpr int kLists[] = {idc::kThrottleChannel, idc::kStarterChannel, idc::kFuelTrimChannel,
                          idc::kIgnitionChannel};
constexpr int kRadios[] = {idc::kPwm, idc::kSbus2, idc::kSbus, idc::kRs485};

// The radio buttons that are checked, in the order PWM, S.BUS2, S.BUS, RS485.
std::vector<int> CheckedRadios(const FakeDialog& dlg) {
    // A vector rather than the first checked id, so that two buttons left checked at once would
    // fail a comparison with a single-element vector.
    std::vector<int> ids;
    for (int id : kRadios) {
        if (dlg.Checked(id)) ids.push_back(id);
    }
    return ids;
}

// One flag per list, in kLists order, so the result compares directly with kAllEnabled or
// kAllDisabled.
std::vector<bool> ListsEnabled(const FakeDialog& dlg) {
    std::vector<bool> states;
    for (int id : kLists) states.push_back(dlg.Enabled(id));
    return states;
}

// Four entries, one for each list in kLists.
const std::vector<bool> kAllEnabled(4, true);
const std::vector<bool> kAllDisabled(4, false);

// The dialog as the PWM radio button leaves it.
void PwmChosen(FakeDialog& dlg) {
    // Set on the state directly rather than by clicking: PWM checked and every list disabled, so a
    // test that expects enabled lists proves that READ enabled them.
    dlg.state.checked[idc::kPwm] = true;
    for (int id : kLists) dlg.state.enabled[id] = false;
}

// TearDown closes the port even when an ASSERT ends a test early, so the next test does not meet a
// port that is still open.
class ReadSettingsTest : public ::testing::Test {
  protected:
    void TearDown() override { CloseCommPort(); }
    RecordedMessages messages;
};

// The model is set up with interface 2 and ignition channel 24 before READ, so those two results
// differ from what the factory settings would give.
TEST_F(ReadSettingsTest, FillsEveryControlFromTheControllersValues) {
    ScriptedController controller;
    controller.Apply("commw 2");
    controller.Apply("kilcw 24");
    RecordingPeer peer(controller.Responder());
    ASSERT_TRUE(OpenCommPort(peer.Device()));
    FakeDialog dlg;
    PwmChosen(dlg);

    ReadSettings(dlg);

    // Compared as hex of all 23 framed commands, so an extra, missing or reordered command, or a
    // change in framing, shows up byte by byte.
    EXPECT_EQ(test::Hex(peer.Wire()), test::Hex(test::Frames(test::ReadCommands())));
    EXPECT_TRUE(messages.texts.empty());

    // Interface 2 checks RS485 alone and clears the PWM check that PwmChosen set.
    EXPECT_EQ(CheckedRadios(dlg), std::vector<int>{idc::kRs485});
    EXPECT_EQ(ListsEnabled(dlg), kAllEnabled);
    // Throttle, Starter, Fuel trim hold channels 1, 2, 3; Starter and Fuel
    // trim have crossed identifiers.
    EXPECT_EQ(dlg.Selected(1068), 0);
    EXPECT_EQ(dlg.Selected(1070), 1);
    EXPECT_EQ(dlg.Selected(1069), 2);
    // Channel 24 shows as index 23: a list's index is the channel minus one.
    EXPECT_EQ(dlg.Selected(1071), 23);

    const std::map<int, std::string> values = {
        {1004, "1100"}, {1005, "1250"}, {1006, "1900"}, {1010, "30"},   {1046, "2800"},
        {1083, "7500"}, {1007, "1200"}, {1008, "20"},   {1009, "1500"},
    };
    for (const auto& [id, text] : values) EXPECT_EQ(dlg.Text(id), text) << id;

    // The tables are compared field by field against the factory settings, in on-screen box order.
    const sim::Settings factory = sim::FactorySettings();
    for (std::size_t k = 0; k < std::size(kHeadTempBoxes); ++k) {
        EXPECT_EQ(dlg.Text(kHeadTempBoxes[k]), std::to_string(factory.headTempCompensation[k]))
            << kHeadTempBoxes[k];
    }
    for (std::size_t k = 0; k < std::size(kAltitudeBoxes); ++k) {
        EXPECT_EQ(dlg.Text(kAltitudeBoxes[k]), std::to_string(factory.altitudeCorrection[k]))
            << kAltitudeBoxes[k];
    }

    // The identification text is kept whole, trailing blanks included.
    EXPECT_EQ(dlg.Text(1039), "ZN84E  V107  00412783      ");
    // The model's totals at its power-on: 123456 s run, 987654 ml burnt, an
    // engine at rest generating 0 W and the controller drawing 20 W.
    EXPECT_EQ(dlg.Text(1065), "34 : 17 : 36\r\n");
    EXPECT_EQ(dlg.Text(1064), "     987654\r\n");
    EXPECT_EQ(dlg.Text(1066), "          0\r\n");
    EXPECT_EQ(dlg.Text(1067), "         20\r\n");
}

// Each case scripts only the replies it is about; the model answers every other command.
TEST_F(ReadSettingsTest, OddRepliesLandWhereTheyBelong) {
    using Script = std::map<std::string, std::optional<std::string>>;
    struct Case {
        const char* what;
        Script script;
        std::function<void(FakeDialog&)> before;
        std::function<void(const FakeDialog&)> check;
        // The number of leading commands from ReadCommands expected on the wire; a READ that stops
        // early sends fewer.
        std::size_t commandsSent = 23;
        std::vector<std::string> messages = {};
    };
    const std::string sixteen = "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16";
    const std::string twelve = "1 2 3 4 5 6 7 8 9 10 11 12";
    auto none = [](FakeDialog&) {};

    const Case cases[] = {
        {"interface 0, a one-byte reply",
         {{"commr", "0"}},
         [](FakeDialog& dlg) { dlg.state.checked[idc::kSbus] = true; },
         [](const FakeDialog& dlg) {
             // Interface 0 checks PWM alone, clearing the S.BUS check set before, and disables
             // every list.
             EXPECT_EQ(CheckedRadios(dlg), std::vector<int>{idc::kPwm});
             EXPECT_EQ(ListsEnabled(dlg), kAllDisabled);
             EXPECT_EQ(dlg.Selected(1068), 0);  // a disabled list still gets its channel
         }},
        {"interface 5",
         {{"commr", "5"}},
         PwmChosen,
         [](const FakeDialog& dlg) {
             // Interface 5 selects S.BUS.
             EXPECT_EQ(CheckedRadios(dlg), std::vector<int>{idc::kSbus});
             EXPECT_EQ(ListsEnabled(dlg), kAllEnabled);
         }},
        {"interface 3 names no button",
         {{"commr", "3"}},
         PwmChosen,
         [](const FakeDialog& dlg) {
             // For 3 the radios stay as PwmChosen left them, yet the lists are still enabled.
             EXPECT_EQ(CheckedRadios(dlg), std::vector<int>{idc::kPwm});
             EXPECT_EQ(ListsEnabled(dlg), kAllEnabled);
         }},
        {"interface 65537 keeps its low 16 bits",
         {{"commr", "65537"}},
         PwmChosen,
         [](const FakeDialog& dlg) {
             // 65537 is 0x10001; its low 16 bits are 1, which selects S.BUS2.
             EXPECT_EQ(CheckedRadios(dlg), std::vector<int>{idc::kSbus2});
             EXPECT_EQ(ListsEnabled(dlg), kAllEnabled);
         }},
        {"channels 24, 0, 25 and a leading blank",
         {{"thrcr", "24"}, {"strcr", "0"}, {"trmcr", "25"}, {"kilcr", " 7"}},
         [](FakeDialog& dlg) {
             // Index 4 is preset, so a result of -1 shows the selection was cleared rather than
             // left alone.
             for (int id : kLists) dlg.state.selected[id] = 4;
         },
         [](const FakeDialog& dlg) {
             // 24 becomes index 23, 0 and 25 fall outside 1 to 24 and clear the selection, and "
             // 7" becomes 6 despite its leading blank.
             EXPECT_EQ(dlg.Selected(1068), 23);
             EXPECT_EQ(dlg.Selected(1070), -1);
             EXPECT_EQ(dlg.Selected(1069), -1);
             EXPECT_EQ(dlg.Selected(1071), 6);
         }},
        {"single values verbatim",
         {{"tlr", " 1100"}, {"tir", "-5"}, {"tsr", "12a"}, {"fsrr", "0012"}},
         none,
         [](const FakeDialog& dlg) {
             // Single values are copied as text without parsing: a leading blank, a sign, letters
             // and leading zeros all survive.
             EXPECT_EQ(dlg.Text(1004), " 1100");
             EXPECT_EQ(dlg.Text(1005), "-5");
             EXPECT_EQ(dlg.Text(1010), "12a");
             EXPECT_EQ(dlg.Text(1007), "0012");
         }},
        {"table fields between several blanks",
         {{"htar", "  1   2  3 4 5 6 7 8 9 10 11 12 13 14 15 16  "}},
         none,
         [](const FakeDialog& dlg) {
             // Fields are split on runs of blanks, and blanks at either end are ignored; by the
             // on-screen order, field 3 lands in 1021 and field 8 in 1033.
             for (std::size_t k = 0; k < 16; ++k) {
                 EXPECT_EQ(dlg.Text(kHeadTempBoxes[k]), std::to_string(k + 1)) << kHeadTempBoxes[k];
             }
             EXPECT_EQ(dlg.Text(1021), "3");
             EXPECT_EQ(dlg.Text(1033), "8");
         }},
        {"too many and too few table fields",
         {{"htar", sixteen + " 17"}, {"har", twelve}},
         [](FakeDialog& dlg) { dlg.Text(1061) = "99"; },
         [](const FakeDialog& dlg) {
             // A 17th field is dropped; twelve altitude fields fill 1049 to 1060, and 1061 loses
             // its preset "99".
             EXPECT_EQ(dlg.Text(1032), "16");
             EXPECT_EQ(dlg.Text(1060), "12");
             EXPECT_EQ(dlg.Text(1061), "");
         }},
        {"a table field longer than 11 characters is skipped",
         {{"htar", "1 123456789012 3 4 5 6 7 8 9 10 11 12 13 14 15 16"},
          {"har", "12345678901 " + twelve}},
         [](FakeDialog& dlg) { dlg.Text(1019) = "old"; },
         [](const FakeDialog& dlg) {
             // The 12-character field empties its box, and the fields after it keep their
             // positions, so field 3 still lands in 1021.
             EXPECT_EQ(dlg.Text(1018), "1");
             EXPECT_EQ(dlg.Text(1019), "");
             EXPECT_EQ(dlg.Text(1021), "3");
             EXPECT_EQ(dlg.Text(1032), "16");
             EXPECT_EQ(dlg.Text(1049), "12345678901");  // exactly 11 fits
             EXPECT_EQ(dlg.Text(1061), "12");
         }},
        {"totals: 3725 s and a count of 1234",
         {{"TOT", "0 00000E8D"}, {"TFC", "0 000004D2"}},
         none,
         [](const FakeDialog& dlg) {
             // The hex after the blank is the value: 0xE8D is 3725 s, which is 1 h 2 min 5 s,
             // shown with two-digit hours; 0x4D2 is 1234.
             EXPECT_EQ(dlg.Text(1065), "01 : 02 : 05\r\n");
             EXPECT_EQ(dlg.Text(1064), "       1234\r\n");
         }},
        {"totals: 360000 s after several blanks, a short reply changes nothing",
         {{"TOT", "X    00057E40"}, {"TGE", "0 1234"}, {"TPC", "0 FFFFFFFF"}},
         [](FakeDialog& dlg) { dlg.Text(1066) = "keep"; },
         [](const FakeDialog& dlg) {
             // 0x57E40 is 360000 s, which is 100 h, so the hours field widens past two digits; the
             // first field "X" is ignored.
             EXPECT_EQ(dlg.Text(1065), "100 : 00 : 00\r\n");
             // "1234" is shorter than the eight hex digits of the other replies, and the box keeps
             // its text.
             EXPECT_EQ(dlg.Text(1066), "keep");
             // 0xFFFFFFFF is 4294967295, ten digits within the 11-character field.
             EXPECT_EQ(dlg.Text(1067), " 4294967295\r\n");
         }},
        {"a time-out at TGE keeps the last two totals",
         {{"TGE", std::nullopt}},
         [](FakeDialog& dlg) {
             for (int id : {1064, 1065, 1066, 1067}) dlg.Text(id) = "old";
         },
         [](const FakeDialog& dlg) {
             // TOT and TFC were written before the silence at TGE; READ then stops after 22
             // commands, without sending TPC.
             EXPECT_EQ(dlg.Text(1065), "34 : 17 : 36\r\n");
             EXPECT_EQ(dlg.Text(1064), "     987654\r\n");
             EXPECT_EQ(dlg.Text(1066), "old");
             EXPECT_EQ(dlg.Text(1067), "old");
         },
         22,
         {"RES TO"}},
        {"an empty reply ends READ without a message",
         {{"opidsnread1", ""}},
         [](FakeDialog& dlg) { dlg.Text(1065) = "old"; },
         [](const FakeDialog& dlg) {
             // An empty reply to the 19th command ends READ: the identification box shows this
             // zero pattern, and the totals are never reached.
             EXPECT_EQ(dlg.Text(1039), "00000  0000  00000000");
             EXPECT_EQ(dlg.Text(1065), "old");
             EXPECT_EQ(dlg.Text(1061), "64");  // the steps before it did their work
         },
         19},
    };

    // Each case gets a fresh controller, peer and dialog, and the port is closed at the end of
    // each pass, because TearDown runs only once, after the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedController controller;
        for (const auto& [command, reply] : c.script) controller.Script(command, reply);
        RecordingPeer peer(controller.Responder());
        ASSERT_TRUE(OpenCommPort(peer.Device()));
        messages.texts.clear();
        FakeDialog dlg;
        c.before(dlg);

        ReadSettings(dlg);

        c.check(dlg);
        // The expected commands are the first commandsSent entries of the full READ list.
        const std::vector<std::string> expected(
            test::ReadCommands().begin(),
            test::ReadCommands().begin() + static_cast<long>(c.commandsSent));
        EXPECT_EQ(peer.Commands(), expected);
        EXPECT_EQ(messages.texts, c.messages);
        CloseCommPort();
    }
}

TEST_F(ReadSettingsTest, ClosedPortShowsOneMessageAndChangesNothing) {
    FakeDialog dlg;
    dlg.Text(1004) = "1234";
    // The whole dialog state is copied, so the comparison after READ catches a change to any
    // control.
    const FakeDialog::State before = dlg.state;
    ReadSettings(dlg);
    // READ without an open port gives this one message and sends nothing.
    EXPECT_EQ(messages.texts, std::vector<std::string>{"Open Err10"});
    EXPECT_TRUE(dlg.state == before);
}

TEST_F(ReadSettingsTest, SilentControllerShowsOneTimeOutAndChangesNothing) {
    // A responder that never answers: READ must stop after its first command.
    RecordingPeer peer([](std::string_view) { return std::nullopt; });
    ASSERT_TRUE(OpenCommPort(peer.Device()));
    FakeDialog dlg;
    PwmChosen(dlg);
    const FakeDialog::State before = dlg.state;
    ReadSettings(dlg);
    EXPECT_EQ(messages.texts, std::vector<std::string>{"RES TO"});
    // Only commr goes out; none of the 22 later commands is tried after the time-out.
    EXPECT_EQ(peer.Commands(), std::vector<std::string>{"commr"});
    EXPECT_TRUE(dlg.state == before);
}

}  // namespace
}  // namespace zn84
