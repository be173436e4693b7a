#pragma once
// The zn84ctl commands. Each returns the process's exit status (cli::Exit);
// results go to standard output, messages to standard error.
#include <cstdint>
#include <string>
#include <vector>

namespace zn84::cli {

struct PlanOptions;  // ctl/apply_command.h

// The ports present (or only those given); with `probe`, which unit is on
// each, asked with the read-only identification commands only.
int PortsCommand(bool probe, const std::vector<std::string>& only);
// A backup of every unit found, at once, one file each in `folder`; the
// worst exit status of the backups.
int BackupAllCommand(const std::string& folder, const std::vector<std::string>& only);
int InfoCommand(const std::string& port);
int ReadCommand(const std::string& port, bool json);
// backup exits kUnrestorable when the file keeps values restore cannot send.
int BackupCommand(const std::string& port, const std::string& file, bool force);
// A backup into `folder` under a new name (BackupFileStem): what backup
// --all has each unit's process do.
int BackupIntoCommand(const std::string& port, const std::string& folder);
int DiffCommand(const std::string& port, const std::string& file);
// The unit's settings checksum against one a service record printed:
// kOk when the same, kDifferent (and the unit's checksum) when not.
int DiffChecksumCommand(const std::string& port, const std::string& checksum);
// restore and init save the unit's settings first unless `noBackup`.
// restore, write (and apply) show the plan of what will change first and
// stop there with --dry-run.
int RestoreCommand(const std::string& port, const std::string& file, bool noBackup,
                   const PlanOptions& options);
int WriteCommand(const std::string& port, const std::vector<std::string>& assignments, bool store,
                 const PlanOptions& options);

// The units in the history; with `serial`, its snapshots newest first and
// what each changed; with `diff` (two times), those two snapshots compared.
int HistoryCommand(const std::string& serial, const std::vector<std::string>& diff);
// The unit on the port against its own newest snapshot, printed as diff.
int DiffLastCommand(const std::string& port);

// The write that moves the throttle to `position` (closed, idle, open with
// `value` in us; return without one), or why it cannot go out.
struct ThrottleWrite {
    std::string payload;
    std::uint16_t replyStore = 0;
    std::string problem;  // empty when the write may go out
};
ThrottleWrite PlanThrottle(const std::string& position, const std::string& value);

int ThrottleCommand(const std::string& port, const std::string& position, const std::string& value);
int InitCommand(const std::string& port, bool noBackup);
int BuzzOffCommand(const std::string& port);
int SendCommandLine(const std::string& port, const std::string& payload);

// The shortest sampling interval: one "MON" exchange needs its three 10 ms
// pauses, 6 bytes out and up to 145 back at 260 us a byte (about 70 ms), and
// the controller some time to answer.
inline constexpr std::uint32_t kMinMonitorIntervalMs = 100;

struct MonitorOptions {
    std::uint32_t intervalMs = 500;
    std::uint64_t count = 0;  // 0: no limit
    double durationS = 0;     // 0: no limit
    std::string sensors;      // comma-separated names; empty: all eight
    std::string csv;          // file, "-" for standard output, empty for a table
    bool force = false;       // replace an existing file (when monitoring ends)
    bool append = false;      // add rows to an existing file
    bool bom = false;         // start the CSV with a UTF-8 byte order mark
    bool noBom = false;       // never start it with one
    std::string limits;       // a bench test plan whose monitor steps' limits to mark
};
int MonitorCommand(const std::string& port, const MonitorOptions& options);

struct ChartOptions {
    std::string out;                   // the page to write
    bool force = false;                // replace an existing page
    std::string title;                 // the page's heading; empty for the default
    std::vector<std::string> columns;  // the values to draw; empty: all but the lifetime totals
};
// The monitor logs (data logs, zn84ctl CSV, folders of them) as one HTML
// page of charts.
int ChartCommand(const std::vector<std::string>& logs, const ChartOptions& options);

// The sensor names --sensors takes, in MON field order.
const std::vector<std::string>& SensorNames();

}  // namespace zn84::cli
