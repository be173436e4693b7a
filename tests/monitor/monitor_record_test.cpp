// A monitor reply turned into the monitor box, the four summary boxes and the
// sample values a log row carries.
#include "monitor/monitor_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "monitor/monitor_poll.h"
#include "res/dialog_template.h"
#include "tests/monitor/monitor_fakes.h"
#include "tests/monitor/monitor_samples.h"

namespace zn84 {
namespace {

using test::FakeMonitorDialog;
using test::kWorkedReply;
using test::kWorkedText;
using test::kWorkedValues;
using test::WithoutBlanks;

class MonitorRecordTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::ResetMonitorState(logs.Path());
        g_nHeartbeat = 0;
        dlg.SetControlChecked(idc::kCurrent1, true);
        dlg.SetControlChecked(idc::kCurrent2, true);
    }
    void TearDown() override {
        test::ResetMonitorState("");
        g_nHeartbeat = 0;
    }

    test::MonitorTempDir logs;
    FakeMonitorDialog dlg;
};

TEST_F(MonitorRecordTest, WorkedSampleFillsTheBoxesAndTheValueList) {
    const MonitorRecord record = DecodeMonitorReply(kWorkedReply);
    ASSERT_TRUE(record.complete);
    EXPECT_EQ(ShowMonitorRecord(dlg, record), kWorkedValues);

    EXPECT_EQ(dlg.text[idc::kMonitorText], kWorkedText);
    EXPECT_EQ(dlg.text[idc::kGeneratedPower], "   350");
    EXPECT_EQ(dlg.text[idc::kPowerConsumption], "   120");
    EXPECT_EQ(dlg.text[idc::kTotalTime], "111 : 06 : 40");
    EXPECT_EQ(dlg.text[idc::kTotalFuel], "     987654");
    // The summaries first, the monitor box last.
    EXPECT_EQ(dlg.writes, (std::vector<int>{idc::kGeneratedPower, idc::kPowerConsumption,
                                            idc::kTotalTime, idc::kTotalFuel, idc::kMonitorText}));
}

TEST_F(MonitorRecordTest, FieldsWithoutBlanksDecodeTheSame) {
    const std::string packed = WithoutBlanks(kWorkedReply);
    ASSERT_EQ(packed.size(), 117u);
    const MonitorRecord spaced = DecodeMonitorReply(kWorkedReply);
    const MonitorRecord tight = DecodeMonitorReply(packed);
    EXPECT_TRUE(tight.complete);
    EXPECT_EQ(tight.values, spaced.values);
    // Runs of blanks are skipped too, and whatever follows field 25 is not read.
    std::string loose;
    for (char c : std::string(kWorkedReply))
        loose += c == ' ' ? std::string("   ") : std::string(1, c);
    EXPECT_EQ(DecodeMonitorReply(loose + "  FFFF junk").values, spaced.values);
}

TEST_F(MonitorRecordTest, SensorSelectionPicksTheLinesAndTheValues) {
    const MonitorRecord record = DecodeMonitorReply(kWorkedReply);

    test::SetChecked(dlg, {});
    std::string values = ShowMonitorRecord(dlg, record);
    std::string text = dlg.text[idc::kMonitorText];
    const std::string engineLines(kWorkedText.substr(0, kWorkedText.find("Current1")));
    EXPECT_EQ(text, engineLines + "*\r\n");
    EXPECT_EQ(std::count(values.begin(), values.end(), ','), 17);
    EXPECT_EQ(dlg.text[idc::kTotalFuel], "     987654");
    EXPECT_EQ(dlg.text[idc::kGeneratedPower], "   350");

    for (int id = idc::kCurrent1; id <= idc::kFuelLevel2; ++id) dlg.SetControlChecked(id, true);
    values = ShowMonitorRecord(dlg, record);
    text = dlg.text[idc::kMonitorText];
    EXPECT_EQ(text, engineLines +
                        "Current1 ( Battery charging )\t   5.2 A\r\n"
                        "Current2 ( Power generation )\t   10.5 A\r\n"
                        "Current3\t   0.0 A\r\n"
                        "Current4\t   0.0 A\r\n"
                        "Voltage1\t   13.0 V\r\n"
                        "Voltage2\t   12.5 V\r\n"
                        "Fuel level1\t    80 %\r\n"
                        "Fuel level2\t    75 %\r\n"
                        "-\r\n");
    EXPECT_EQ(values,
              "  1013,   250,   12.3,  3300,  5010, 12050,    85,    45,    47,  1520,  6500,"
              "       1234,01 : 02 : 05,   5.2,   10.5,   0.0,   0.0,   13.0,   12.5,    80,    75,"
              "   350,   120,111 : 06 : 40,     987654,");

    // A single sensor that is not first: its value sits between the engine
    // values and the summaries.
    test::SetChecked(dlg, {idc::kVoltage2});
    EXPECT_EQ(ShowMonitorRecord(dlg, record),
              std::string(kWorkedValues.substr(0, kWorkedValues.find("   5.2,"))) + "   12.5," +
                  "   350,   120,111 : 06 : 40,     987654,");
}

TEST_F(MonitorRecordTest, ValueTextsAtTheEdgesOfTheirRange) {
    struct Case {
        std::size_t field;  // 1-based
        std::uint32_t bits;
        const char* text;
    };
    const Case cases[] = {
        {3, 0x8000, "   -3276.8"},  // Tenths of the most negative value
        {3, 0x0005, "   0.5"},
        {14, 0xFFFB, "   -0.5"},
        {14, 0x0000, "   0.0"},
        {1, 0x8000, "-32768"},  // Int16: above 32767 shows as negative
        {1, 0xFFFF, "    -1"},
        {1, 0x0000, "     0"},
        {12, 0xFFFFFFFF, " 4294967295"},
        {13, 359999, "99 : 59 : 59"},
        {13, 360000, "100 : 00 : 00"},
        {24, 0, "00 : 00 : 00"},
        {24, 0xFFFFFFFF, "1193046 : 28 : 15"},
    };
    for (const Case& c : cases) {
        MonitorRecord record;
        record.values[c.field - 1] = c.bits;
        EXPECT_EQ(MonitorValueText(record, c.field - 1), c.text) << "field " << c.field;
    }
    // The same through decoding: a 16-bit field of 8000 is negative.
    std::string reply = WithoutBlanks(kWorkedReply);
    reply.replace(9, 4, "8000");  // field 3
    EXPECT_EQ(MonitorValueText(DecodeMonitorReply(reply), 2), "   -3276.8");
}

TEST_F(MonitorRecordTest, HeartbeatAlternatesAndSurvivesStopAndStart) {
    const MonitorRecord record = DecodeMonitorReply(kWorkedReply);
    auto lastLine = [&] {
        const std::string& text = dlg.text[idc::kMonitorText];
        return text.substr(text.size() - 3);
    };
    test::FakeMonitorTimer timer;
    ShowMonitorRecord(dlg, record);
    EXPECT_EQ(lastLine(), "*\r\n");
    ShowMonitorRecord(dlg, record);
    EXPECT_EQ(lastLine(), "-\r\n");
    ShowMonitorRecord(dlg, record);
    EXPECT_EQ(lastLine(), "*\r\n");
    // Stop and Start in between do not put it back to "*".
    StartMonitor(dlg, timer);
    StopMonitor(dlg, timer);
    StartMonitor(dlg, timer);
    StopMonitor(dlg, timer);
    ShowMonitorRecord(dlg, record);
    EXPECT_EQ(lastLine(), "-\r\n");
}

// Every prefix of a reply, each in a heap block of exactly its size, so that
// a read one byte too far is caught by the address sanitizer. The fields the
// prefix holds whole keep their values; the rest read as 0.
TEST_F(MonitorRecordTest, ShortRepliesAreReadOnlyAsFarAsTheyGo) {
    const MonitorRecord full = DecodeMonitorReply(kWorkedReply);
    const std::string packed = WithoutBlanks(kWorkedReply);
    for (const std::string_view source : {kWorkedReply, std::string_view(packed)}) {
        for (std::size_t len = 0; len <= source.size(); ++len) {
            const std::unique_ptr<char[]> bytes(new char[len == 0 ? 1 : len]);
            std::copy_n(source.data(), len, bytes.get());
            const MonitorRecord record = DecodeMonitorReply({bytes.get(), len});
            EXPECT_EQ(record.complete, len == source.size()) << len;
            bool missing = false;
            for (std::size_t i = 0; i < kMonitorFieldCount; ++i) {
                if (record.values[i] != full.values[i]) missing = true;
                // Once a field is missing, all after it are 0.
                if (missing) {
                    EXPECT_EQ(record.values[i], 0u) << "length " << len << " field " << i;
                }
            }
        }
    }

    // Blanks and bytes that are not digits, up to the end of the block.
    for (const std::string& odd :
         {std::string("M") + std::string(200, ' '), std::string(300, ' '), std::string(116, '\xFF'),
          std::string(150, 'z'), std::string("M 03F5 00") + std::string(40, ' ')}) {
        const std::unique_ptr<char[]> bytes(new char[odd.size()]);
        std::copy_n(odd.data(), odd.size(), bytes.get());
        const MonitorRecord record = DecodeMonitorReply({bytes.get(), odd.size()});
        // A nonsense reply is still shown; it is not rejected.
        FakeMonitorDialog shown;
        ShowMonitorRecord(shown, record);
        EXPECT_FALSE(shown.text[idc::kMonitorText].empty());
    }
    // 117 bytes of anything form a full record, digits or not.
    EXPECT_TRUE(DecodeMonitorReply(std::string(117, 'z')).complete);
}

}  // namespace
}  // namespace zn84
