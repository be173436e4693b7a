// apply, and the plan that restore, apply and write show before the first
// write: zn84ctl against the simulator's model, every command it sends kept.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/ctl/ctl_fixture.h"
#include "tests/ctl/run_ctl.h"
#include "tests/settings/scripted_controller.h"
#include "tests/support/pty_pair.h"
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

// The commands after the first READ that are not READ commands: the writes
// and the store.
std::vector<std::string> Writes(const std::vector<std::string>& commands) {
    // Any command found among the READ commands is dropped, wherever it stands. For example,
    // Joined(read, {"is 2900", "ms 7000", "thrcw 7", "ppw9417"}, read) comes out as just those
    // four commands.
    const auto& read = test::ReadCommands();
    std::vector<std::string> writes;
    for (const std::string& c : commands) {
        if (std::find(read.begin(), read.end(), c) == read.end()) writes.push_back(c);
    }
    return writes;
}

// The parts are concatenated in the order given.
std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Factory settings with some changed, as another unit's backup would give
// them when `serial` is not empty.
std::string ChangedFile(const std::string& serial) {
    // Three settings change from the factory values: throttle idle 1250 to 1300, idling speed 2800
    // to 3000, and throttle channel 1 to 7. The plans below list exactly these three.
    std::vector<std::string> lines = kFactoryLines;
    lines[1] = "throttle_idle_us = 1300";
    lines[4] = "idling_speed_rpm = 3000";
    lines[11] = "throttle_channel = 7";
    // With serial "00412783" the text starts with "# zn84ctl backup\n# serial: 00412783\n"; with
    // an empty serial the file names no unit.
    return (serial.empty() ? std::string() : "# zn84ctl backup\n# serial: " + serial + "\n") +
           FileText(lines);
}

TEST_F(CtlOnModel, ApplyWritesOnlyTheProfilesSettingsThenStoresAndReadsBack) {
    // The file names no unit, so the throttle position it holds is held back. The other three keys
    // are written.
    const std::string profile = dir_.Write("variant.toml",
                                           "# the 120 kg variant\n"
                                           "throttle_channel = 7\n"
                                           "idling_speed_rpm = 2900  # idles higher\n"
                                           "\n"
                                           "max_speed_rpm = 7000\n"
                                           "throttle_open_us = 1950  # names no unit: held back\n");
    // Standard input is no terminal: it goes on without asking.
    const CtlResult r = Ctl({"apply", profile});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "applied 3 settings to ZN84E V107 00412783, stored and verified; 1 held back\n");
    // The wire holds a whole READ, then the three writes in the order is, ms, thrcw rather than
    // the file's order, then the store "ppw9417", then a READ to verify.
    EXPECT_EQ(test::Hex(peer_.Wire()),
              test::Hex(test::Frames(Joined({test::ReadCommands(),
                                             {"is 2900", "ms 7000", "thrcw 7", "ppw9417"},
                                             test::ReadCommands()}))));
    EXPECT_TRUE(Contains(r.err, "  throttle_open_us  1900  1950  held back\n")) << r.err;
    EXPECT_TRUE(Contains(r.err, "3 to change, 0 unchanged, 1 held back\n")) << r.err;
    EXPECT_EQ(controller_.Working().idlingSpeedRpm, 2900);
    // The held-back position keeps the unit's own 1900.
    EXPECT_EQ(controller_.Working().throttleOpenUs, 1900);
    EXPECT_EQ(AutomaticBackups().size(), 1u) << "the unit was saved first";

    // A profile is any subset, but checked whole before anything goes out.
    peer_.Clear();
    // One value is out of range and one key is unknown. Both are reported, with status 2, and the
    // wire stays empty: not even a READ goes out.
    const std::string bad =
        dir_.Write("bad.toml", "idling_speed_rpm = 2900\nmax_speed_rpm = 9000\nidle = 1\n");
    const CtlResult refused = Ctl({"apply", bad});
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(Contains(refused.err, "max_speed_rpm: Max Speed [rpm] is 8000rpm or less."))
        << refused.err;
    EXPECT_TRUE(Contains(refused.err, "unknown key \"idle\"")) << refused.err;
    EXPECT_EQ(peer_.Wire(), "");
}

TEST_F(CtlOnModel, AnotherUnitsFileKeepsTheThrottlePositionsOfThisOne) {
    const std::string other = dir_.Write("other.toml", ChangedFile("00999999"));
    const std::string own = dir_.Write("own.toml", ChangedFile("00412783"));
    const std::string profile = dir_.Write("profile.toml", ChangedFile(""));
    struct Case {
        std::vector<std::string> args;
        int status;
        bool calibration;    // "ti2 1300" is sent
        std::string stated;  // on standard error
    };
    // A restore from another unit is refused until --other-unit is given, and even then the
    // positions are held back unless --with-calibration is added. Apply of the other unit's file
    // holds back the three positions. A file naming no unit is held back under apply but written
    // whole under restore.
    const Case cases[] = {
        {{"restore", other, "--yes"},
         2,
         false,
         "the file holds the settings of unit 00999999, not of this one (00412783); give "
         "--other-unit"},
        {{"restore", other, "--yes", "--other-unit"},
         0,
         false,
         "the file is unit 00999999's; this is unit 00412783\nthe throttle positions (closed, "
         "idle, open) are calibrated on each engine: held back"},
        {{"restore", other, "--yes", "--other-unit", "--with-calibration"},
         0,
         true,
         "--with-calibration: the throttle positions (closed, idle, open) are written too"},
        {{"apply", other}, 0, false, "3 held back"},
        {{"apply", other, "--with-calibration"}, 0, true, "0 held back"},
        {{"apply", profile}, 0, false, "the file names no unit"},
        {{"restore", own, "--yes"}, 0, true, "0 held back"},
        {{"restore", profile, "--yes"}, 0, true, "0 held back"},  // a whole file of no unit
    };
    for (const Case& c : cases) {
        const std::string what = c.args[0] + " " + c.args.back();
        // The unit is set back to 1250 before each case, so the file's 1300 always differs and a
        // written calibration always shows as "ti2 1300".
        controller_.Apply("ti2 1250");
        peer_.Clear();
        const CtlResult r = Ctl(c.args);
        EXPECT_EQ(r.status, c.status) << what << ": " << r.err;
        EXPECT_TRUE(Contains(r.err, c.stated)) << what << ": " << r.err;
        const auto writes = Writes(peer_.Commands());
        // A refused command must have written nothing; the remaining checks do not apply to it.
        if (c.status != 0) {
            EXPECT_TRUE(writes.empty()) << what;
            continue;
        }
        EXPECT_EQ(std::count(writes.begin(), writes.end(), "ti2 1300"), c.calibration ? 1 : 0)
            << what;
        // Any tl2, ti2 or th2 write counts as a position. There must be one exactly when
        // calibration is expected.
        const bool anyPosition = std::any_of(writes.begin(), writes.end(), [](const auto& w) {
            return w.starts_with("tl2 ") || w.starts_with("ti2 ") || w.starts_with("th2 ");
        });
        EXPECT_EQ(anyPosition, c.calibration) << what;
        // The idling speed is not a position, so every accepted case sends it exactly once.
        EXPECT_EQ(std::count(writes.begin(), writes.end(), "is 3000"), 1) << what;
        EXPECT_EQ(controller_.Working().throttleIdleUs, c.calibration ? 1300 : 1250) << what;
    }
}

// The settings of one unit onto the next, straight from the history: the
// snapshot names its unit, so the positions stay this unit's.
TEST_F(CtlOnModel, AnotherUnitsSnapshotIsAppliedWithoutItsCalibration) {
    // A second simulator plays the other unit, with its own serial and a calibration and speed
    // that differ from this one's. One read puts its snapshot in the history.
    test::RunningSim first;
    first.Server().WithModel([](sim::ControllerModel& m) {
        m.SetSerialNumber("00999999");
        m.Handle("ti2 1300", 0);
        m.Handle("is 3000", 0);
    });
    ASSERT_EQ(test::RunCtl({"read", "--port", first.Device()}).status, 0);
    ASSERT_EQ(HistoryFiles("00999999").size(), 1u);

    // A snapshot of 00999999 from the history is refused under restore without --other-unit, with
    // status 2 and no write.
    const CtlResult restore = Ctl({"restore", "00999999@2", "--yes"});
    EXPECT_EQ(restore.status, 2) << restore.err;
    EXPECT_TRUE(Writes(peer_.Commands()).empty());

    peer_.Clear();
    const CtlResult r = Ctl({"apply", "00999999@2"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Apply accepts the snapshot but holds back its idle position, so this unit keeps 1250 while
    // the speed becomes 3000.
    EXPECT_TRUE(Contains(r.err, "the file is unit 00999999's; this is unit 00412783")) << r.err;
    EXPECT_TRUE(Contains(r.err, "  throttle_idle_us    1250  1300  held back\n")) << r.err;
    const auto writes = Writes(peer_.Commands());
    EXPECT_EQ(std::count(writes.begin(), writes.end(), "is 3000"), 1);
    EXPECT_EQ(controller_.Working().throttleIdleUs, 1250);
    EXPECT_EQ(controller_.Working().idlingSpeedRpm, 3000);
}

TEST_F(CtlOnModel, ThePlanComesFirstAndADryRunSendsNoWrite) {
    const std::string changed = dir_.Write("changed.toml", ChangedFile(""));
    const std::string factory = dir_.Write("factory.toml", FileText(kFactoryLines));
    const std::string profile = dir_.Write("profile.toml", "idling_speed_rpm = 3000\n");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;  // a part of the plan on standard output
    };
    // Under --dry-run the status is 1 when the plan has something to change and 0 when it has
    // nothing. A full file plans 16 rows (3 to change plus 13 unchanged); --only channels plans 4.
    const Case cases[] = {
        {{"restore", changed},
         1,
         "  setting           unit  file\n"
         "  throttle_idle_us  1250  1300\n"
         "  idling_speed_rpm  2800  3000\n"
         "  throttle_channel  1     7\n"
         "3 to change, 13 unchanged, 0 held back\n"},
        {{"restore", factory}, 0, "0 to change, 16 unchanged, 0 held back\n"},
        {{"apply", profile}, 1, "1 to change, 0 unchanged, 0 held back\n"},
        {{"apply", changed, "--only", "channels"}, 1, "1 to change, 3 unchanged, 0 held back\n"},
        {{"write", "idling_speed_rpm=3000"}, 1, "  idling_speed_rpm  2800  3000\n"},
        {{"write", "idling_speed_rpm=2800", "--store"}, 0, "0 to change, 1 unchanged"},
    };
    for (const Case& c : cases) {
        const std::string what = c.args[0] + " " + c.args[1];
        peer_.Clear();
        std::vector<std::string> args = c.args;
        args.push_back("--dry-run");
        // Even with "y" waiting on standard input, a dry run goes no further than its READ.
        const CtlResult r = Ctl(args, "y\n");
        EXPECT_EQ(r.status, c.status) << what << ": " << r.err;
        EXPECT_TRUE(Contains(r.out, c.out)) << what << ":\n" << r.out;
        EXPECT_EQ(peer_.Commands(), test::ReadCommands()) << what << ": a READ, no write";
    }
    // Nothing was written, so no automatic backup was taken either.
    EXPECT_TRUE(AutomaticBackups().empty());
}

TEST_F(CtlOnModel, OnlyPicksRowsByKeyAndByGroup) {
    std::vector<std::string> lines = kFactoryLines;
    lines[4] = "idling_speed_rpm = 3000";
    lines[5] = "max_speed_rpm = 7000";
    lines[8] = "trim_center_us = 1400";
    lines[11] = "throttle_channel = 7";
    const std::string file = dir_.Write("unit.toml", FileText(lines));
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> writes;  // as sent, store included
    };
    // Groups and single keys can be mixed in --only. Each case lists the writes exactly as sent,
    // the store included.
    const Case cases[] = {
        {{"restore", file, "--yes", "--only", "speeds,throttle_channel"},
         {"is 3000", "ms 7000", "thrcw 7", "ppw9417"}},
        {{"apply", file, "--only", "interface,trim_center_us"}, {"ft 1400", "commw 0", "ppw9417"}},
    };
    for (const Case& c : cases) {
        peer_.Clear();
        const CtlResult r = Ctl(c.args);
        EXPECT_EQ(r.status, 0) << c.args[0] << ": " << r.err;
        EXPECT_EQ(Writes(peer_.Commands()), c.writes) << c.args[0];
    }
    peer_.Clear();
    // The tables group gives three writes. Only the first two, the two tables, are checked by
    // their start.
    const CtlResult tables = Ctl({"apply", file, "--only", "tables"});
    EXPECT_EQ(tables.status, 0) << tables.err;
    const auto writes = Writes(peer_.Commands());
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_TRUE(writes[0].starts_with("hta 130 126 ")) << writes[0];
    EXPECT_TRUE(writes[1].starts_with("ha 100 97 ")) << writes[1];

    peer_.Clear();
    // A misspelt group is refused with a suggestion and status 2 under both commands. The wire
    // stays empty across both runs.
    for (const char* command : {"restore", "apply"}) {
        const CtlResult r = Ctl({command, file, "--yes", "--only", "speed,tables"});
        EXPECT_EQ(r.status, 2) << command;
        EXPECT_TRUE(Contains(r.err, "--only: unknown key or group \"speed\"; did you mean speeds?"))
            << r.err;
    }
    EXPECT_EQ(peer_.Wire(), "") << "refused before the port was opened";
}

// zn84ctl with a terminal as standard input and standard error, as a
// person runs it; `answer` typed once the question shows.
CtlResult RunAtTerminal(const std::vector<std::string>& args, const std::string& answer) {
    // Standard input and standard error go to the terminal, standard output to a file. At a
    // terminal, the plan and the question are expected on standard error.
    test::PtyPair terminal;
    test::TempDir dir;
    const std::string out = dir.File("out");
    std::vector<std::string> argv = {ZN84CTL_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargs;
    for (std::string& a : argv) cargs.push_back(a.data());
    cargs.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // O_NOCTTY stops the child from taking the terminal as its controlling terminal. Exit
        // status 127 marks an execv that failed.
        const int tty = ::open(terminal.SlavePath().c_str(), O_RDWR | O_NOCTTY);
        const int fdOut = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        ::dup2(tty, 0);
        ::dup2(fdOut, 1);
        ::dup2(tty, 2);
        ::execv(cargs[0], cargs.data());
        ::_exit(127);
    }
    CtlResult result;
    // The test waits up to 20 seconds for the "[y/N] " question, reading the terminal in short
    // slices.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!Contains(result.err, "[y/N] ") && std::chrono::steady_clock::now() < end)
        result.err += terminal.ReadFor(100, 200);
    // The answer is typed even when the deadline passed without the question; the checks that
    // follow then fail.
    terminal.Write(answer);
    int wstatus = 0;
    while (::waitpid(pid, &wstatus, WNOHANG) == 0) result.err += terminal.ReadFor(20, 100);
    result.err += terminal.ReadFor(20, 100);
    // A child ended by a signal reports -1.
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    result.out = test::SlurpFile(out);
    return result;
}

// For each of the three writers, "n" must leave only the READ on the wire and the unit at 2800.
// Then a single "y" writes 3000.
TEST_F(CtlOnModel, AtATerminalEachWriterAsksAndANoSendsNothing) {
    const std::string profile = dir_.Write("profile.toml", "idling_speed_rpm = 3000\n");
    const std::vector<std::vector<std::string>> commands = {
        {"apply", profile},
        {"write", "idling_speed_rpm=3000"},
        {"restore", dir_.Write("changed.toml", ChangedFile(""))},
    };
    for (std::vector<std::string> args : commands) {
        // RunAtTerminal does not go through the fixture, so the simulated port is passed
        // explicitly.
        args.insert(args.end(), {"--port", peer_.Device()});
        peer_.Clear();
        const CtlResult no = RunAtTerminal(args, "n\n");
        EXPECT_EQ(no.status, 0) << args[0] << ": " << no.err;
        EXPECT_TRUE(Contains(no.err, "  idling_speed_rpm  2800  3000")) << no.err;
        EXPECT_TRUE(Contains(no.err, "nothing was written")) << no.err;
        EXPECT_EQ(peer_.Commands(), test::ReadCommands()) << args[0];
        EXPECT_EQ(controller_.Working().idlingSpeedRpm, 2800) << args[0];
    }
    peer_.Clear();
    const CtlResult yes = RunAtTerminal({"apply", profile, "--port", peer_.Device()}, "y\n");
    EXPECT_EQ(yes.status, 0) << yes.err;
    EXPECT_EQ(controller_.Working().idlingSpeedRpm, 3000);
}

}  // namespace
}  // namespace zn84
