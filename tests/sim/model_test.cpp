/*
 * Exercises ControllerModel only through its text interface, Handle(command, nowMs), plus the
 * Working/Permanent snapshots, PowerCycle and a few probes. Replies are checked against the shapes
 * the tool parses, writes against the reads that return them, and bad or unknown commands against
 * both their reply and an unchanged Working(). DecodeMon turns the MON record into 25 numbers so
 * that engine state, totals and timing can be compared as values. Each test builds its own models,
 * and within a test the order of Handle calls and their millisecond stamps decide the state.
 */
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "sim/controller_model.h"

namespace zn84::sim {
namespace {

using Fields = std::array<std::uint32_t, kMonitorFields>;

// Field widths of the MON record: fields 12, 13, 24 and 25 are 32 bits.
constexpr std::array<int, kMonitorFields> kMonDigits = {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 8, 8,
                                                        4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 8, 8};
// Zero-based indexes into Fields; kFuel, kRunTime, kTotalTime and kTotalFuel fall on the 8-digit
// slots of kMonDigits (11, 12, 23 and 24), the rest on 4-digit ones, so 21 × 4 + 4 × 8 = 116 hex
// digits.
constexpr std::size_t kGenerated = 21, kConsumed = 22, kTotalTime = 23, kTotalFuel = 24;
constexpr std::size_t kSpeed = 10, kHeadTemp = 6, kThrottleOut = 8, kFuel = 11, kRunTime = 12;

// Decodes a MON reply strictly (upper-case hex only, blanks only between
// fields), so a sloppy encoder fails here even where the tool would cope.
std::optional<Fields> DecodeMon(std::string_view reply) {
    // Decoding starts at 1, stepping over the record's leading letter without checking it; the
    // shape test checks that letter instead.
    if (reply.empty()) return std::nullopt;
    std::size_t pos = 1;
    Fields fields{};
    for (std::size_t i = 0; i < kMonitorFields; ++i) {
        while (pos < reply.size() && reply[pos] == ' ') ++pos;
        std::uint32_t value = 0;
        // Each digit advances pos and shifts value by one hex place, e.g. "012C" gives 0, 1, 18,
        // then 300.
        for (int d = 0; d < kMonDigits[i]; ++d, ++pos) {
            // A record that ends inside a field is refused rather than zero-filled.
            if (pos >= reply.size()) return std::nullopt;
            const char c = reply[pos];
            // Lower-case hex falls through to the refusal, which makes the decoder stricter than
            // the tool.
            if (c >= '0' && c <= '9')
                value = value * 16 + static_cast<std::uint32_t>(c - '0');
            else if (c >= 'A' && c <= 'F')
                value = value * 16 + static_cast<std::uint32_t>(c - 'A' + 10);
            else
                return std::nullopt;
        }
        fields[i] = value;
    }
    // Characters left after the 25th field make the whole record invalid.
    if (pos != reply.size()) return std::nullopt;
    return fields;
}

// A failed decode is recorded as a test failure, but all zeros are returned so that the caller's
// remaining checks still run.
Fields Mon(ControllerModel& model, std::uint32_t nowMs) {
    const auto fields = DecodeMon(model.Handle("MON", nowMs));
    EXPECT_TRUE(fields.has_value());
    return fields.value_or(Fields{});
}

// Takes the last 8 characters of the reply as hex, matching the "0 XXXXXXXX" total shape.
std::uint32_t Total(ControllerModel& model, std::string_view command, std::uint32_t nowMs) {
    const std::string reply = model.Handle(command, nowMs);
    return static_cast<std::uint32_t>(std::stoul(reply.substr(reply.size() - 8), nullptr, 16));
}

// Reads the low 16 bits as two's complement, so 0xFFFB gives -5 and 0x0064 gives 100.
std::int16_t Signed(std::uint32_t field) { return static_cast<std::int16_t>(field); }

// Every read command of the tool, in READ's order.
const std::vector<std::string> kReadCommands = {
    "commr", "thrcr", "strcr",       "trmcr", "kilcr", "tlr",  "tir",  "thr",
    "tsr",   "isr",   "msr",         "ftr",   "fsir",  "fsrr", "htar", "har",
    "mr",    "vr",    "opidsnread1", "TOT",   "TFC",   "TGE",  "TPC"};

// All reads are made at time 0; the last four replies are the totals, which the initialise test
// trims off.
std::vector<std::string> ReadAll(ControllerModel& model) {
    std::vector<std::string> replies;
    for (const auto& command : kReadCommands) replies.push_back(model.Handle(command, 0));
    return replies;
}

TEST(ControllerModel, EveryReadAnswersInTheShapeTheToolParses) {
    const std::string dec = R"(-?\d+)";
    // Channel numbers 1 to 24, the same range thrcw enforces (0 and 25 are rejected).
    const std::string channel = "([1-9]|1[0-9]|2[0-4])";
    const std::string total = "0 [0-9A-F]{8}";
    const std::pair<const char*, std::string> cases[] = {
        {"commr", "[0125]"},
        {"thrcr", channel},
        {"strcr", channel},
        {"trmcr", channel},
        {"kilcr", channel},
        {"tlr", dec},
        {"tir", dec},
        {"thr", dec},
        {"tsr", dec},
        {"isr", dec},
        {"msr", dec},
        {"ftr", dec},
        {"fsir", dec},
        {"fsrr", dec},
        {"htar", dec + "( " + dec + "){15}"},
        {"har", dec + "( " + dec + "){12}"},
        // The tool shows "mr" and "opidsnread1" without their first two characters.
        {"mr", ".{3,}"},
        {"vr", ".+"},
        {"opidsnread1", ".{3,}"},
        {"TOT", total},
        {"TFC", total},
        {"TGE", total},
        {"TPC", total},
        {"ptr 0", "0 [0-9A-F]{4}"},
        {"MON", "M[0-9A-F]{116}"},
    };
    // One model answers every case at 5000 ms, so the reads see settings and engine state after
    // five seconds.
    ControllerModel model;
    for (const auto& [command, shape] : cases) {
        const std::string reply = model.Handle(command, 5000);
        // regex_match must cover the whole reply, so stray blanks or trailing text fail.
        EXPECT_TRUE(std::regex_match(reply, std::regex(shape))) << command << " -> " << reply;
        // READ receives into 150 bytes, the payload plus its NUL.
        EXPECT_LT(reply.size(), 150u) << command;
    }
}

TEST(ControllerModel, WritesReadBack) {
    struct Case {
        std::string write, read, expected;
    };
    // The cases run in order on one model, so a later write to the same setting overwrites an
    // earlier one: commw 5 is read back before commw 2 replaces it.
    const Case cases[] = {
        {"tl2 1050", "tlr", "1050"},
        {"ti2 1300", "tir", "1300"},
        {"th2 2000", "thr", "2000"},
        {"ts2 45", "tsr", "45"},
        {"is 3000", "isr", "3000"},
        {"ms 8000", "msr", "8000"},
        {"fsr 0012", "fsrr", "12"},  // the controller keeps numbers, not texts
        {"fsi 35", "fsir", "35"},
        {"ft  1520", "ftr", "1520"},  // a leading blank READ left in the box
        {"thrcw 24", "thrcr", "24"},
        {"strcw 7", "strcr", "7"},
        {"trmcw 10", "trmcr", "10"},
        {"kilcw 9", "kilcr", "9"},
        {"commw 5", "commr", "5"},
        {"commw 2", "commr", "2"},
        {"hta 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 -16 ", "htar",
         "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 -16"},
        {"ha 1 2 3 4 5 6 7 8 9 10 11 12 13 ", "har", "1 2 3 4 5 6 7 8 9 10 11 12 13"},
        {"ptw 12 300", "ptr 12", "0 012C"},
        {"ptw 5 -5", "ptr 5", "0 FFFB"},
        {"ptw 63 65535", "ptr 63", "0 FFFF"},
    };
    ControllerModel model;
    for (const auto& c : cases) {
        // A write must answer kReplyOk before its read is checked; otherwise the read could only
        // show the old value.
        EXPECT_EQ(model.Handle(c.write, 0), kReplyOk) << c.write;
        EXPECT_EQ(model.Handle(c.read, 0), c.expected) << c.write;
    }
}

TEST(ControllerModel, UnusableWritesAreRejectedAndChangeNothing) {
    // Each entry is just past a limit that the accepted writes stay inside: ms 8000 passes where
    // 8001 fails, commw allows only 0, 1, 2 and 5, ptw indexes end at 63 and values at 65535.
    const char* const cases[] = {
        "tl2 ",  // a write without a value
        "tl2 abc",
        "tl2 11x0",
        "tl2 99999999999999999999",
        "tl2 -1100",
        "ms 8001",
        "thrcw ",
        "thrcw 0",
        "thrcw 25",
        "commw 3",
        "commw 4",
        "commw ",
        // Tables are all or nothing: a bad entry, one entry short.
        "hta 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 x ",
        "hta 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 ",
        "ha 1 2 3 4 5 6 7 8 9 10 11 12 ",
        "ha 1 2 3 4 5 6 7 8 9 10 11 12 13 14 ",
        "ptw 64 1",
        "ptw 1",
        "ptw 1 2 3",
        "ptw 1 70000",
        "tl 1",
        "ts 101",
    };
    ControllerModel model;
    // Working() is taken once, so the final comparison shows that no rejected write changed
    // anything, including partly applied tables.
    const Settings before = model.Working();
    for (const char* payload : cases) {
        EXPECT_EQ(model.Handle(payload, 0), kReplyRejected) << payload;
    }
    EXPECT_EQ(model.Working(), before);
}

TEST(ControllerModel, UnknownCommandsGetTheirOwnErrorReply) {
    ControllerModel model;
    const Settings before = model.Working();
    // Case matters ("TLR", "mon"), a read with a trailing blank is unknown, and "tl2" without its
    // blank is unknown while "tl2 " is only rejected.
    for (const char* payload : {"", "x", "TLR", "tl2", "mon", "Tot", "tf 1", "commr ", "ppw1234",
                                "ppw94170", "PPW9417", "ptr"}) {
        EXPECT_EQ(model.Handle(payload, 0), kReplyUnknown) << payload;
    }
    EXPECT_EQ(model.Working(), before);
}

// PowerCycle reloads the working settings from the permanent set; only ppw9417 copies working into
// permanent.
TEST(ControllerModel, OnlyStoredSettingsSurviveAPowerCycle) {
    ControllerModel model;
    model.Handle("tl2 1050", 0);
    model.PowerCycle(1000);
    EXPECT_EQ(model.Handle("tlr", 1000), "1100");  // never stored

    model.Handle("tl2 1050", 1000);
    model.Handle("ptw 3 7", 1000);
    EXPECT_EQ(model.Handle("ppw9417", 1000), kReplyOk);
    // Written after the store, so the power cycle brings tir back to its factory 1250.
    model.Handle("ti2 1300", 1000);  // after the store
    model.PowerCycle(2000);
    EXPECT_EQ(model.Handle("tlr", 2000), "1050");
    EXPECT_EQ(model.Handle("ptr 3", 2000), "0 0007");
    EXPECT_EQ(model.Handle("tir", 2000), "1250");
}

// ppi9417 must reset both sets: READ matches a fresh model at once, and after a power cycle
// nothing stored earlier comes back.
TEST(ControllerModel, InitialiseRestoresFactoryValuesAlsoInThePermanentSet) {
    ControllerModel fresh;
    ControllerModel model;
    for (const char* write :
         {"tl2 1050", "commw 5", "thrcw 24", "ptw 3 7", "ha 0 0 0 0 0 0 0 0 0 0 0 0 0 "}) {
        model.Handle(write, 0);
    }
    model.Handle("ppw9417", 0);
    EXPECT_EQ(model.Handle("ppi9417", 0), kReplyOk);
    // Totals move with time, so compare the settings part of READ only.
    auto settingsPart = [](std::vector<std::string> replies) {
        // Drops the four totals commands, which are last in kReadCommands.
        replies.resize(replies.size() - 4);
        return replies;
    };
    EXPECT_EQ(settingsPart(ReadAll(model)), settingsPart(ReadAll(fresh)));
    model.PowerCycle(1000);
    EXPECT_EQ(model.Working(), FactorySettings());
    EXPECT_EQ(model.Permanent(), FactorySettings());
}

// 117 is the leading letter plus 116 digits; blank mode adds one character per field, and both
// forms must decode to the same numbers.
TEST(ControllerModel, MonitorRecordIs117CharactersWithoutBlanksAndDecodesTheSameWithThem) {
    ControllerModel plain;
    ControllerModel blanks;
    blanks.SetMonBlanks(true);
    for (std::uint32_t t : {0u, 30'000u, 95'000u}) {
        const std::string a = plain.Handle("MON", t);
        const std::string b = blanks.Handle("MON", t);
        EXPECT_EQ(a.size(), 117u);
        EXPECT_EQ(b.size(), 117u + kMonitorFields);
        ASSERT_TRUE(DecodeMon(a).has_value()) << a;
        EXPECT_EQ(DecodeMon(a), DecodeMon(b));
    }
}

TEST(ControllerModel, EngineStartsWarmsUpAndCountsUp) {
    ControllerModel model;
    const Fields start = Mon(model, 500);
    const Fields later = Mon(model, 60'000);
    const Fields after = Mon(model, 120'000);
    EXPECT_EQ(start[kSpeed], 0u);
    EXPECT_EQ(start[kRunTime], 0u);

    // Idle and maximum speed come from the model's own settings, so the window follows any change
    // to the factory values.
    const int idle = std::stoi(model.Handle("isr", 60'000));
    EXPECT_GE(Signed(later[kSpeed]), idle * 9 / 10);
    EXPECT_LE(Signed(later[kSpeed]), std::stoi(model.Handle("msr", 60'000)));
    EXPECT_GT(Signed(later[kHeadTemp]), Signed(start[kHeadTemp]) + 20);
    // Run time counts seconds: 60 s after power-on with a start at about 2 s gives 58 ± 2.
    EXPECT_NEAR(later[kRunTime], 58, 2);  // the engine runs from about 2 s after power-on
    EXPECT_GT(later[kFuel], 10u);
    EXPECT_GT(after[kFuel], later[kFuel]);
    // The lifetime counters grow with the run counters.
    EXPECT_EQ(after[kTotalTime] - start[kTotalTime], after[kRunTime]);
    EXPECT_NEAR(after[kTotalFuel] - start[kTotalFuel], after[kFuel], 1);
    EXPECT_GT(Signed(after[kGenerated]), 0);
}

// Each total read at a given time must equal the MON counter from that same time, including at 0
// and after 200 s.
TEST(ControllerModel, TotalsCommandsReportTheMonitorCounters) {
    ControllerModel model;
    for (std::uint32_t t : {0u, 45'000u, 200'000u}) {
        const Fields mon = Mon(model, t);
        EXPECT_EQ(Total(model, "TOT", t), mon[kTotalTime]) << t;
        EXPECT_EQ(Total(model, "TFC", t), mon[kTotalFuel]) << t;
        EXPECT_EQ(Total(model, "TGE", t), mon[kGenerated]) << t;
        EXPECT_EQ(Total(model, "TPC", t), mon[kConsumed]) << t;
    }
}

TEST(ControllerModel, StateDependsOnTheTimeNotOnHowOftenItWasAsked) {
    ControllerModel polled;
    // Polling every 330 ms up to about 89.8 s must leave the same state as a single ask at 90.25
    // s.
    for (std::uint32_t t = 0; t < 90'000; t += 330) polled.Handle("MON", t);
    ControllerModel once;
    EXPECT_EQ(polled.Handle("MON", 90'250), once.Handle("MON", 90'250));

    // The millisecond clock wraps; only the unsigned difference counts.
    ControllerModel wrapped(0xFFFF'F000u);
    ControllerModel plain(0);
    EXPECT_EQ(wrapped.Handle("MON", 0x0000'1000u), plain.Handle("MON", 0x2000u));
}

TEST(ControllerModel, LiveThrottleCommandsMoveTheServoNotTheSettings) {
    ControllerModel model;
    const Settings before = model.Working();
    const std::pair<const char*, int> cases[] = {
        {"th 1900", 100}, {"tl 1100", 0}, {"ti 1480", 47}, {"ts 50", 50}, {"tf", 0}};
    for (const auto& [payload, percent] : cases) {
        EXPECT_EQ(model.Handle(payload, 5000), kReplyOk) << payload;
        EXPECT_EQ(Signed(Mon(model, 5000)[kThrottleOut]), percent) << payload;
    }
    // Live commands only move the throttle output; the stored limits they resemble must not
    // change.
    EXPECT_EQ(model.Working(), before);
}

TEST(ControllerModel, BuzzerStopsOnBzoff) {
    ControllerModel model;
    // A new model starts with the buzzer sounding.
    EXPECT_TRUE(model.BuzzerOn());
    EXPECT_EQ(model.Handle("bzoff", 0), kReplyOk);
    EXPECT_FALSE(model.BuzzerOn());
}

}  // namespace
}  // namespace zn84::sim
