// The setting writes, live commands, Save Settings, Initialize Settings and
// the numbered values, checked by the exact bytes a recording controller
// receives.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "link/app_message.h"
#include "link/comm_port.h"
#include "res/dialog_template.h"
#include "settings/catalogue.h"
#include "settings/read_settings.h"
#include "settings/setting_writes.h"
#include "settings/store_commands.h"
#include "tests/settings/fake_dialog.h"
#include "tests/settings/scripted_controller.h"
#include "tests/support/pty_pair.h"
#include "tests/support/recorded_messages.h"
#include "tests/support/recording_peer.h"
#include "tests/support/running_sim.h"

namespace zn84 {
namespace {

using test::Bytes;
using test::FakeDialog;
using test::RecordedMessages;
using test::RecordingPeer;
using test::ScriptedController;
using Commands = std::vector<std::string>;

// The sixteen head-temperature boxes, in identifier order. The expected hta payload in
// kKnownWrites shows they are sent in another order: 1021 before 1020, and 1033 right after 1024.
constexpr int kHeadTempBoxes[] = {1018, 1019, 1020, 1021, 1022, 1023, 1024, 1025,
                                  1026, 1027, 1028, 1029, 1030, 1031, 1032, 1033};
// KnownDialog stores each of these identifiers minus 1000, so 1049 holds 49 and the ha payload
// runs 49 to 61 in this order.
constexpr int kAltitudeBoxes[] = {1049, 1050, 1051, 1052, 1053, 1054, 1055,
                                  1056, 1057, 1058, 1059, 1060, 1061};
// The channel lists are disabled when PWM is chosen and enabled for any other interface, as
// RadioClickSetsTheGroupAndSendsNothing checks.
constexpr int kLists[] = {idc::kThrottleChannel, idc::kStarterChannel, idc::kFuelTrimChannel,
                          idc::kIgnitionChannel};
// A click on any of these leaves exactly that one checked.
constexpr int kRadios[] = {idc::kPwm, idc::kSbus2, idc::kSbus, idc::kRs485};

// Answers the confirmation questions and keeps them.
class ConfirmAnswer {
  public:
    // Installs a handler that records each question and returns the fixed answer. It keeps the
    // handler that SetAppConfirmHandler hands back so the destructor can put it back.
    explicit ConfirmAnswer(bool ok)
        : previous_(SetAppConfirmHandler([this, ok](std::string_view text) {
              questions.emplace_back(text);
              return ok;
          })) {}
    // Because the previous handler is restored here, instances must be destroyed in reverse order
    // of creation, which block scopes give.
    ~ConfirmAnswer() { SetAppConfirmHandler(previous_); }
    // The installed lambda captures this, so the object must stay where it was built while the
    // handler is in place.
    ConfirmAnswer(const ConfirmAnswer&) = delete;
    ConfirmAnswer& operator=(const ConfirmAnswer&) = delete;

    // Every question asked while this handler is installed, in the order asked, so a test can
    // check that a prompt came exactly once or not at all.
    std::vector<std::string> questions;

  private:
    AppConfirmHandler previous_;
};

// A dialog whose every box tells where it is: each table box holds its own
// identifier, so that the payload shows the order the boxes were taken in.
FakeDialog KnownDialog() {
    FakeDialog dlg;
    // Each value reappears unchanged in kKnownWrites, for example 1004's 1100 as tl2 1100 and
    // 1083's 8000 as ms 8000.
    const std::map<int, std::string> values = {
        {1004, "1100"}, {1005, "1250"}, {1006, "1900"}, {1010, "30"},   {1046, "2800"},
        {1083, "8000"}, {1007, "1200"}, {1008, "20"},   {1009, "1500"},
    };
    for (const auto& [id, text] : values) dlg.Text(id) = text;
    for (int id : kHeadTempBoxes) dlg.Text(id) = std::to_string(id);
    for (int id : kAltitudeBoxes) dlg.Text(id) = std::to_string(id - 1000);
    // Selections are zero-based indices and the write sends index plus one, so 9 goes out as thrcw
    // 10 and 0 as kilcw 1.
    dlg.state.selected[idc::kThrottleChannel] = 9;   // "10"
    dlg.state.selected[idc::kStarterChannel] = 8;    // "9"
    dlg.state.selected[idc::kFuelTrimChannel] = 23;  // "24"
    dlg.state.selected[idc::kIgnitionChannel] = 0;   // "1"
    // The only checked interface, which the interface write turns into commw 5.
    dlg.state.checked[idc::kSbus] = true;
    return dlg;
}

// The sixteen writes KnownDialog() gives, in Save Settings' order.
const Commands kKnownWrites = {
    "tl2 1100",
    "ti2 1250",
    "th2 1900",
    "ts2 30",
    "is 2800",
    "ms 8000",
    "fsr 1200",
    "fsi 20",
    "ft 1500",
    "hta 1018 1019 1021 1020 1022 1023 1024 1033 1025 1026 1027 1028 1029 1030 1031 1032 ",
    "ha 49 50 51 52 53 54 55 56 57 58 59 60 61 ",
    "thrcw 10",
    "strcw 9",
    "trmcw 24",
    "kilcw 1",
    "commw 5",
};

// Joins the lists in the order given and keeps duplicates. It builds writes, then the store, then
// the read-back.
Commands Concat(std::initializer_list<Commands> parts) {
    Commands all;
    for (const Commands& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// std::erase removes every match, not only the first, and the rest keep their order. The list is
// taken by value, so kKnownWrites is never altered.
Commands Without(Commands commands, std::initializer_list<std::string> dropped) {
    for (const std::string& d : dropped) std::erase(commands, d);
    return commands;
}

// The port is opened on the recording peer's device before each test and closed after it. A failed
// ASSERT in SetUp skips the test body.
class WriteSettingsTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(OpenCommPort(peer.Device())); }
    void TearDown() override { CloseCommPort(); }

    // Declared before peer so that it is constructed first, because peer's initializer takes its
    // responder.
    ScriptedController controller;
    RecordingPeer peer{controller.Responder()};
    // Collects the message texts the code reports, in order, for comparison as plain strings.
    RecordedMessages messages;
};

TEST_F(WriteSettingsTest, SaveSendsSixteenWritesThenStoreThenRead) {
    FakeDialog dlg = KnownDialog();
    ConfirmAnswer confirm(true);

    SaveSettings(dlg);

    // The store comes after every write, and the read-back comes last.
    const Commands expected = Concat({kKnownWrites, {"ppw9417"}, test::ReadCommands()});
    EXPECT_EQ(peer.Commands(), expected);
    // The raw wire is compared as hex against freshly framed commands. A framing or check-byte
    // difference therefore fails even when the command list matches.
    EXPECT_EQ(test::Hex(peer.Wire()), test::Hex(test::Frames(expected)));
    EXPECT_EQ(confirm.questions, Commands{"Save settings ?"});
    EXPECT_TRUE(messages.texts.empty());
    // The READ at the end shows what the controller took.
    EXPECT_EQ(dlg.Text(1020), "1020");
    // Box 1061 started as 61 and reads back the same, so the altitude table survived the trip.
    EXPECT_EQ(dlg.Text(1061), "61");
    EXPECT_EQ(dlg.Selected(idc::kFuelTrimChannel), 23);
    EXPECT_TRUE(dlg.Checked(idc::kSbus));
    // Working() is the controller's current value set, which took 8000 from ms 8000.
    EXPECT_EQ(controller.Working().maxSpeedRpm, 8000);
}

TEST_F(WriteSettingsTest, SaveBeforeAnyReadSendsNoEmptyValue) {
    FakeDialog dlg;
    ConfirmAnswer confirm(true);

    SaveSettings(dlg);

    // No box holds a value, no channel is selected and no interface checked:
    // not one setting goes out, but the store and the read-back still do.
    EXPECT_EQ(peer.Commands(), Concat({{"ppw9417"}, test::ReadCommands()}));
    // All refusals are gathered into one message, not one per setting.
    ASSERT_EQ(messages.texts.size(), 1u);
    const std::string& told = messages.texts[0];
    for (std::string_view label :
         {settings::kThrottleClosed.label, settings::kThrottleIdle.label,
          settings::kThrottleOpen.label, settings::kThrottleStart.label,
          settings::kIdlingSpeed.label, settings::kMaxSpeed.label,
          settings::kEndOfStartingMode.label, settings::kFuelIncreaseRate.label,
          settings::kTrimCenter.label, settings::kHeadTempCompensation.label,
          settings::kAltitudeCorrection.label, kChannels[0].label, kChannels[1].label,
          kChannels[2].label, kChannels[3].label, kInterfaceLabel}) {
        // Each of the sixteen settings must be named, followed by a colon, inside that single
        // message.
        EXPECT_NE(told.find(std::string(label) + ":"), std::string::npos) << label;
    }
}

TEST_F(WriteSettingsTest, RefusalsAndTimeOutsDoNotStopSave) {
    FakeDialog dlg = KnownDialog();
    dlg.Text(1083) = "12000rpm";  // pasted: typing allows digits only
    dlg.Text(1004) = "12345678";  // "tl2 " leaves room for seven
    // Split into two literals because a hex escape takes every hex digit that follows it; "\x035"
    // would be read as one escape rather than ETX followed by 5.
    dlg.Text(1046) =
        "28\x03"
        "5";              // a pasted character that became ETX
    dlg.Text(1025) = "";  // one empty box holds back its whole table
    // nullopt scripts no reply, so ti2 and the store both time out. Both are still sent, as the
    // expected list shows.
    controller.Script("ti2 1250", std::nullopt);
    controller.Script("ppw9417", std::nullopt);
    ConfirmAnswer confirm(true);

    SaveSettings(dlg);

    // The four refused writes are dropped: tl2, ms, is and the whole hta line, which is
    // kKnownWrites[9]. ti2 stays in the list because its time-out comes after sending.
    EXPECT_EQ(peer.Commands(),
              Concat({Without(kKnownWrites, {"tl2 1100", "ms 8000", "is 2800", kKnownWrites[9]}),
                      {"ppw9417"},
                      test::ReadCommands()}));
    // Time-outs are told as they happen, the refusals once at the end.
    ASSERT_EQ(messages.texts.size(), 3u);
    // One RES TO for ti2 and one for the store, in send order.
    EXPECT_EQ(messages.texts[0], "RES TO");
    EXPECT_EQ(messages.texts[1], "RES TO");
    const std::string& told = messages.texts[2];
    for (std::string_view named :
         {"Throttle fully closed position [us]: the value has more than 7 characters",
          "Idling Speed [rpm]: it holds a character that cannot be sent",
          "Max Speed [rpm] is 8000rpm or less.", "Head temperature compensation"}) {
        EXPECT_NE(told.find(named), std::string::npos) << named << "\n" << told;
    }
}

TEST_F(WriteSettingsTest, UnsendableTextsAreRefusedWhole) {
    struct Case {
        const char* what;
        int box;
        std::string text;
        std::function<void(FakeDialog&)> send;
    };
    auto write = [](const ValueSetting& s) {
        return [&s](FakeDialog& dlg) { WriteValueSetting(dlg, s); };
    };
    auto live = [](const ValueSetting& s) {
        return [&s](FakeDialog& dlg) { SendLiveValue(dlg, s); };
    };
    auto headTemp = [](FakeDialog& dlg) { WriteTable(dlg, settings::kHeadTempCompensation); };
    // Each case changes one box of an otherwise valid dialog and triggers only the send that reads
    // it, so the refusal can come only from that text.
    const Case cases[] = {
        {"empty box, setting write", 1004, "", write(settings::kThrottleClosed)},
        {"empty box, live command", 1006, "", live(settings::kThrottleOpen)},
        {"empty Max Speed", 1083, "", write(settings::kMaxSpeed)},
        {"STX inside", 1005,
         "12\x02"
         "50",
         write(settings::kThrottleIdle)},
        {"ETX inside, live", 1005,
         "12\x03"
         "50",
         live(settings::kThrottleIdle)},
        {"Max Speed 80, ETX, 5", 1083,
         "80\x03"
         "5",
         write(settings::kMaxSpeed)},
        {"a character beyond one byte", 1009,
         "15\x1A"
         "0",
         write(settings::kTrimCenter)},
        {"Latin-1 letter", 1008, "2\xE9", write(settings::kFuelIncreaseRate)},
        {"DEL", 1007, "12\x7F", write(settings::kEndOfStartingMode)},
        {"tab", 1010, "3\t0", live(settings::kThrottleStart)},
        {"empty table box", 1033, "", headTemp},
        {"control byte in a table box", 1020, "1\x03", headTemp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh dialog with the peer and messages cleared, so each case is judged on its own.
        FakeDialog dlg = KnownDialog();
        dlg.Text(c.box) = c.text;
        peer.Clear();
        messages.texts.clear();

        c.send(dlg);

        // An empty wire means not even part of a frame went out: the text is refused whole, not
        // trimmed. For a table, one bad box holds back every box.
        EXPECT_TRUE(peer.Wire().empty()) << test::Hex(peer.Wire());
        EXPECT_EQ(messages.texts.size(), 1u);
    }

    // Lists and radio buttons with nothing chosen.
    FakeDialog dlg;
    peer.Clear();
    messages.texts.clear();
    // A default FakeDialog has no selection and no checked button, so both writes refuse, and
    // their messages come in call order.
    WriteChannel(dlg, kChannels[0]);
    WriteCommInterface(dlg);
    EXPECT_TRUE(peer.Wire().empty());
    EXPECT_EQ(messages.texts,
              (Commands{"Throttle: the box is empty, so nothing was sent.",
                        "Communication I/F: no interface is chosen, so nothing was sent."}));
}

TEST_F(WriteSettingsTest, MaxSpeedGoesOutUpTo8000AsTyped) {
    struct Case {
        std::string text;
        Commands sent;  // empty: refused with the message
    };
    // The text goes out unchanged when it is at most 8000. Leading zeros, a minus sign and leading
    // spaces all survive, and -9000 passes because only the upper bound is checked. "  7999"
    // becomes ms, one space, then the two typed spaces. 8001, +8001, trailing letters and an
    // overlong number all get the same refusal.
    const Case cases[] = {
        {"8000", {"ms 8000"}},
        {"08000", {"ms 08000"}},
        {"-9000", {"ms -9000"}},
        {"  7999", {"ms   7999"}},
        {"8001", {}},
        {"+8001", {}},
        {"12000rpm", {}},
        {"99999999999", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FakeDialog dlg;
        dlg.Text(idc::kMaxSpeed) = c.text;
        peer.Clear();
        messages.texts.clear();

        WriteValueSetting(dlg, settings::kMaxSpeed);

        EXPECT_EQ(peer.Commands(), c.sent);
        const Commands refused = {"Max Speed [rpm] is 8000rpm or less."};
        // A value that is sent produces no message at all.
        EXPECT_EQ(messages.texts, c.sent.empty() ? refused : Commands{});
    }
}

TEST_F(WriteSettingsTest, TextsTooLongForTheirStoreAreRefusedWhole) {
    // These lengths fall on either side of the fsr and ft limits.
    const std::string d15(15, '1');
    const std::string d16(16, '1');
    const std::string d17(17, '1');
    struct Case {
        const char* what;
        std::function<void(FakeDialog&)> fill;
        std::function<void(FakeDialog&)> send;
        std::string sent;   // empty: refused
        std::string named;  // the setting the refusal names
    };
    auto value = [](int id, std::string text) {
        return [id, text](FakeDialog& dlg) { dlg.Text(id) = text; };
    };
    auto write = [](const ValueSetting& s) {
        return [&s](FakeDialog& dlg) { WriteValueSetting(dlg, s); };
    };
    auto live = [](const ValueSetting& s) {
        return [&s](FakeDialog& dlg) { SendLiveValue(dlg, s); };
    };
    // Every box gets `each` characters, the first box `first`.
    auto table = [](const int* ids, std::size_t count, std::size_t first, std::size_t each) {
        // Every box gets the digit 7. The head table gets 4 + 15 × 5 = 79 or 5 + 15 × 5 = 80
        // characters of values, and the altitude table 11 + 12 × 6 = 83 or 12 + 12 × 6 = 84.
        return [=](FakeDialog& dlg) {
            for (std::size_t k = 0; k < count; ++k) {
                dlg.Text(ids[k]) = std::string(k == 0 ? first : each, '7');
            }
        };
    };
    // The payload a successful table write must give: the prefix, then each value followed by one
    // space, the last value included.
    auto tablePayload = [](const char* prefix, std::size_t count, std::size_t first,
                           std::size_t each) {
        std::string p = prefix + std::string(first, '7') + ' ';
        for (std::size_t k = 1; k < count; ++k) p += std::string(each, '7') + ' ';
        return p;
    };
    const ValueSetting& closed = settings::kThrottleClosed;
    // Each pair is the longest text accepted and one character more, which sends nothing. tl2
    // takes 7, its live form tl takes 8, fsr 15 and ft 16.
    const Case cases[] = {
        {"7 after tl2", value(1004, "1234567"), write(closed), "tl2 1234567", ""},
        {"8 after tl2", value(1004, "12345678"), write(closed), "",
         "Throttle fully closed position [us]"},
        {"8 after tl", value(1004, "12345678"), live(closed), "tl 12345678", ""},
        {"9 after tl", value(1004, "123456789"), live(closed), "",
         "Throttle fully closed position [us]"},
        {"15 after fsr", value(1007, d15), write(settings::kEndOfStartingMode), "fsr " + d15, ""},
        {"16 after fsr", value(1007, d16), write(settings::kEndOfStartingMode), "",
         "End of Starting Mode [Revolutions]"},
        {"16 after ft", value(1009, d16), write(settings::kTrimCenter), "ft " + d16, ""},
        {"17 after ft", value(1009, d17), write(settings::kTrimCenter), "",
         "Trim center position [us]"},
        // 79 characters of values fill the head-temperature store, 83 the
        // altitude one.
        {"79 in the head-temperature table", table(kHeadTempBoxes, 16, 4, 5),
         [](FakeDialog& dlg) { WriteTable(dlg, settings::kHeadTempCompensation); },
         tablePayload("hta ", 16, 4, 5), ""},
        {"80 in the head-temperature table", table(kHeadTempBoxes, 16, 5, 5),
         [](FakeDialog& dlg) { WriteTable(dlg, settings::kHeadTempCompensation); }, "",
         "Head temperature compensation"},
        {"83 in the altitude table", table(kAltitudeBoxes, 13, 11, 6),
         [](FakeDialog& dlg) { WriteTable(dlg, settings::kAltitudeCorrection); },
         tablePayload("ha ", 13, 11, 6), ""},
        {"84 in the altitude table", table(kAltitudeBoxes, 13, 12, 6),
         [](FakeDialog& dlg) { WriteTable(dlg, settings::kAltitudeCorrection); }, "",
         "Altitude Correction"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDialog dlg;
        c.fill(dlg);
        peer.Clear();
        messages.texts.clear();

        c.send(dlg);

        // An empty expected command means a refusal: a silent wire and one message naming the
        // setting. Otherwise exactly that command goes out and no message appears.
        if (c.sent.empty()) {
            EXPECT_TRUE(peer.Wire().empty());
            ASSERT_EQ(messages.texts.size(), 1u);
            EXPECT_NE(messages.texts[0].find(c.named), std::string::npos) << messages.texts[0];
        } else {
            EXPECT_EQ(peer.Commands(), Commands{c.sent});
            EXPECT_TRUE(messages.texts.empty());
        }
    }
}

TEST_F(WriteSettingsTest, ReadThenSaveSendsBackWhatTheControllerReported) {
    // Only these reads get scripted replies. The remaining expected writes carry what the
    // controller reports without a script.
    controller.Script("tlr", " 1100");
    controller.Script("fsir", "-5");
    controller.Script("ftr", "0012");
    controller.Script("htar", "  1   2  3 4 5 6 7 8 9 10 11 12 13 14 15 16");
    controller.Script("har", "1 2 3 4 5 6 7 8 9 10 11 12 -13");
    // These come back as commw 2, thrcw 10 and kilcw 9, so a reported channel number survives the
    // list's zero-based index.
    controller.Script("commr", "2");
    controller.Script("thrcr", "10");
    controller.Script("kilcr", "9");
    FakeDialog dlg;
    ReadSettings(dlg);
    peer.Clear();
    ConfirmAnswer confirm(true);

    SaveSettings(dlg);

    // Single values return exactly as reported, including the leading space (tl2 followed by two
    // spaces), the minus sign and the leading zeros. Table replies are re-spaced: the extra blanks
    // in the htar reply disappear and every value is followed by one space.
    const Commands writes = {
        "tl2  1100",
        "ti2 1250",
        "th2 1900",
        "ts2 30",
        "is 2800",
        "ms 7500",
        "fsr 1200",
        "fsi -5",
        "ft 0012",
        "hta 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 ",
        "ha 1 2 3 4 5 6 7 8 9 10 11 12 -13 ",
        "thrcw 10",
        "strcw 2",
        "trmcw 3",
        "kilcw 9",
        "commw 2",
    };
    const Commands sent = peer.Commands();
    // Guards the begin() + 16 below against a shorter list. The store and read-back that follow
    // are not compared.
    ASSERT_GE(sent.size(), writes.size());
    EXPECT_EQ(Commands(sent.begin(), sent.begin() + 16), writes);
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(WriteSettingsTest, CancelSendsNothing) {
    FakeDialog dlg = KnownDialog();
    // A copy of the whole control state, to show that neither declined action touched the dialog.
    const FakeDialog::State before = dlg.state;
    ConfirmAnswer confirm(false);

    SaveSettings(dlg);
    // Each action asks its own question even after the first one was declined.
    InitializeSettings(dlg);

    EXPECT_EQ(confirm.questions, (Commands{"Save settings ?", "Initialize settings ?"}));
    EXPECT_TRUE(peer.Wire().empty());
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_TRUE(dlg.state == before);
}

TEST_F(WriteSettingsTest, InitializeSendsOnlyTheInitialiseCommandThenRead) {
    // Apply sets the controller directly, so these commands never reach the peer. A non-default
    // value is stored, and the later read shows whether initialising undid it.
    controller.Apply("tl2 1234");
    controller.Apply("ppw9417");
    FakeDialog dlg = KnownDialog();
    ConfirmAnswer confirm(true);

    InitializeSettings(dlg);

    // No setting write goes out, although the dialog holds the known values.
    EXPECT_EQ(peer.Commands(), Concat({{"ppi9417"}, test::ReadCommands()}));
    EXPECT_EQ(confirm.questions, Commands{"Initialize settings ?"});
    // The read-back overwrites the dialog: 1004 returns to 1100 instead of the stored 1234, and
    // PWM replaces KnownDialog's S.BUS.
    EXPECT_EQ(dlg.Text(1004), "1100");
    EXPECT_EQ(dlg.Text(1020), "118");
    EXPECT_TRUE(dlg.Checked(idc::kPwm));
    EXPECT_FALSE(dlg.Checked(idc::kSbus));
}

TEST_F(WriteSettingsTest, LiveCommandsAndBuzzOffGiveTheirFrames) {
    struct Case {
        const char* what;
        int edit;
        const char* text;
        std::function<void(FakeDialog&)> send;
        std::string wire;
    };
    // The closed-position cases use the same box and text but expect different frames, so the live
    // command and the setting write are separate commands. SendThrottleReturn and BuzzOff read no
    // box.
    const Case cases[] = {
        {"Th_CLOSE", 1004, "1100",
         [](FakeDialog& d) { SendLiveValue(d, settings::kThrottleClosed); },
         Bytes({0x02, 0x74, 0x6C, 0x20, 0x31, 0x31, 0x30, 0x30, 0x03, 0x3B})},
        {"setting write of the closed position", 1004, "1100",
         [](FakeDialog& d) { WriteValueSetting(d, settings::kThrottleClosed); },
         Bytes({0x02, 0x74, 0x6C, 0x32, 0x20, 0x31, 0x31, 0x30, 0x30, 0x03, 0x09})},
        {"Th_OPEN", 1006, "1", [](FakeDialog& d) { SendLiveValue(d, settings::kThrottleOpen); },
         Bytes({0x02, 0x74, 0x68, 0x20, 0x31, 0x03, 0x0E})},
        {"Th_IDOL", 1005, "1250", [](FakeDialog& d) { SendLiveValue(d, settings::kThrottleIdle); },
         test::Frames({"ti 1250"})},
        {"start position", 1010, "30",
         [](FakeDialog& d) { SendLiveValue(d, settings::kThrottleStart); },
         test::Frames({"ts 30"})},
        {"Th_RETURN", 1004, "1100", [](FakeDialog&) { SendThrottleReturn(); },
         Bytes({0x02, 0x74, 0x66, 0x03, 0x11})},
        {"BUZZ OFF", 1004, "1100", [](FakeDialog&) { BuzzOff(); }, test::Frames({"bzoff"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from KnownDialog with one box set, so only that box differs between
        // cases.
        FakeDialog dlg = KnownDialog();
        dlg.Text(c.edit) = c.text;
        const FakeDialog::State before = dlg.state;
        peer.Clear();

        c.send(dlg);

        EXPECT_EQ(test::Hex(peer.Wire()), test::Hex(c.wire));
        EXPECT_TRUE(dlg.state == before);  // the reply changes no control
    }
    // Checked once after all cases: no case produced a message.
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(WriteSettingsTest, RadioClickSetsTheGroupAndSendsNothing) {
    for (int clicked : kRadios) {
        SCOPED_TRACE(clicked);
        FakeDialog dlg;
        // PWM is the only choice that disables the channel lists.
        const bool pwm = clicked == idc::kPwm;
        // Start from the opposite of what the click should leave.
        for (int id : kRadios) dlg.state.checked[id] = id != clicked;
        // Lists start in the opposite enabled state from what the click should leave, and all hold
        // index 5.
        for (int id : kLists) {
            dlg.state.enabled[id] = pwm;
            dlg.state.selected[id] = 5;
        }

        SelectInterface(dlg, clicked);

        for (int id : kRadios) EXPECT_EQ(dlg.Checked(id), id == clicked) << id;
        for (int id : kLists) {
            EXPECT_EQ(dlg.Enabled(id), !pwm) << id;
            EXPECT_EQ(dlg.Selected(id), 5) << id;  // selections survive
        }
    }
    EXPECT_TRUE(peer.Wire().empty());
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(WriteSettingsTest, InterfaceWriteSendsTheCheckedCode) {
    struct Case {
        std::vector<int> checked;
        const char* sent;
    };
    // Several checked buttons cannot come from clicks; the write's reading
    // order (PWM, S.BUS2, RS485, S.BUS) decides, the last one winning.
    const Case cases[] = {
        {{idc::kPwm}, "commw 0"},
        {{idc::kSbus2}, "commw 1"},
        {{idc::kRs485}, "commw 2"},
        {{idc::kSbus}, "commw 5"},
        {{idc::kSbus, idc::kRs485}, "commw 5"},
        {{idc::kPwm, idc::kRs485}, "commw 2"},
    };
    // A fresh dialog per case, so only the listed buttons are checked.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        FakeDialog dlg;
        for (int id : c.checked) dlg.state.checked[id] = true;
        peer.Clear();
        WriteCommInterface(dlg);
        EXPECT_EQ(peer.Commands(), Commands{c.sent});
    }
}

TEST_F(WriteSettingsTest, NumberedValuesNeedTheirEdits) {
    // Built without the constructor argument. Both numbered calls then send nothing, report
    // nothing and change nothing.
    FakeDialog plain;
    const FakeDialog::State before = plain.state;
    ReadNumberedValue(plain);
    WriteNumberedValue(plain);
    EXPECT_TRUE(peer.Wire().empty());
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_TRUE(plain.state == before);

    struct Case {
        const char* reply;
        const char* shown;
    };
    // The reply is a status followed by a four-digit hex word read as a signed 16-bit value: FFFB
    // is 65531 − 65536 = −5, 8000 is 32768 − 65536 = −32768, and 0064 is 100. Extra blanks before
    // the word are skipped. A status of 1 leaves the value box as it was.
    const Case cases[] = {
        {"0 FFFB", "-5"},     {"0 0064", "100"}, {"0    0064", "100"},
        {"0 8000", "-32768"}, {"0 0000", "0"},   {"1 0064", "keep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        FakeDialog dlg(true);
        dlg.Text(1042) = "12";
        dlg.Text(1043) = "keep";
        // The request carries the number box's text, so 12 gives ptr 12.
        controller.Script("ptr 12", std::string(c.reply));
        peer.Clear();
        ReadNumberedValue(dlg);
        EXPECT_EQ(peer.Commands(), Commands{"ptr 12"});
        EXPECT_EQ(dlg.Text(1043), c.shown);
    }

    FakeDialog dlg(true);
    dlg.Text(1042) = "12";
    dlg.Text(1043) = "300";
    peer.Clear();
    WriteNumberedValue(dlg);
    EXPECT_EQ(test::Hex(peer.Wire()), test::Hex(test::Frames({"ptw 12 300"})));
    // The written value lands in the controller's working set at index 12.
    EXPECT_EQ(controller.Working().numbered[12], 300);
    EXPECT_EQ(dlg.Text(1043), "300");
    EXPECT_TRUE(messages.texts.empty());

    // "ptr " and "ptw " leave room for 15 and 14 characters of text.
    peer.Clear();
    // Sixteen characters exceed the 15 allowed after ptr, so the read is refused.
    dlg.Text(1042) = std::string(16, '1');
    ReadNumberedValue(dlg);
    // Even without the joining space, 7 + 8 = 15 characters exceed the 14 allowed after ptw.
    dlg.Text(1042) = std::string(7, '1');
    dlg.Text(1043) = std::string(8, '1');
    WriteNumberedValue(dlg);
    EXPECT_TRUE(peer.Wire().empty());
    EXPECT_EQ(messages.texts.size(), 2u);

    // Nothing empty and no control byte goes out as a number or a value.
    messages.texts.clear();
    // K is not a hex digit, so the escape ends at \x02. This text stops both the read and the
    // write.
    dlg.Text(1042) = "1\x02K";
    ReadNumberedValue(dlg);
    WriteNumberedValue(dlg);
    dlg.Text(1042) = "12";
    dlg.Text(1043) = "";
    // An empty value box stops the write: three attempts, three messages.
    WriteNumberedValue(dlg);
    EXPECT_TRUE(peer.Wire().empty());
    EXPECT_EQ(messages.texts.size(), 3u);
}

TEST_F(WriteSettingsTest, ClosedPortGivesOneMessagePerExchangeAndNoRead) {
    CloseCommPort();
    FakeDialog dlg = KnownDialog();
    // Above the 8000 limit, so it is refused without sending and named only in the final summary.
    dlg.Text(1083) = "9000";
    const FakeDialog::State before = dlg.state;
    ConfirmAnswer confirm(true);

    SaveSettings(dlg);

    // Fifteen writes and the store; Max Speed is named at the end.
    Commands expected(16, "Open Err10");
    // The read-back is skipped, so no further Open Err follows the store's, and the dialog keeps
    // its state.
    expected.push_back(
        "These settings were not sent; the controller keeps its own values:\n"
        "Max Speed [rpm] is 8000rpm or less.");
    EXPECT_EQ(messages.texts, expected);
    EXPECT_TRUE(dlg.state == before);
}

// Against the simulator itself: what Save stores stays until Initialize.
TEST(SettingsRoundTrip, SavedValuesStayUntilInitialize) {
    // There is no fixture here: the port is opened on the running simulator's device and closed by
    // hand.
    RecordedMessages messages;
    test::RunningSim sim;
    ASSERT_TRUE(OpenCommPort(sim.Device()));
    FakeDialog dlg;
    // The first read shows the simulator's starting values, 1100 in the closed-position box.
    ReadSettings(dlg);
    EXPECT_EQ(dlg.Text(1004), "1100");

    dlg.Text(1004) = "1234";
    dlg.Text(1020) = "-7";
    dlg.state.selected[idc::kThrottleChannel] = 11;
    // Goes through SelectInterface, so the button group and the list enabling are set as by a
    // click before saving.
    SelectInterface(dlg, idc::kSbus2);
    dlg.Text(1005) = "1300";
    {
        // Save and Initialize both run inside this scope, so each is answered yes. Leaving the
        // scope restores the previous handler.
        ConfirmAnswer confirm(true);
        SaveSettings(dlg);
        // A new dialog, so the values shown can come only from the controller.
        FakeDialog fresh;
        ReadSettings(fresh);
        EXPECT_EQ(fresh.Text(1004), "1234");
        EXPECT_EQ(fresh.Text(1005), "1300");
        EXPECT_EQ(fresh.Text(1020), "-7");
        EXPECT_EQ(fresh.Selected(idc::kThrottleChannel), 11);
        EXPECT_TRUE(fresh.Checked(idc::kSbus2));
        // Permanent() holds 1234, so Save's store reached the kept values and not only the working
        // ones.
        EXPECT_EQ(sim.Server().WithModel(
                      [](sim::ControllerModel& m) { return m.Permanent().throttleClosedUs; }),
                  1234);

        InitializeSettings(dlg);
    }
    // Initialize read back into dlg itself: every edited field has its starting value again, and
    // with PWM chosen the throttle list is disabled.
    EXPECT_EQ(dlg.Text(1004), "1100");
    EXPECT_EQ(dlg.Text(1005), "1250");
    EXPECT_EQ(dlg.Text(1020), "118");
    EXPECT_EQ(dlg.Selected(idc::kThrottleChannel), 0);
    EXPECT_TRUE(dlg.Checked(idc::kPwm));
    EXPECT_FALSE(dlg.Checked(idc::kSbus2));
    EXPECT_FALSE(dlg.Enabled(idc::kThrottleChannel));
    EXPECT_TRUE(messages.texts.empty());
    // Closed by hand because this test has no TearDown.
    CloseCommPort();
}

}  // namespace
}  // namespace zn84
