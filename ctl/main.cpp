// zn84ctl: the controller from the command line. Each command opens the
// port, does its work through the same core as the dialog, and ends with an
// exit status a script can act on.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "ctl/apply_command.h"
#include "ctl/commands.h"
#include "ctl/history_record.h"
#include "ctl/report_command.h"
#include "ctl/session.h"
#include "ctl/system_words.h"
#include "ctl/test_command.h"
#include "platform/process_signals.h"
#include "zn84/version.h"

namespace {

// The help footer's list of exit statuses; in the footer it is followed by kSystemWords.portNames.
// main itself adds kBadInput for parse and option errors.
constexpr const char* kExitStatuses =
    "Exit status: 0 success; 1 differences found (diff, history --diff, the\n"
    "checksum of diff --checksum), or something would change (--dry-run); 2\n"
    "bad usage, a bad settings file, another unit's file to restore without\n"
    "--other-unit (nothing was written), a file that is no monitor log\n"
    "(chart) or a unit without history (report); 3 the port could not\n"
    "be opened; 4 the controller did not answer or answered wrongly; 5 the\n"
    "unit does not hold what was written (restore, apply, write); 6 a local\n"
    "file could not be read or written (the file that was there is left as it\n"
    "was); 7 saved, but these values cannot be restored (backup: the file\n"
    "keeps values restore cannot send, named on standard error); 8 a test\n"
    "plan ran and a step failed or ran out of time, or the unit stopped\n"
    "answering during it (test).\n";

}  // namespace

// Parses the command line with CLI11 and checks the option combinations CLI11 is not told about.
// It then sets up the session, quiet and history state, runs the one parsed subcommand, and
// flushes queued messages before exiting with that command's status.
int main(int argc, char** argv) {
    // A reader that goes away (zn84ctl monitor | head) or a file-size limit
    // ends the output with a failed write, not with the process killed
    // mid-row: the same set-up as the dialog's.
    platform::SetUpProcessSignals();

    CLI::App app{"zn84ctl: set up and watch a ZN84 engine controller over a serial port.",
                 "zn84ctl"};
    // --version prints "zn84ctl" and ZN84_VERSION, then ends through the ParseError path below
    // with status 0.
    app.set_version_flag("--version", std::string("zn84ctl ") + ZN84_VERSION);
    app.footer(std::string(kExitStatuses) + zn84::cli::kSystemWords.portNames);
    // Exactly one subcommand is needed; none, or two, fail parsing with kBadInput.
    app.require_subcommand(1);

    // --port and --quiet are taken before the command as well as after it.
    std::string port;
    bool quiet = false;
    // --port and -q are bound here and again on each port command, to the same two variables, so
    // either position fills them.
    app.add_option("--port", port, "serial port of the controller");
    app.add_flag("--quiet,-q", quiet, "no progress on standard error");
    // The history options, before the command as well as after it.
    zn84::cli::HistoryOptions history;
    // Adds the three history options to cmd, all writing into the one history struct, and returns
    // cmd so that calls can be nested around withPort.
    auto withHistory = [&](CLI::App* cmd) {
        cmd->add_option("--history", history.folder,
                        std::string("the units' history in DIR instead of $ZN84_HISTORY or the "
                                    "default (") +
                            zn84::cli::kSystemWords.historyFolder + ")")
            ->type_name("DIR");
        // With the flag, history.off becomes true, and SetHistoryOptions later passes it on
        // together with the folder and note.
        cmd->add_flag("--no-history", history.off,
                      "keep no snapshot in the units' history (read, backup, restore, write, "
                      "init record one by default)");
        cmd->add_option("--note", history.note, "a note kept with this run's snapshots")
            ->type_name("TEXT");
        return cmd;
    };
    // On the app itself, so that the history options may come before the command name.
    withHistory(&app);
    // The commands that need a port. The port is checked after parsing rather than marked
    // required, so that --port may come before the command, and backup --all and test --all may go
    // without it.
    std::vector<CLI::App*> needPort;
    // Adds --port and -q to cmd and records cmd in needPort; it returns cmd so that withHistory
    // can wrap it.
    auto withPort = [&](CLI::App* cmd) {
        cmd->add_option("--port", port, "serial port of the controller (required)");
        cmd->add_flag("--quiet,-q", quiet, "no progress on standard error");
        needPort.push_back(cmd);
        return cmd;
    };

    auto* ports = app.add_subcommand(
        "ports",
        "list the serial ports present: path, description, stable name (as the dialog's list)");
    bool probe = false;
    // Shared by ports --only, backup --all --only and test --all --only, since only one command
    // runs.
    std::vector<std::string> only;
    ports->add_flag(
        "--probe", probe,
        "ask every port at once which unit is on it: model, firmware and serial number, or "
        "\"no answer\". Sends only the read-only identification commands (mr, vr, opidsnread1)");
    ports->add_option(
        "--only", only,
        std::string("look at these ports only (e.g. ") + zn84::cli::kSystemWords.portExample + ")");

    auto* info = withHistory(withPort(app.add_subcommand(
        "info",
        "identification, firmware, serial number, interface, the four totals, and whether the "
        "unit differs from its newest snapshot")));

    // IsMember limits format to text or json, and ReadCommand receives only whether it is json.
    std::string format = "text";
    auto* read = withHistory(withPort(app.add_subcommand(
        "read", "print every setting (and keep a snapshot in the unit's history)")));
    read->add_option("--format", format, "text (key = value lines) or json")
        ->check(CLI::IsMember({"text", "json"}));

    std::string file;
    bool force = false;
    auto* backup = withHistory(withPort(app.add_subcommand(
        "backup",
        "read every setting into FILE, with the unit's identification and the time, and keep a "
        "snapshot in the unit's history; a snapshot that cannot be kept fails it (status 6)")));
    auto* backupFile = backup->add_option("FILE", file, "settings file to write");
    backup->add_flag("--force", force,
                     "overwrite FILE if it exists (it stays as it was if the write fails)");
    std::string allFolder;
    // --all and FILE exclude each other. Both may still be absent, which is checked after parsing.
    auto* all =
        backup
            ->add_option(
                "--all", allFolder,
                "back up every unit that ports --probe finds, at once, each into "
                "DIR/SERIAL-DATE-TIME-MS.toml (never over another file); the exit status is "
                "the worst one")
            ->excludes(backupFile);
    // --only is accepted only together with --all.
    backup->add_option("--only", only, "with --all: look at these ports only")->needs(all);
    // What --all runs for each unit: the name made from the serial number
    // read and the time, never over another file.
    std::string intoFolder;
    // Hidden by its empty group, and excluded with FILE and with --all; BackupIntoCommand writes
    // into the folder it names.
    backup->add_option("--into", intoFolder)->group("")->excludes(backupFile)->excludes(all);

    auto* diff = withHistory(withPort(app.add_subcommand(
        "diff",
        "print each setting where FILE (or with --last the unit's newest snapshot) and the unit "
        "differ; exit 1 when any does")));
    auto* diffFile = diff->add_option("FILE", file, "settings file");
    bool last = false;
    // --last and FILE exclude each other. Giving none of FILE, --last and --checksum is caught
    // after parsing.
    diff->add_flag("--last", last,
                   "compare the unit with its own newest snapshot in the history instead of FILE")
        ->excludes(diffFile);
    std::string checksum;
    // --checksum excludes FILE and --last, so at most one of the three reaches the dispatch below.
    diff->add_option("--checksum", checksum,
                     "compare the unit's settings checksum with XXXX (as a service record "
                     "prints it, zn84ctl report); print the unit's; exit 1 when they differ")
        ->type_name("XXXX")
        ->excludes(diffFile)
        ->excludes("--last");

    bool yes = false;
    auto* restore = withPort(app.add_subcommand(
        "restore",
        "check FILE (or the snapshot SERIAL@TIME), show how the unit differs, save its settings "
        "as a snapshot, then write, store (ppw9417) and verify every setting; a file with any "
        "error sends nothing"));
    // Applied on its own line; the effect is the same as nesting the calls.
    withHistory(restore);
    // The one FILE variable serves backup, diff, restore and apply; only the parsed command reads
    // it.
    restore
        ->add_option("FILE", file,
                     "settings file, or SERIAL@TIME for a snapshot in the unit's history (TIME "
                     "as zn84ctl history SERIAL shows it, or enough of its start)")
        ->required();
    // yes is shared by restore, write, apply and init, and reaches StartSession as a single flag.
    restore->add_flag("--yes,-y", yes, "do not ask before writing");
    bool noBackup = false;
    // noBackup is shared by restore, apply and init; each passes it to its own command function.
    restore->add_flag("--no-backup", noBackup,
                      std::string("do not save the unit's current settings first (by default "
                                  "they become a snapshot in the unit's history; with "
                                  "--no-history they go to ") +
                          zn84::cli::kSystemWords.automaticBackup + ")");

    std::vector<std::string> assignments;
    bool store = false;
    auto* write = withHistory(withPort(app.add_subcommand(
        "write",
        "write the named settings, checked as for restore, after showing what will change; then "
        "read back, verify and keep a snapshot")));
    write
        ->add_option("KEY=VALUE", assignments,
                     "e.g. idling_speed_rpm=2800 or altitude_correction=[0,1,...]")
        ->required();
    // --store is for write only. apply and restore store through their own command functions, as
    // their help says.
    write->add_flag("--store", store, "also store the settings in the unit (ppw9417)");
    write->add_flag("--yes,-y", yes, "do not ask before writing (asked only on a terminal)");

    auto* apply = withHistory(withPort(app.add_subcommand(
        "apply",
        "write the settings a PROFILE gives (any subset of the keys), checked as for restore, "
        "after showing what will change; then store (ppw9417), read back, verify and keep a "
        "snapshot")));
    apply
        ->add_option("PROFILE", file,
                     "settings file, whole or partial, or SERIAL@TIME for a snapshot in a unit's "
                     "history")
        ->required();
    apply->add_flag("--yes,-y", yes, "do not ask before writing (asked only on a terminal)");
    apply->add_flag("--no-backup", noBackup,
                    "do not save the unit's current settings first (by default they become a "
                    "snapshot in the unit's history)");

    // What restore, apply and write share: the plan, and which rows it takes.
    zn84::cli::PlanOptions planOptions;
    // --only and --with-calibration go on restore and apply, not on write, and both fill the one
    // planOptions.
    for (CLI::App* cmd : {restore, apply}) {
        cmd->add_option("--only", planOptions.only,
                        "KEY|GROUP,... write only these rows of the file; groups: throttle "
                        "(closed, idle, open, trim center), speeds, starting, tables, channels, "
                        "interface");
        cmd->add_flag("--with-calibration", planOptions.withCalibration,
                      "also write the throttle positions (closed, idle, open) of a file from "
                      "another unit, or of a profile that names no unit; they are calibrated on "
                      "each engine and held back otherwise");
    }
    // --other-unit is on restore only, because apply takes partial profiles that may name no unit.
    restore->add_flag("--other-unit", planOptions.otherUnit,
                      "restore a file whose serial number is another unit's (its throttle "
                      "positions are held back unless --with-calibration)");
    // --dry-run goes on all three commands, into the same planOptions.dryRun.
    for (CLI::App* cmd : {restore, apply, write}) {
        cmd->add_flag("--dry-run", planOptions.dryRun,
                      "show the plan (setting, unit's value, file's value; counts of changed, "
                      "unchanged and held back) and send no write; exit 1 when something would "
                      "change, 0 when nothing would");
    }

    std::string position;
    std::string value;
    auto* throttle =
        withPort(app.add_subcommand("throttle",
                                    "move the throttle to a position at once (closed|idle|open "
                                    "VALUE), or hand it back (return)"));
    // POSITION is checked against the four names here, and again by PlanThrottle. VALUE stays
    // optional so that return can go without; a missing value for closed, idle or open is reported
    // by PlanThrottle.
    throttle->add_option("POSITION", position, "closed, idle, open or return")
        ->required()
        ->check(CLI::IsMember({"closed", "idle", "open", "return"}));
    throttle->add_option("VALUE", value, "servo position in us");

    auto* init = withHistory(withPort(app.add_subcommand(
        "init",
        "restore the controller's factory settings (asks first; snapshots before and "
        "after)")));
    init->add_flag("--yes,-y", yes, "do not ask");
    // Without this flag, InitCommand reads the unit and saves its settings before initialising.
    init->add_flag("--no-backup", noBackup, "do not save the unit's current settings first");

    // serial is shared by history and report.
    std::string serial;
    std::vector<std::string> diffTimes;
    auto* historyCmd = withHistory(app.add_subcommand(
        "history",
        "the units' history: the units known (serial, model, firmware, last seen, snapshots); "
        "with SERIAL its snapshots newest first, each with the settings changed since the one "
        "before"));
    auto* historySerial = historyCmd->add_option(
        "SERIAL", serial, "a unit's serial number (no-serial for units that gave none)");
    // --diff takes exactly two TIME values and needs SERIAL, since both times must belong to one
    // unit.
    historyCmd
        ->add_option("--diff", diffTimes,
                     "compare two of the unit's snapshots, given by their TIME (or enough of its "
                     "start); exit 1 when they differ")
        ->expected(2)
        ->type_name("TIME")
        ->needs(historySerial);

    // Needs only a port; no history options are added.
    auto* buzzOff = withPort(app.add_subcommand("buzz-off", "silence the controller's buzzer"));

    std::string payload;
    auto* send = withPort(app.add_subcommand("send",
                                             "one raw exchange: print the reply payload, its bytes "
                                             "in hex and whether its check byte is right"));
    // Required; SendCommandLine unescapes it before the port is opened.
    send->add_option("PAYLOAD", payload,
                     "command payload; \\xNN for any byte, \\\\ for a backslash")
        ->required();

    zn84::cli::MonitorOptions monitorOptions;
    auto* monitor = withPort(app.add_subcommand(
        "monitor",
        "sample the 25 live values (MON) and print each sample as a table row or as CSV; "
        "Ctrl+C ends it"));
    // Samples from kMinMonitorIntervalMs up to 3600000 ms, which is one hour, apart.
    monitor
        ->add_option("--interval", monitorOptions.intervalMs,
                     "ms between samples, default 500, at least " +
                         std::to_string(zn84::cli::kMinMonitorIntervalMs) +
                         " (one MON exchange takes about 70 ms on the line)")
        ->check(CLI::Range(zn84::cli::kMinMonitorIntervalMs, 3600000u));
    // --count and --duration exclude each other; --count is kept so that --duration can name it.
    auto* count = monitor->add_option("--count", monitorOptions.count, "stop after N samples")
                      ->check(CLI::PositiveNumber);
    monitor->add_option("--duration", monitorOptions.durationS, "stop after S seconds")
        ->check(CLI::PositiveNumber)
        ->excludes(count);
    std::string sensorHelp = "comma-separated sensors to include (default all):";
    // The help lists every name SensorNames gives, each after a space.
    for (const auto& name : zn84::cli::SensorNames()) sensorHelp += " " + name;
    monitor->add_option("--sensors", monitorOptions.sensors, sensorHelp);
    // Kept so that --force, --append, --bom and --no-bom can each require --csv.
    auto* csv = monitor->add_option(
        "--csv", monitorOptions.csv,
        "write CSV to FILE, or to standard output with -; an existing FILE needs "
        "--force or --append");
    monitor
        ->add_flag("--force", monitorOptions.force,
                   "replace an existing FILE; it stays as it was until monitoring ends well")
        ->needs(csv);
    monitor
        ->add_flag("--append", monitorOptions.append,
                   "add rows to an existing FILE (no second header)")
        ->needs(csv);
    auto* bom =
        monitor
            ->add_flag("--bom", monitorOptions.bom,
                       "begin the CSV with a UTF-8 byte order mark, so that spreadsheet programs "
                       "show the degree sign of its units right (the default for a FILE on "
                       "Windows; --append adds none to a file's middle)")
            ->needs(csv);
    // --no-bom excludes --bom, and both need --csv.
    monitor->add_flag("--no-bom", monitorOptions.noBom, "no byte order mark, on Windows either")
        ->needs(csv)
        ->excludes(bom);
    monitor->add_option(
        "--limits", monitorOptions.limits,
        "a bench test plan (TOML): hold the values to the limits of all its monitor steps "
        "(a value limited by two steps in two ways is refused); a value out of bounds is "
        "marked (red on a terminal, then yellow once back inside; '!' elsewhere; in CSV the "
        "keys out of bounds go in a last column 'limits'), and at the end each limited value's "
        "lowest, highest and mean are printed (to standard error with --csv)");

    std::string planFile;
    zn84::cli::TestOptions testOptions;
    bool testAll = false;
    // test has both port and history options: it records its run, and --report reads the history.
    auto* test = withHistory(withPort(app.add_subcommand(
        "test",
        "run a bench test PLAN (TOML) on the unit: READ it, apply the plan's profile (calibration "
        "held back, without asking), then each step in order (verify, throttle, buzz-off, wait, "
        "monitor, totals), each held to its time limit; prints each step with PASS or FAIL, then "
        "PASS or FAIL (status 8), and keeps the run in the unit's history (event test). A plan "
        "with an error sends nothing (status 2). After a FAIL the rest is not run, but a "
        "throttle the plan moved is handed back")));
    test->add_option("PLAN", planFile, "the test plan (e.g. examples/bench-test.toml)")->required();
    // Kept so that --only can require --all; with --all, the port check after parsing is skipped.
    auto* testAllFlag = test->add_flag(
        "--all", testAll,
        "run the plan on every unit that ports --probe finds, at once, one zn84ctl per port; "
        "then a summary (port, serial, result, the first failing step); the exit status is the "
        "worst one");
    test->add_option("--only", only, "with --all: look at these ports only")->needs(testAllFlag);
    // What --all has each unit's process write its summary line to.
    test->add_option("--report", testOptions.report,
                     "then write the unit's service record (as zn84ctl report) to this HTML file, "
                     "passed or failed; with --all a folder: a record per unit, named by serial "
                     "number, and index.html, the bench's summary");
    // Together with --report, replaces service records that are already there.
    test->add_flag("--force", testOptions.force, "replace records already there");
    // Kept out of the help by its empty group, like backup --into.
    test->add_option("--result-file", testOptions.resultFile)->group("");
    test->footer(
        "A plan with every kind of step (examples/bench-test.toml says more):\n"
        "  profile = \"bench-profile.toml\"   # applied first, calibration held back\n"
        "  [[step]]\n  verify = \"profile\"               # or \"all\"\n"
        "  [[step]]\n  buzz-off = true\n"
        "  [[step]]\n  throttle = \"idle\"                # closed, idle or open with a value; "
        "return\n"
        "  value = 1200\n"
        "  [[step]]\n  wait = 2                         # seconds\n"
        "  [[step]]\n  throttle = \"return\"\n  timeout = 3                      # every step has "
        "one\n"
        "  [[step]]\n  monitor = 10\n"
        "  limits.supply_V = { min = 11.0, max = 15.0 }\n"
        "  limits.3V3_mV = { must_change = true }\n"
        "  [[step]]\n  totals = \"not-backwards\"         # or \"within\" with limits.KEY\n");

    std::vector<std::string> logs;
    zn84::cli::ChartOptions chartOptions;
    // chart reads only files, so it gets neither withPort nor withHistory and is not in needPort.
    auto* chart = app.add_subcommand(
        "chart",
        "draw monitor logs (the dialog's data logs, monitor --csv files, folders of them) as "
        "one HTML page: a chart per group of values over time, for any browser, printable on A4");
    chart->add_option("LOG", logs, "log files or folders (their .CSV files)")->required();
    chart->add_option("-o,--output", chartOptions.out, "the page to write (FILE.html)")->required();
    chart->add_flag("--force", chartOptions.force,
                    "overwrite the page if it exists (it stays as it was if the write fails)");
    chart->add_option("--title", chartOptions.title,
                      "the page's heading (default \"Monitor log\")");
    // The values are split on commas into the list.
    chart
        ->add_option("--columns", chartOptions.columns,
                     "draw only these values, by name (e.g. \"Head temperature,Rotation speed\"); "
                     "by default all but the lifetime totals")
        ->delimiter(',');

    std::string reportOut;
    bool reportAll = false;
    auto* report = withHistory(app.add_subcommand(
        "report",
        "write a unit's service record: one self-contained HTML page (prints on A4) with its "
        "identification and totals, every setting marked where it differs from its last test's "
        "profile and from the snapshot before, the last test run step by step with charts of "
        "its monitor steps, its history, and a settings checksum that diff --checksum holds "
        "the unit to later"));
    auto* reportSerial = report->add_option(
        "SERIAL", serial,
        "the unit by serial number, from the history alone (no-serial for units that gave none)");
    // report takes --port by itself rather than through withPort, so it is not in needPort and may
    // go without a port.
    report
        ->add_option("--port", port,
                     "READ the unit on this port now (kept as a snapshot, as read does) and "
                     "write the record of its serial number, with the totals it reads now")
        ->type_name("NAME")
        ->excludes(reportSerial);
    report->add_flag("--quiet,-q", quiet, "no progress on standard error");
    // --all excludes both SERIAL and --port; which of the three was given is checked after
    // parsing.
    report
        ->add_flag("--all", reportAll,
                   "one record per unit in the history, DIR/UNIT.html, and DIR/index.html "
                   "listing them (serial, last result, first failing step, link)")
        ->excludes(reportSerial)
        ->excludes("--port");
    // Required in every form: a file for one record, a folder with --all.
    report
        ->add_option("-o,--output", reportOut,
                     "the page to write (FILE.html); with --all the folder (made when missing)")
        ->type_name("FILE.html|DIR")
        ->required();
    report->add_flag("--force", force,
                     "overwrite the page(s) if there (a page stays as it was if its write fails)");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // app.exit prints the help, the version or the error and returns CLI11's code. 0 stays 0,
        // and every other code becomes kBadInput, so CLI11's own codes never reach the caller.
        const int shown = app.exit(e);
        return shown == 0 ? 0 : zn84::cli::kBadInput;
    } catch (const std::exception& e) {
        // Any other exception raised while parsing also ends with kBadInput.
        std::fprintf(stderr, "zn84ctl: %s\n", e.what());
        return zn84::cli::kBadInput;
    }

    // diff accepts FILE, --last or --checksum; with none of them there is nothing to compare
    // against.
    if (diff->parsed() && file.empty() && !last && checksum.empty()) {
        std::fprintf(stderr, "zn84ctl diff: give FILE, --last or --checksum XXXX\n");
        return zn84::cli::kBadInput;
    }
    // intoFolder counts too, since the hidden --into stands in for FILE.
    if (backup->parsed() && file.empty() && allFolder.empty() && intoFolder.empty()) {
        std::fprintf(stderr, "zn84ctl backup: give FILE, or --all DIR\n");
        return zn84::cli::kBadInput;
    }
    // A test's service record is made from the history, so --report together with --no-history is
    // refused before any port is opened.
    if (test->parsed() && !testOptions.report.empty() && history.off) {
        std::fprintf(stderr,
                     "zn84ctl test: --report is made from the history (not --no-history)\n");
        return zn84::cli::kBadInput;
    }
    if (report->parsed() && serial.empty() && port.empty() && !reportAll) {
        std::fprintf(stderr, "zn84ctl report: give SERIAL, --port PORT or --all\n");
        return zn84::cli::kBadInput;
    }
    // backup --all and test --all find their own ports. Every other port command parsed without
    // --port stops here with kBadInput.
    for (CLI::App* cmd : needPort) {
        if (cmd == backup && !allFolder.empty()) continue;
        if (cmd == test && testAll) continue;
        if (cmd->parsed() && port.empty()) {
            std::fprintf(stderr, "zn84ctl %s: --port is required (zn84ctl ports lists the ports)\n",
                         cmd->get_name().c_str());
            return zn84::cli::kBadInput;
        }
    }
    // A test applies its plan's profile without asking: the plan is the
    // technician's answer.
    zn84::cli::StartSession(yes || test->parsed());
    // Both are set before run, so that every command sees them; the history options are set even
    // for commands that never use them.
    zn84::cli::SetQuiet(quiet);
    zn84::cli::SetHistoryOptions(history);
    // Order matters where one command has several forms: report --all before SERIAL before --port,
    // backup --all and --into before plain backup, diff --last and --checksum before FILE, and
    // test --all before plain test. A subcommand tests true once it was parsed.
    auto run = [&]() -> int {
        if (*chart) return zn84::cli::ChartCommand(logs, chartOptions);
        if (*report && reportAll) return zn84::cli::ReportAllCommand(reportOut, force);
        if (*report && !serial.empty()) return zn84::cli::ReportCommand(serial, reportOut, force);
        if (*report) return zn84::cli::ReportPortCommand(port, reportOut, force);
        if (*ports) return zn84::cli::PortsCommand(probe, only);
        if (*backup && !allFolder.empty()) return zn84::cli::BackupAllCommand(allFolder, only);
        if (*backup && !intoFolder.empty()) return zn84::cli::BackupIntoCommand(port, intoFolder);
        if (*info) return zn84::cli::InfoCommand(port);
        if (*read) return zn84::cli::ReadCommand(port, format == "json");
        if (*backup) return zn84::cli::BackupCommand(port, file, force);
        if (*diff && last) return zn84::cli::DiffLastCommand(port);
        if (*diff && !checksum.empty()) return zn84::cli::DiffChecksumCommand(port, checksum);
        if (*diff) return zn84::cli::DiffCommand(port, file);
        if (*historyCmd) return zn84::cli::HistoryCommand(serial, diffTimes);
        if (*restore) return zn84::cli::RestoreCommand(port, file, noBackup, planOptions);
        if (*apply) return zn84::cli::ApplyCommand(port, file, noBackup, planOptions);
        if (*write) return zn84::cli::WriteCommand(port, assignments, store, planOptions);
        if (*throttle) return zn84::cli::ThrottleCommand(port, position, value);
        if (*init) return zn84::cli::InitCommand(port, noBackup);
        if (*buzzOff) return zn84::cli::BuzzOffCommand(port);
        if (*send) return zn84::cli::SendCommandLine(port, payload);
        if (*test && testAll) return zn84::cli::TestAllCommand(planFile, only, testOptions);
        if (*test) return zn84::cli::TestCommand(port, planFile, testOptions);
        if (*monitor) return zn84::cli::MonitorCommand(port, monitorOptions);
        // Each of the seventeen subcommands has a branch above, and one subcommand is required, so
        // this is only a fallback.
        return zn84::cli::kOk;
    };
    // Whatever goes wrong inside a command ends in a message and a status,
    // never in an abort that leaves a script guessing.
    int status = zn84::cli::kNoAnswer;
    try {
        status = run();
    } catch (const std::exception& e) {
        // Messages queued before the throw are flushed first, so they appear before the internal
        // error line.
        zn84::cli::FlushMessages();
        std::fprintf(stderr, "zn84ctl: internal error: %s\n", e.what());
    } catch (...) {
        zn84::cli::FlushMessages();
        std::fprintf(stderr, "zn84ctl: internal error\n");
    }
    // Flushed on every path, so that queued messages reach standard error before the exit status
    // is returned.
    zn84::cli::FlushMessages();
    return status;
}
