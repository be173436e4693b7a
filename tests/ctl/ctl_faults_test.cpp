// zn84ctl against a unit that misbehaves or a disk that fails: nothing the
// technician had is lost, nothing is reported as done that was not, and no
// value goes out that a check could have refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/ctl/ctl_fixture.h"
#include "tests/ctl/run_ctl.h"
#include "tests/support/running_sim.h"

namespace zn84 {
namespace {

using test::CtlOnModel;
using test::CtlResult;
using test::FileText;
using test::kFactoryLines;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Every line of a CSV text is whole: ends in CRLF and has all its cells.
void ExpectWholeRows(const std::string& text, std::size_t minRows) {
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    std::size_t rows = 0;
    for (std::size_t start = 0; start < text.size(); ++rows) {
        const std::size_t end = text.find("\r\n", start);
        ASSERT_NE(end, std::string::npos) << "row " << rows << " is cut";
        EXPECT_EQ(std::count(text.begin() + start, text.begin() + end, ','), 25) << "row " << rows;
        start = end + 2;
    }
    EXPECT_GE(rows, minRows);
}

TEST_F(CtlOnModel, AnyReplyByteGoesIntoJsonAsTheDialogShowsIt) {
    controller_.Script("tlr", std::string("1\xFF"));
    const CtlResult r = Ctl({"read", "--format", "json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto json = nlohmann::json::parse(r.out);
    EXPECT_EQ(json["throttle_closed_us"], "1\xC3\xBF");  // U+00FF, as one character
    EXPECT_EQ(json["throttle_idle_us"], 1250);
}

TEST_F(CtlOnModel, ABackupThatCannotBeWrittenLeavesTheOldFileAsItWas) {
    const std::string file = dir_.Write("unit.toml", "# the only backup\n");
    // ulimit -f 1: the messages fit, the backup does not.
    const CtlResult r = Ctl({"backup", file, "--force"}, "", 1024);
    EXPECT_EQ(r.status, 6) << r.err;
    EXPECT_TRUE(Contains(r.err, "File too large")) << r.err;
    EXPECT_EQ(test::SlurpFile(file), "# the only backup\n");
    EXPECT_EQ(dir_.Names(), std::vector<std::string>{"unit.toml"}) << "no temporary file is left";

    EXPECT_EQ(Ctl({"backup", file, "--force"}).status, 0);
    EXPECT_TRUE(Contains(test::SlurpFile(file), "idling_speed_rpm = 2800"));
    EXPECT_EQ(dir_.Names(), std::vector<std::string>{"unit.toml"});
}

TEST_F(CtlOnModel, AMonitorLogKeepsEveryWholeRowAndAFailedWriteIsAnError) {
    // ulimit -f 2: the file reaches 2048 bytes after a few rows.
    const std::string csv = dir_.File("run.csv");
    const CtlResult full =
        Ctl({"monitor", "--interval", "100", "--count", "100", "--csv", csv}, "", 2048);
    EXPECT_EQ(full.status, 6) << full.err;
    EXPECT_TRUE(Contains(full.err, csv + ": File too large")) << full.err;
    ExpectWholeRows(test::SlurpFile(csv), 3);
}

TEST_F(CtlOnModel, AnExistingMonitorLogIsReplacedOrExtendedOnlyWhenAsked) {
    const std::string old = "time,a\r\n";
    struct Case {
        std::vector<std::string> flags;
        int status;
        std::size_t headers;  // header rows in the file afterwards
        bool keepsOld;
    };
    const Case cases[] = {
        {{}, 2, 0, true},
        {{"--append"}, 0, 0, true},
        {{"--force"}, 0, 1, false},
    };
    for (const Case& c : cases) {
        const std::string csv = dir_.Write("log.csv", old);
        std::vector<std::string> args = {"monitor", "--interval", "100", "--count",
                                         "2",       "--csv",      csv};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        const CtlResult r = Ctl(args);
        const std::string flag = c.flags.empty() ? "none" : c.flags[0];
        EXPECT_EQ(r.status, c.status) << flag << ": " << r.err;
        const std::string text = test::SlurpFile(csv);
        EXPECT_EQ(text.starts_with(old), c.keepsOld) << flag;
        std::size_t headers = 0;
        for (std::size_t at = 0; (at = text.find("time,Atmospheric", at)) != std::string::npos;
             ++at)
            ++headers;
        EXPECT_EQ(headers, c.headers) << flag;
        if (c.status == 0) {
            EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3)
                << flag << ": header and two rows";
        }
    }
    EXPECT_EQ(dir_.Names(), std::vector<std::string>{"log.csv"});
}

TEST_F(CtlOnModel, ACommandTheUnitRefusesIsAFailureShowingTheReply) {
    const std::string file = dir_.Write("unit.toml", FileText(kFactoryLines));
    struct Case {
        std::vector<std::string> args;
        std::string refused;  // the command answered "NG"
    };
    const Case cases[] = {
        {{"throttle", "closed", "1150"}, "tl 1150"},
        {{"throttle", "return"}, "tf"},
        {{"buzz-off"}, "bzoff"},
        {{"init", "--yes"}, "ppi9417"},
        {{"write", "idling_speed_rpm=3000"}, "is 3000"},
        {{"write", "idling_speed_rpm=3000", "--store"}, "ppw9417"},
        {{"restore", file, "--yes"}, "ti2 1250"},
    };
    for (const Case& c : cases) {
        controller_.Script(c.refused, "NG");
        peer_.Clear();
        const CtlResult r = Ctl(c.args);
        EXPECT_EQ(r.status, 4) << c.refused << ": " << r.err;
        EXPECT_TRUE(Contains(r.err, "\"" + c.refused + "\" was refused: the unit answered \"NG\""))
            << r.err;
        controller_.Script(c.refused, "OK");
    }
    // The restore stopped at the refusal, named what it had written, and
    // stored nothing.
    const auto commands = peer_.Commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "ppw9417"), 0);
}

// What a unit answers to a write or one-shot command is its own affair: a
// unit that acknowledges with "0", or with an empty reply, did what it was
// told. Each write path succeeds (a setting judged by its read-back), and
// each unexpected reply text is noted once, not failed.
TEST(CtlAcknowledgement, AUnitThatAcknowledgesInItsOwnWordsIsObeyed) {
    test::TempDir state;
    ::setenv("XDG_STATE_HOME", state.Path().c_str(), 1);
    test::TempDir dir;
    std::vector<std::string> lines = kFactoryLines;
    lines[4] = "idling_speed_rpm = 3000";
    const std::string file = dir.Write("unit.toml", FileText(lines));
    const std::vector<std::vector<std::string>> commands = {
        {"init", "--yes"},
        {"restore", file, "--yes"},
        {"write", "max_speed_rpm=7000", "--store"},
        {"throttle", "closed", "1150"},
        {"throttle", "return"},
        {"buzz-off"},
    };
    for (const std::string ack : {"0", ""}) {
        test::ScriptedController unit;
        test::RecordingPeer peer{
            [model = unit.Responder(), ack](std::string_view c) -> std::optional<std::string> {
                const auto reply = model(c);
                return reply && *reply == "OK" ? std::optional<std::string>(ack) : reply;
            }};
        for (std::vector<std::string> args : commands) {
            args.insert(args.end(), {"--port", peer.Device()});
            const CtlResult r = test::RunCtl(args);
            EXPECT_EQ(r.status, 0) << args[0] << " acknowledged with \"" << ack << "\": " << r.err;
            const auto errLines = r.ErrLines();
            const auto notes = std::count_if(
                errLines.begin(), errLines.end(),
                [](const std::string& l) { return l.starts_with("zn84ctl: note: "); });
            EXPECT_EQ(notes, 1) << args[0] << ": " << r.err;
            EXPECT_TRUE(Contains(r.err, "the unit answered \"" + ack + "\", not \"OK\"")) << r.err;
        }
        EXPECT_EQ(unit.Working().maxSpeedRpm, 7000);
    }

    // The simulator acknowledging in another form, through the real port code.
    test::RunningSim sim(sim::FaultOptions{.ack = "0"});
    for (std::vector<std::string> args : commands) {
        args.insert(args.end(), {"--port", sim.Device()});
        const CtlResult r = test::RunCtl(args);
        EXPECT_EQ(r.status, 0) << args[0] << ": " << r.err;
    }
    ::unsetenv("XDG_STATE_HOME");
}

// A unit may hold what no settings file can send back; its backup still
// keeps it, says which values a restore would refuse, and exits 7.
TEST_F(CtlOnModel, ABackupKeepsWhatTheUnitHoldsAndNamesWhatRestoreWouldRefuse) {
    struct Case {
        const char* command;
        std::string reply;
        std::string named;  // on stderr
        std::string kept;   // in the file
    };
    const Case cases[] = {
        {"tlr", "-5", "throttle_closed_us: the unit answered \"-5\"",
         "throttle_closed_us = \"-5\""},
        {"isr",
         "2\x1b"
         "00",
         "idling_speed_rpm: the unit answered \"2\\x1b00\"", "idling_speed_rpm = \"2\\x1b00\""},
        {"tlr", "12345678", "throttle_closed_us", "throttle_closed_us = 12345678"},
        {"msr", "9000", "Max Speed [rpm] is 8000rpm or less.", "max_speed_rpm = 9000"},
        {"htar", "130 126 122 118 114 110 106 103 100 100 100 98 96 94 92 -5",
         "head_temp_compensation: the unit answered", "92, \"-5\"]"},
    };
    for (const Case& c : cases) {
        test::ScriptedController unit;
        test::RecordingPeer peer{unit.Responder()};
        unit.Script(c.command, c.reply);
        const std::string file = dir_.File("backup.toml");
        std::remove(file.c_str());
        const CtlResult r = test::RunCtl({"backup", file, "--port", peer.Device()});
        EXPECT_EQ(r.status, 7) << c.command << ": " << r.err;
        EXPECT_TRUE(Contains(r.err, c.named)) << r.err;
        EXPECT_TRUE(Contains(r.err, "restore cannot send them back")) << r.err;
        EXPECT_TRUE(Contains(test::SlurpFile(file), c.kept)) << test::SlurpFile(file);

        // Restoring that file refuses as before and sends nothing.
        peer.Clear();
        const CtlResult restore = test::RunCtl({"restore", file, "--yes", "--port", peer.Device()});
        EXPECT_EQ(restore.status, 2) << c.command << ": " << restore.err;
        EXPECT_TRUE(Contains(restore.err, "nothing was sent")) << restore.err;
        EXPECT_TRUE(peer.Commands().empty()) << c.command;
    }
}

// The safety copy before restore and init keeps such a value too, and the
// command goes on.
TEST_F(CtlOnModel, TheAutomaticBackupKeepsAValueNoFileCanSendBack) {
    controller_.Script("tlr", "-5");
    const std::string file = dir_.Write("unit.toml", FileText(kFactoryLines));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"init", "--yes"}, {"restore", file, "--yes"}}) {
        const CtlResult r = Ctl(args);
        // The read-back still shows -5 where the file says 1100.
        EXPECT_EQ(r.status, args[0] == "init" ? 0 : 5) << args[0] << ": " << r.err;
        EXPECT_TRUE(Contains(r.err, "throttle_closed_us: the unit answered \"-5\"")) << r.err;
        EXPECT_TRUE(Contains(r.err, "are saved in")) << r.err;
    }
    const auto saved = AutomaticBackups();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_TRUE(Contains(test::SlurpFile(saved[0]), "throttle_closed_us = \"-5\""));
}

TEST_F(CtlOnModel, AUnitThatPadsItsNumbersHoldsWhatItWasSentAndBacksUpAsValidToml) {
    controller_.Script("isr", " 2800");
    controller_.Script("msr", "07500");
    const std::string file = dir_.File("unit.toml");
    const CtlResult backup = Ctl({"backup", file});
    ASSERT_EQ(backup.status, 0) << backup.err;
    const std::string text = test::SlurpFile(file);
    EXPECT_TRUE(Contains(
        text, "idling_speed_rpm = 2800  # Idling Speed [rpm]; the unit answered \" 2800\"\n"))
        << text;
    EXPECT_TRUE(Contains(text, "max_speed_rpm = 7500  #")) << text;
    EXPECT_TRUE(Contains(text, "the unit answered \"07500\"")) << text;
    EXPECT_EQ(
        std::system(
            ("python3 -c 'import sys,tomllib; tomllib.load(open(sys.argv[1], \"rb\"))' " + file)
                .c_str()),
        0);

    const CtlResult diff = Ctl({"diff", file});
    EXPECT_EQ(diff.status, 0) << diff.out << diff.err;
    EXPECT_EQ(diff.out, "");
    const CtlResult write = Ctl({"write", "idling_speed_rpm=2800", "max_speed_rpm=7500"});
    EXPECT_EQ(write.status, 0) << write.err;
    EXPECT_EQ(Ctl({"restore", file, "--yes"}).status, 0);
}

}  // namespace
}  // namespace zn84

namespace zn84 {
namespace {

TEST_F(CtlOnModel, MessagesSayWhatWentWrongOnceAndShowNoRawBytes) {
    std::vector<std::string> lines = kFactoryLines;
    lines[4] = "idling_speed_rpm = x";
    lines[0] = "throttle_closed_us = \"1100\"";
    lines[12] = "starter_chanel = 2";
    const std::string file = dir_.Write("bad.toml", FileText(lines));
    const CtlResult diff = Ctl({"diff", file});
    EXPECT_EQ(diff.status, 2);
    EXPECT_TRUE(Contains(diff.err, "line 3: throttle_closed_us: \"1100\" is quoted text"))
        << diff.err;
    EXPECT_FALSE(Contains(diff.err, "\"\"1100\"\"")) << diff.err;
    EXPECT_FALSE(Contains(diff.err, "missing key \"idling_speed_rpm\"")) << diff.err;
    EXPECT_FALSE(Contains(diff.err, "missing key \"throttle_closed_us\"")) << diff.err;
    EXPECT_TRUE(Contains(diff.err, "unknown key \"starter_chanel\"; did you mean starter_channel?"))
        << diff.err;
    EXPECT_FALSE(Contains(diff.err, "nothing was sent")) << "diff never sends";

    const CtlResult escaped = Ctl({"write", "idling\x1b[2J_rpm=1"});
    EXPECT_EQ(escaped.status, 2);
    EXPECT_TRUE(Contains(escaped.err, "idling\\x1b[2J_rpm")) << escaped.err;
    EXPECT_EQ(escaped.err.find('\x1b'), std::string::npos);

    // Blanks around "=" as in the file.
    const CtlResult spaced =
        Ctl({"write", "idling_speed_rpm", "=", "3000", "throttle_channel", "=", "7"});
    EXPECT_EQ(spaced.status, 0) << spaced.err;
    EXPECT_EQ(controller_.Working().idlingSpeedRpm, 3000);
    EXPECT_EQ(controller_.Working().throttleChannel, 7);
    EXPECT_TRUE(Contains(spaced.out, "live but not stored")) << spaced.out;

    // --port before the command, as after it.
    const CtlResult before = test::RunCtl({"--port", peer_.Device(), "--quiet", "read"});
    EXPECT_EQ(before.status, 0) << before.err;
    EXPECT_TRUE(Contains(before.out, "idling_speed_rpm = 3000")) << before.out;
    EXPECT_EQ(test::RunCtl({"read"}).status, 2) << "a command that talks to a unit needs --port";
}

TEST_F(CtlOnModel, RestoreAndInitSaveTheUnitFirstAndEndWithOneResultLine) {
    std::vector<std::string> lines = kFactoryLines;
    lines[4] = "idling_speed_rpm = 3000";
    const std::string file = dir_.Write("unit.toml", FileText(lines));
    const CtlResult restore = Ctl({"restore", file, "--yes"});
    ASSERT_EQ(restore.status, 0) << restore.err;
    EXPECT_EQ(restore.out, "restored 16 settings to ZN84E V107 00412783, stored and verified\n");
    EXPECT_EQ(restore.err.find('\r'), std::string::npos) << "no progress without a terminal";
    const auto saved = AutomaticBackups();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_TRUE(Contains(saved[0], "/zn84/units/00412783/")) << saved[0];
    EXPECT_TRUE(Contains(restore.err, saved[0])) << restore.err;

    // The saved file undoes the restore.
    EXPECT_EQ(Ctl({"restore", saved[0], "--yes", "--no-backup"}).status, 0);
    EXPECT_EQ(controller_.Working().idlingSpeedRpm, 2800);
    EXPECT_EQ(AutomaticBackups().size(), 1u);

    const CtlResult init = Ctl({"init", "--yes"});
    EXPECT_EQ(init.status, 0) << init.err;
    EXPECT_TRUE(Contains(init.out, "restored the factory settings of ZN84E V107 00412783"))
        << init.out;
    EXPECT_EQ(AutomaticBackups().size(), 2u);
}

// Notepad saves "UTF-8 with BOM" with CRLF line ends; that file is the
// settings it shows. A file in UTF-16 is named as such, and nothing is sent.
TEST_F(CtlOnModel, AFileFromAWindowsEditorIsReadOrItsEncodingNamed) {
    std::string crlf;
    for (const char c : FileText(kFactoryLines))
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const std::string bom = dir_.Write("notepad.toml", "\xEF\xBB\xBF" + crlf);
    peer_.Clear();
    const CtlResult same = Ctl({"diff", bom});
    EXPECT_EQ(same.status, 0) << same.err;
    const CtlResult restored = Ctl({"restore", bom, "--yes", "--no-backup"});
    EXPECT_EQ(restored.status, 0) << restored.err;

    std::string utf16 = "\xFF\xFE";
    for (const char c : crlf) utf16 += std::string{c, '\0'};
    const std::string wide = dir_.Write("unicode.toml", utf16);
    peer_.Clear();
    for (const CtlResult& r : {Ctl({"restore", wide, "--yes"}), Ctl({"diff", wide})}) {
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_TRUE(Contains(r.err, wide +
                                        ": the file is UTF-16 (little-endian), not UTF-8; open it "
                                        "in an editor and save it with the encoding UTF-8\n"))
            << r.err;
        EXPECT_FALSE(Contains(r.err, "line 1")) << "one problem, not one a line: " << r.err;
    }
    EXPECT_EQ(peer_.Wire(), "");
}

// A port is named as it was given: a backslash in its name (as in every
// Windows device path) is no byte to escape, in a message or in a backup.
TEST_F(CtlOnModel, APortIsNamedAsItWasGivenBackslashesAndAll) {
    const std::string port = dir_.File("port\\5");
    ASSERT_EQ(::symlink(peer_.Device().c_str(), port.c_str()), 0);
    const std::string file = dir_.File("unit.toml");
    const CtlResult backup = test::RunCtl({"backup", file, "--port", port});
    ASSERT_EQ(backup.status, 0) << backup.err;
    const std::string text = test::SlurpFile(file);
    EXPECT_TRUE(text.starts_with("# zn84ctl backup of the unit on " + port + "\n")) << text;

    test::RunningSim silent(sim::FaultOptions{.silent = true});
    const std::string quiet = dir_.File("quiet\\6");
    ASSERT_EQ(::symlink(silent.Device().c_str(), quiet.c_str()), 0);
    const CtlResult r = test::RunCtl({"info", "--port", quiet});
    EXPECT_EQ(r.status, 4);
    EXPECT_TRUE(Contains(r.err, "no answer within 1 s on " + quiet + ";")) << r.err;
}

TEST(CtlMessages, ASilentOrVanishedControllerIsExplained) {
    test::RunningSim silent(sim::FaultOptions{.silent = true});
    const CtlResult r = test::RunCtl({"read", "--port", silent.Device()});
    EXPECT_EQ(r.status, 4);
    EXPECT_TRUE(Contains(r.err, "RES TO: no answer within 1 s on " + silent.Device())) << r.err;
    EXPECT_TRUE(Contains(r.err, "zn84ctl ports --probe")) << r.err;
    EXPECT_FALSE(Contains(r.err, "press Open")) << r.err;

    test::RunningSim gone(sim::FaultOptions{.hangupAfter = 2});
    const CtlResult m =
        test::RunCtl({"monitor", "--interval", "100", "--csv", "-", "--port", gone.Device()});
    EXPECT_EQ(m.status, 4);
    EXPECT_FALSE(Contains(m.err, "after 0 failed samples")) << m.err;
}

}  // namespace
}  // namespace zn84

namespace zn84 {
namespace {

// Units told apart by their serial numbers, each behind a pty of its own.
struct Bench {
    explicit Bench(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            units.push_back(std::make_unique<test::ScriptedController>());
            units.back()->Script("opidsnread1", "SN0000000" + std::to_string(i + 1));
            peers.push_back(std::make_unique<test::RecordingPeer>(units.back()->Responder()));
        }
    }
    std::vector<std::string> Only() const {
        std::vector<std::string> args;
        for (const auto& p : peers) {
            args.push_back("--only");
            args.push_back(p->Device());
        }
        return args;
    }
    std::vector<std::unique_ptr<test::ScriptedController>> units;
    std::vector<std::unique_ptr<test::RecordingPeer>> peers;
};

TEST(CtlBench, ProbeSaysWhichUnitIsOnEachPortAndSendsOnlyIdentification) {
    Bench bench(2);
    bench.units[1]->Script("mr", std::nullopt);  // a port with a silent unit
    std::vector<std::string> args = {"ports", "--probe"};
    const auto only = bench.Only();
    args.insert(args.end(), only.begin(), only.end());
    const CtlResult r = test::RunCtl(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(
        Contains(r.out, bench.peers[0]->Device() + "\t\tZN84E  V107  00000001\tserial 00000001\n"))
        << r.out;
    EXPECT_TRUE(Contains(r.out, bench.peers[1]->Device() + "\t\tno answer\n")) << r.out;
    EXPECT_EQ(bench.peers[0]->Commands(), (std::vector<std::string>{"mr", "vr", "opidsnread1"}));
    EXPECT_EQ(bench.peers[1]->Commands(), (std::vector<std::string>{"mr"}));
}

TEST(CtlBench, BackupAllSavesEveryUnitAndAFailureDoesNotStopTheOthers) {
    test::TempDir dir;
    Bench bench(4);
    bench.units[1]->Script("tlr", "-5");          // a unit whose backup restore could not use
    bench.units[3]->Script("TPC", std::nullopt);  // answers the probe, not the whole READ
    std::vector<std::string> args = {"backup", "--all", dir.Path()};
    const auto only = bench.Only();
    args.insert(args.end(), only.begin(), only.end());
    const CtlResult r = test::RunCtl(args);
    EXPECT_EQ(r.status, 4) << "a failure outranks a backup that cannot be restored: " << r.err;
    const auto names = dir.Names();
    ASSERT_EQ(names.size(), 3u) << r.out << r.err;
    EXPECT_TRUE(names[0].starts_with("00000001-")) << names[0];
    EXPECT_TRUE(names[1].starts_with("00000002-")) << names[1];
    EXPECT_TRUE(names[2].starts_with("00000003-")) << names[2];
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 3) << r.out;
    EXPECT_TRUE(Contains(r.err, "throttle_closed_us: the unit answered \"-5\"")) << r.err;

    bench.units[3]->Script("TPC", "0");
    const CtlResult saved = test::RunCtl(args);
    EXPECT_EQ(saved.status, 7) << "saved, but one cannot be restored: " << saved.err;
}

// Backups of units that report the same serial number, made at the same
// moment and again at once into the same folder, never meet.
TEST(CtlBench, BackupNamesNeverCollide) {
    test::TempDir dir;
    Bench bench(2);
    for (auto& unit : bench.units) unit->Script("opidsnread1", "SN00000001");
    std::vector<std::string> args = {"backup", "--all", dir.Path()};
    const auto only = bench.Only();
    args.insert(args.end(), only.begin(), only.end());
    for (int run = 1; run <= 2; ++run) {
        const CtlResult r = test::RunCtl(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(dir.Names().size(), 2u * static_cast<std::size_t>(run)) << r.err;
    }
}

// Eight units at once, the probe's threads and the children's backups side
// by side: a race in the port code crashes this now and then, and fails it
// every time in the ThreadSanitizer build.
TEST(CtlBench, EightUnitsAreProbedAndBackedUpAtOnce) {
    constexpr std::size_t kUnits = 8;
    Bench bench(kUnits);
    const auto only = bench.Only();
    std::vector<std::string> probe = {"ports", "--probe"};
    probe.insert(probe.end(), only.begin(), only.end());
    const CtlResult p = test::RunCtl(probe);
    EXPECT_EQ(p.status, 0) << p.err;
    for (std::size_t i = 0; i < kUnits; ++i) {
        EXPECT_TRUE(Contains(p.out, bench.peers[i]->Device() + "\t\tZN84E  V107  0000000" +
                                        std::to_string(i + 1) + "\t"))
            << p.out;
    }

    test::TempDir dir;
    std::vector<std::string> backup = {"backup", "--all", dir.Path()};
    backup.insert(backup.end(), only.begin(), only.end());
    const CtlResult b = test::RunCtl(backup);
    EXPECT_EQ(b.status, 0) << b.err;
    const auto names = dir.Names();
    ASSERT_EQ(names.size(), kUnits) << b.out << b.err;
    for (std::size_t i = 0; i < kUnits; ++i) {
        EXPECT_TRUE(names[i].starts_with("0000000" + std::to_string(i + 1) + "-")) << names[i];
    }
}

// A port named with --only that the system does not know is said to be
// missing, not listed or probed as if it were there; the others still are.
TEST(CtlBench, APortGivenThatDoesNotExistIsSaidToBeMissing) {
    Bench bench(1);
    const std::string unit = bench.peers[0]->Device();
    const std::string missing = "/dev/zn84-no-such-port";
    test::TempDir dir;
    struct Case {
        std::vector<std::string> args;
        std::string out;  // the start of standard output
    };
    const Case cases[] = {
        {{"ports", "--only", missing, "--only", unit}, unit + "\t\t\n"},
        {{"ports", "--probe", "--only", missing, "--only", unit}, unit + "\t\tZN84E  V107"},
        {{"ports", "--only", missing}, ""},
        {{"backup", "--all", dir.Path(), "--only", missing}, ""},
    };
    for (const Case& c : cases) {
        const CtlResult r = test::RunCtl(c.args);
        const std::string what = c.args[0] + " " + c.args[1];
        EXPECT_EQ(r.status, 3) << what << ": " << r.err;
        EXPECT_EQ(r.ErrLines(), std::vector<std::string>{"zn84ctl: " + missing +
                                                         ": no such port on this machine"})
            << what;
        EXPECT_TRUE(r.out.starts_with(c.out)) << what << ": " << r.out;
        EXPECT_FALSE(Contains(r.out, missing)) << what << ": " << r.out;
    }
    EXPECT_TRUE(dir.Names().empty());
}

// This machine may have serial ports or none; with none, one line says
// what to check instead of an empty list and success.
TEST(CtlBench, NoPortAtAllIsSaidWithWhatToCheck) {
    const CtlResult r = test::RunCtl({"ports"});
    if (!r.out.empty()) {
        EXPECT_EQ(r.status, 0) << r.err;
        GTEST_SKIP() << "this machine has serial ports";
    }
    EXPECT_EQ(r.status, 3);
    ASSERT_EQ(r.ErrLines().size(), 1u) << r.err;
    EXPECT_TRUE(
        r.err.starts_with("zn84ctl: no serial port found: check that the adapter is "
                          "plugged in"))
        << r.err;
    EXPECT_TRUE(Contains(r.err, "dmesg") && Contains(r.err, "dialout group")) << r.err;
}

}  // namespace
}  // namespace zn84
