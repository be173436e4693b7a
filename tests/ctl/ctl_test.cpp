// zn84ctl end to end: the executable against the simulator's model on a
// pseudo-terminal, with real bytes on the line.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "link/app_message.h"
#include "link/comm_port.h"
#include "monitor/monitor_record.h"
#include "res/dialog_template.h"
#include "settings/memory_dialog.h"
#include "settings/read_settings.h"
#include "settings/store_commands.h"
#include "tests/ctl/ctl_fixture.h"
#include "tests/ctl/run_ctl.h"
#include "tests/settings/scripted_controller.h"
#include "tests/support/recorded_messages.h"
#include "tests/support/recording_peer.h"
#include "tests/support/running_sim.h"

namespace zn84 {
namespace {

using test::CtlOnModel;
using test::CtlResult;
using test::FileText;
using test::kFactoryLines;
using test::RunCtl;
using test::TempDir;

// Two halves make the same single change, one through zn84ctl restore and one through the dialogs'
// READ and Save Settings, and each records the wire from a cleared peer; the hex comparison at the
// end holds only if both send identical bytes.
TEST_F(CtlOnModel, BackupDiffRestoreRoundTripSendsWhatTheDialogsReadAndSaveSend) {
    const std::string file = dir_.File("unit.txt");
    // The backup reads the model's unit, and its header carries the identification line and the
    // serial that later name the unit's history folder.
    const CtlResult backup = Ctl({"backup", file});
    ASSERT_EQ(backup.status, 0) << backup.err;
    const std::string saved = test::SlurpFile(file);
    EXPECT_NE(saved.find("# identification: ZN84E  V107  00412783"), std::string::npos) << saved;
    EXPECT_NE(saved.find("# serial: 00412783"), std::string::npos) << saved;

    // A second backup to the same path ends with status 2 and leaves the first file byte for byte
    // as it was.
    const CtlResult again = Ctl({"backup", file});
    EXPECT_EQ(again.status, 2);
    EXPECT_EQ(test::SlurpFile(file), saved) << "an existing file is kept without --force";

    // After this one change the unit differs from the file in idling speed alone, 3000 against
    // 2800; diff exits with 1 when anything differs and prints one line per difference.
    controller_.Apply("is 3000");
    const CtlResult diff = Ctl({"diff", file});
    EXPECT_EQ(diff.status, 1) << diff.err;
    EXPECT_EQ(diff.out, "idling_speed_rpm: file 2800, unit 3000\n");

    // Clearing here keeps only restore's own traffic in restoreWire, which includes its READ
    // before writing.
    peer_.Clear();
    const CtlResult restore = Ctl({"restore", file, "--yes"});
    ASSERT_EQ(restore.status, 0) << restore.err;
    const std::string restoreWire = peer_.Wire();
    EXPECT_EQ(controller_.Working().idlingSpeedRpm, 2800);

    // After the restore the file and the unit agree, so diff exits with 0 and prints nothing.
    const CtlResult clean = Ctl({"diff", file});
    EXPECT_EQ(clean.status, 0) << clean.err;
    EXPECT_EQ(clean.out, "");

    // The same unit in the dialog: READ, the user types the file's value,
    // Save Settings.
    controller_.Apply("is 3000");
    // The unit is put back to 3000 so the dialog sees the same starting state restore saw, and the
    // peer is cleared so its wire holds only the dialog's bytes.
    peer_.Clear();
    test::RecordedMessages messages;
    // Every question the save asks is answered yes, and the handler returned here is put back once
    // the port is closed.
    const auto confirm = SetAppConfirmHandler([](std::string_view) { return true; });
    ASSERT_TRUE(OpenCommPort(peer_.Device()));
    MemoryDialog dlg;
    ReadSettings(dlg);
    // Only the idling speed field is changed, matching the one line diff reported, so Save
    // Settings has the same single change to send.
    dlg.Text(idc::kIdlingSpeed) = "2800";
    SaveSettings(dlg);
    CloseCommPort();
    SetAppConfirmHandler(confirm);
    // No message may have been shown during READ or Save Settings.
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(test::Hex(restoreWire), test::Hex(peer_.Wire()));
}

// Without --yes, restore asks on standard input; "n" declines, which is not an error, so the
// status stays 0 while the plan goes to standard error as key, unit value, file value.
TEST_F(CtlOnModel, RestoreAsksFirstAndWritesNothingWithoutYes) {
    const std::string file = dir_.Write("unit.txt", FileText(kFactoryLines));
    controller_.Apply("is 3000");
    peer_.Clear();
    const CtlResult declined = Ctl({"restore", file}, "n\n");
    EXPECT_EQ(declined.status, 0);
    EXPECT_NE(declined.err.find("  idling_speed_rpm  3000  2800\n"), std::string::npos)
        << declined.err;
    // Restore reads the unit to build the plan before asking, so a declined restore still sends
    // the READ commands but nothing more.
    EXPECT_EQ(peer_.Commands(), test::ReadCommands()) << "READ only, no write";
    EXPECT_EQ(controller_.Working().idlingSpeedRpm, 3000);
}

// Each case spoils one line of the factory file; restore with --yes and diff must both exit with 2
// and name the fault before any byte reaches the unit, not even a READ.
TEST_F(CtlOnModel, ABadFileIsRefusedWholeWithNothingOnTheWire) {
    struct Case {
        const char* what;
        std::size_t line;  // 0-based index into kFactoryLines; the file has 2 lines before
        std::string replacement;
        std::string message;
    };
    const Case cases[] = {
        {"syntax", 0, "throttle_closed_us 1100", "line 3: expected key = value"},
        {"unknown key", 4, "idle_rpm = 2800", "line 7: unknown key \"idle_rpm\""},
        {"missing key", 4, "", "missing key \"idling_speed_rpm\""},
        {"not an integer", 4, "idling_speed_rpm = 28a0",
         "line 7: idling_speed_rpm: \"28a0\" is not an integer"},
        {"too long", 0, "throttle_closed_us = 12345678", "line 3: throttle_closed_us:"},
        {"over Max Speed", 5, "max_speed_rpm = 9000",
         "line 8: max_speed_rpm: Max Speed [rpm] is 8000rpm or less."},
        {"short list", 10, "altitude_correction = [1, 2, 3]",
         "line 13: altitude_correction: needs a list of 13 values, not 3"},
        {"channel", 11, "throttle_channel = 25", "line 14: throttle_channel: a channel is 1 to 24"},
        {"sign", 0, "throttle_closed_us = -5", "line 3: throttle_closed_us: \"-5\" has a sign"},
        {"interface", 15, "comm_interface = 3",
         "line 18: comm_interface: the interface is 0 (PWM)"},
        {"given twice", 15, "idling_speed_rpm = 2800",
         "line 18: idling_speed_rpm is given twice (first on line 7)"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = kFactoryLines;
        lines[c.line] = c.replacement;
        const std::string file =
            dir_.Write(std::string("bad-") + std::to_string(&c - cases) + ".txt", FileText(lines));
        peer_.Clear();
        // Both commands in the braced list run, in order, before either result is checked.
        for (const CtlResult& r : {Ctl({"restore", file, "--yes"}), Ctl({"diff", file})}) {
            EXPECT_EQ(r.status, 2) << c.what;
            EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ":\n" << r.err;
        }
        // The peer is cleared once per case, so this covers both commands.
        EXPECT_EQ(peer_.Wire(), "") << c.what;
    }
}

// write takes key=value pairs checked with the same rules and messages as a file, and reports
// every bad pair at once, here a range fault and a non-integer, sending nothing.
TEST_F(CtlOnModel, WriteChecksLikeRestoreThenVerifiesAndStoresOnlyWhenAsked) {
    const CtlResult refused = Ctl({"write", "max_speed_rpm=9000", "idling_speed_rpm=x"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("Max Speed [rpm] is 8000rpm or less."), std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("idling_speed_rpm: \"x\" is not an integer"), std::string::npos)
        << refused.err;
    EXPECT_EQ(peer_.Wire(), "");

    // A READ first, for the plan of what changes.
    const CtlResult written = Ctl({"write", "idling_speed_rpm=3000", "throttle_channel=7"});
    EXPECT_EQ(written.status, 0) << written.err;
    std::vector<std::string> expected = test::ReadCommands();
    // The expected traffic is a READ for the plan, the writes in the order given on the command
    // line, then a second READ that verifies them.
    expected.insert(expected.end(), {"is 3000", "thrcw 7"});
    expected.insert(expected.end(), test::ReadCommands().begin(), test::ReadCommands().end());
    EXPECT_EQ(peer_.Commands(), expected);

    peer_.Clear();
    // With --store the command right after the READ and the one write is the store command.
    EXPECT_EQ(Ctl({"write", "idling_speed_rpm=3100", "--store"}).status, 0);
    EXPECT_EQ(peer_.Commands().at(test::ReadCommands().size() + 1), "ppw9417");

    // Values follow the file's syntax (TOML) and are checked before
    // anything goes out: no leading zero, no sign.
    peer_.Clear();
    // A leading zero and a sign are each refused with status 2; the peer was cleared just before,
    // so the empty wire covers both runs.
    for (const char* bad : {"end_of_starting_mode_rev=0012", "throttle_closed_us=-5"}) {
        const CtlResult r = Ctl({"write", bad});
        EXPECT_EQ(r.status, 2) << bad << ": " << r.err;
    }
    EXPECT_EQ(peer_.Wire(), "");
}

// The CSV goes to standard output and is parsed by Python's csv module, so quoting, the CRLF
// endings and the UTF-8 degree sign are checked by a reader other than zn84ctl's own.
TEST_F(CtlOnModel, MonitorCsvHasAHeaderAndOneRowPerSampleWithTheUnitsValues) {
    const std::string csv = dir_.File("mon.csv");
    const CtlResult r = Ctl({"monitor", "--count", "5", "--interval", "100", "--csv", "-"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::ofstream(csv, std::ios::binary) << r.out;

    FILE* py =
        ::popen(("python3 -c 'import csv,sys,json; json.dump(list(csv.reader(open(sys.argv[1], "
                 "newline=\"\", encoding=\"utf-8\"))), sys.stdout)' " +
                 csv)
                    .c_str(),
                "r");
    ASSERT_NE(py, nullptr);
    std::string json;
    char buf[4096];
    // The read loop ends when fread returns 0, and a pclose status of 0 means the Python run
    // itself succeeded.
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, py)) > 0;) json.append(buf, n);
    ASSERT_EQ(::pclose(py), 0);
    const auto rows = nlohmann::json::parse(json);

    // Five samples give six rows: the header and one row each; the 26 columns are the time and 25
    // values.
    ASSERT_EQ(rows.size(), 6u) << r.out;
    const auto& header = rows[0];
    ASSERT_EQ(header.size(), 26u);
    EXPECT_EQ(header[0], "time");
    EXPECT_EQ(header[1], "Atmospheric pressure [hPa]");
    EXPECT_EQ(header[7], "Head temperature [°C]");
    EXPECT_EQ(header[25], "Total fuel consumption [ml]");

    // The model on a fixed clock answers every MON alike.
    sim::ControllerModel model;
    const auto values = model.MonitorValues();
    // Column i+1 comes from monitor value i: column 1 is value 0 read as signed 16-bit, column 3
    // is value 2 as signed tenths with one decimal, so 253 gives "25.3" and 65526 gives "-1.0",
    // and the last column is value 24 unchanged.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const auto& row = rows[i];
        ASSERT_EQ(row.size(), 26u);
        EXPECT_EQ(row[0].get<std::string>().size(), 29u)
            << row[0];  // 2026-12-12T19:26:31.874+00:00
        EXPECT_EQ(row[1], std::to_string(static_cast<std::int16_t>(values[0])));
        char tenths[16];
        std::snprintf(tenths, sizeof tenths, "%.1f", static_cast<std::int16_t>(values[2]) / 10.0);
        EXPECT_EQ(row[3], tenths);
        EXPECT_EQ(row[25], std::to_string(values[24]));
    }
}

// Each case clears the peer and compares the exit status and the exact commands sent; a bad or
// missing throttle value exits with 2 and sends nothing.
TEST_F(CtlOnModel, LiveCommandsSendWhatTheDialogsButtonsSend) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::vector<std::string> commands;
    };
    // init first saves what the unit holds (a READ), then initialises and reads.
    std::vector<std::string> initialise = test::ReadCommands();
    initialise.push_back("ppi9417");
    initialise.insert(initialise.end(), test::ReadCommands().begin(), test::ReadCommands().end());
    const Case cases[] = {
        {{"throttle", "closed", "1150"}, 0, {"tl 1150"}},
        {{"throttle", "idle", "1300"}, 0, {"ti 1300"}},
        {{"throttle", "open", "1800"}, 0, {"th 1800"}},
        {{"throttle", "return"}, 0, {"tf"}},
        {{"throttle", "open", "18x0"}, 2, {}},
        {{"throttle", "open"}, 2, {}},
        {{"buzz-off"}, 0, {"bzoff"}},
        {{"init"}, 0, {}},  // no answer to the question: Cancel
        {{"init", "--yes"}, 0, initialise},
        {{"send", "vr"}, 0, {"vr"}},
    };
    // init without --yes gets empty standard input, which counts as Cancel: status 0 and no
    // command at all, not even the READ that --yes sends first.
    for (const Case& c : cases) {
        peer_.Clear();
        const CtlResult r = Ctl(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0] << " " << c.args.back() << ": " << r.err;
        EXPECT_EQ(peer_.Commands(), c.commands) << c.args[0] << " " << c.args.back();
    }
    // send prints the reply text, its bytes in hex and whether its check byte was good.
    EXPECT_EQ(Ctl({"send", "vr"}).out, "reply: V107\nbytes: 56 31 30 37\ncheck byte: good\n");
}

TEST_F(CtlOnModel, AFailedSampleIsReportedWithItsTimeAndMonitoringGoesOn) {
    // The model's usual MON reply is taken before MON is silenced, so the same reply can be put
    // back.
    const std::string reply = sim::ControllerModel().Handle("MON", 0);
    controller_.Script("MON", std::nullopt);
    test::CtlProcess run(
        {"monitor", "--count", "3", "--interval", "100", "--csv", "-", "--port", peer_.Device()});
    // Once the first MON has gone unanswered the unit answers again.
    while (peer_.Commands().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    controller_.Script("MON", reply);
    const CtlResult r = run.Wait();
    EXPECT_EQ(r.status, 0) << r.err;
    // Exactly one stderr line for the one unanswered sample, stamped with its time, and the run
    // still ends with status 0; standard output holds four lines, the header and three rows.
    ASSERT_EQ(r.ErrLines().size(), 1u) << r.err;
    EXPECT_TRUE(std::regex_match(
        r.ErrLines()[0],
        std::regex(
            R"(zn84ctl: \d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d: MON: no reply; RES TO)")))
        << r.err;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 4) << r.out;
}

// Every reply fails its check byte and no --count is given, so monitoring runs until the failure
// limit: five per-sample lines, then the stopping line, status 4, and a CSV with only its header.
TEST(CtlMonitor, FiveFailedSamplesInARowEndMonitoringWithStatus4) {
    test::RunningSim sim(sim::FaultOptions{.badBccEvery = 1});
    const CtlResult r =
        RunCtl({"monitor", "--interval", "100", "--csv", "-", "--port", sim.Device()});
    EXPECT_EQ(r.status, 4);
    const auto lines = r.ErrLines();
    ASSERT_EQ(lines.size(), 6u) << r.err;
    EXPECT_NE(lines[0].find("MON: the reply failed its check byte twice"), std::string::npos)
        << r.err;
    EXPECT_EQ(lines[5], "zn84ctl: monitoring stopped after 5 failed samples in a row");
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << "the header only";
}

// The file is polled every 20 ms until it holds the header and three rows, then SIGINT is sent;
// the run must end with status 0 and leave no half-written row.
TEST(CtlMonitor, CtrlCEndsMonitoringWithTheFileWhole) {
    TempDir dir;
    const std::string csv = dir.File("run.csv");
    test::RunningSim sim;
    test::CtlProcess run({"monitor", "--interval", "100", "--csv", csv, "--port", sim.Device()});
    std::string text;
    for (;;) {
        text = test::SlurpFile(csv);
        if (std::count(text.begin(), text.end(), '\n') >= 4) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(run.Pid(), SIGINT);
    const CtlResult r = run.Wait();
    EXPECT_EQ(r.status, 0) << r.err;
    text = test::SlurpFile(csv);
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    std::size_t rows = 0;
    // Every row must end in CRLF and hold 25 commas, 26 fields; trailing text without CRLF fails
    // the ASSERT.
    for (std::size_t start = 0; start < text.size(); ++rows) {
        const std::size_t end = text.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        EXPECT_EQ(std::count(text.begin() + start, text.begin() + end, ','), 25) << "row " << rows;
        start = end + 2;
    }
    EXPECT_GE(rows, 4u);
}

// Each way of failing to reach a unit gives one line on standard error, nothing on standard
// output, and its own status: 3 when the port cannot be opened, 4 when the unit does not answer.
TEST(CtlFailures, EachFailureGivesItsStatusAndOneClearLine) {
    TempDir dir;
    const std::string locked = dir.Write("locked", "");
    ::chmod(locked.c_str(), 0);
    test::RunningSim silent(sim::FaultOptions{.silent = true});

    struct Case {
        const char* what;
        std::string port;
        bool otherUser;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {"silent", silent.Device(), false, 4, "READ stopped at \"commr\": RES TO"},
        {"missing", "/dev/zn84-no-such-port", false, 3,
         "Open Err1; /dev/zn84-no-such-port: No such file or directory"},
        {"permission", locked, true, 3, "Permission denied"},
        {"not a port", "/dev/null", false, 3, "Open Err2"},
    };
    for (const Case& c : cases) {
        const CtlResult r = RunCtl({"info", "--port", c.port}, "", c.otherUser);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
        EXPECT_EQ(r.ErrLines().size(), 1u) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.what;
    }
}

// With every second reply damaged, each damaged reply's one repeat comes back good and the read
// succeeds.
TEST(CtlFailures, AReplyFailingItsCheckByteIsAskedForOnceMoreThenRefused) {
    {
        // Every second reply damaged: each repeat gets a good one.
        test::RunningSim sim(sim::FaultOptions{.badBccEvery = 2});
        const CtlResult r = RunCtl({"read", "--port", sim.Device()});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("idling_speed_rpm = 2800"), std::string::npos) << r.out;
    }
    // With every reply damaged, the first command and its single repeat both fail, so READ stops
    // at its first command; two replies sent proves there is no third try.
    test::RunningSim sim(sim::FaultOptions{.badBccEvery = 1});
    const CtlResult r = RunCtl({"read", "--port", sim.Device()});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err, "zn84ctl: READ stopped at \"commr\": its reply failed the check byte twice\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(sim.Server().RepliesSent(), 2u);
}

// The simulator drops each write starting with "is ", so the verify after restore finds idling
// speed unchanged: status 5, a message naming only that setting, while the throttle idle write
// reached the unit's permanent settings.
TEST(CtlFailures, RestoreNamesTheSettingTheUnitDidNotKeep) {
    TempDir dir;
    std::vector<std::string> lines = kFactoryLines;
    lines[4] = "idling_speed_rpm = 3000";
    lines[1] = "throttle_idle_us = 1300";
    const std::string file = dir.Write("unit.txt", FileText(lines));
    sim::FaultOptions faults;
    faults.forgetWrite = "is ";
    test::RunningSim sim(faults);
    const CtlResult r = RunCtl({"restore", file, "--yes", "--no-backup", "--port", sim.Device()});
    EXPECT_EQ(r.status, 5);
    EXPECT_NE(r.err.find("zn84ctl: idling_speed_rpm: the unit holds 2800, the file says 3000\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("throttle_idle_us: the unit holds"), std::string::npos) << r.err;
    EXPECT_EQ(sim.Server().WithModel(
                  [](sim::ControllerModel& m) { return m.Permanent().throttleIdleUs; }),
              1300);
}

}  // namespace
}  // namespace zn84
