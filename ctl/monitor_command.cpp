// monitor: "MON" at a steady interval, each sample decoded by the core's
// record decoder and written as a table row or a CSV row.

#include <algorithm>
#include <array>
#include <atomic>
#include <bitset>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "ctl/commands.h"
#include "ctl/session.h"
#include "ctl/system_words.h"
#include "link/comm_port.h"
#include "link/exchange.h"
#include "monitor/monitor_csv_writer.h"
#include "monitor/monitor_poll.h"
#include "monitor/monitor_record.h"
#include "plans/test_plan.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/interrupt.h"
#include "platform/local_time.h"
#include "platform/user_environment.h"
#include "settings/plain_text.h"

namespace zn84::cli {
namespace {

constexpr int kFailuresToStop = 5;

std::atomic<bool> g_stop{false};

// How a table cell is marked against the limits.
enum class Mark { kNone, kOut, kWasOut };

// `marks`, when given, has one per cell. On a terminal a value out of
// bounds is red, one back inside after being out yellow; elsewhere the
// table stays plain text and a value out of bounds ends in "!".
std::string TableRow(const std::vector<std::string>& cells, const std::vector<std::size_t>& fields,
                     const std::vector<Mark>& marks = {}, bool colour = false) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::size_t width =
            i == 0 ? 12 : std::max<std::size_t>(kMonitorFields[fields[i - 1]].key.size(), 7);
        const Mark mark = i < marks.size() ? marks[i] : Mark::kNone;
        const std::string text = cells[i] + (mark == Mark::kOut && !colour ? "!" : "");
        const std::string padded =
            std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
        line += i ? " " : "";
        if (colour && mark != Mark::kNone)
            line += (mark == Mark::kOut ? "\x1b[1;31m" : "\x1b[33m") + padded + "\x1b[0m";
        else
            line += padded;
    }
    return line + "\n";
}

std::string FormatNumber(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

// The header and row text of the CSV's last column: the keys out of bounds
// in that row, blank-separated.
std::string WithLimitsCell(std::string row, const std::string& cell) {
    const std::size_t end = row.size() >= 2 ? row.size() - 2 : row.size();  // before CR LF
    row.insert(end, "," + CsvCell(cell));
    return row;
}

std::string Joined(const std::vector<std::string>& keys) {
    std::string out;
    for (const auto& k : keys) out += (out.empty() ? "" : " ") + k;
    return out;
}

// Each limited value's lowest, highest and mean, and whether it held.
void PrintLimitSummary(const plans::LimitWatch& watch, std::FILE* to) {
    const auto& limits = watch.Limits();
    const auto summaries = watch.Summaries();
    std::fprintf(to, "limits: %s\n", watch.Holding() ? "every value held" : "OUT OF LIMITS");
    for (std::size_t i = 0; i < summaries.size(); ++i) {
        const auto& s = summaries[i];
        const MonitorField& f = kMonitorFields[s.field];
        std::string bounds;
        if (limits[i].limit.min) bounds += "min " + FormatNumber(*limits[i].limit.min);
        if (limits[i].limit.max)
            bounds += (bounds.empty() ? "" : ", ") + std::string("max ") +
                      FormatNumber(*limits[i].limit.max);
        if (limits[i].limit.mustChange)
            bounds += (bounds.empty() ? "" : ", ") + std::string("must change");
        std::string verdict = s.outOfBounds ? "OUT" : "ok";
        if (s.neverChanged) verdict += s.outOfBounds ? ", never changed" : " but never changed";
        if (s.neverChanged && !s.outOfBounds) verdict = "NEVER CHANGED";
        if (s.samples == 0) {
            std::fprintf(to, "  %-10s no sample (%s)\n", std::string(f.key).c_str(),
                         bounds.c_str());
            continue;
        }
        std::fprintf(to, "  %-10s lowest %s, highest %s, mean %s %s over %zu samples (%s): %s\n",
                     std::string(f.key).c_str(), FormatNumber(s.lowest).c_str(),
                     FormatNumber(s.highest).c_str(), FormatNumber(s.mean).c_str(),
                     f.form == ValueForm::kHms ? "s" : std::string(f.unit).c_str(), s.samples,
                     bounds.c_str(), verdict.c_str());
    }
}

// Where the rows go. Standard output, or a file: a new one written in
// place (a row written is a row kept), one appended to, or, with --force
// over an existing one, a temporary file beside it that replaces it only at
// the end, so that a failure leaves the old log as it was. On a failed
// write the file is cut back to its last whole row.
class Output {
  public:
    // Empty on success, else why the file cannot be used (with the status).
    std::string Open(const MonitorOptions& options, int& status) {
        status = kBadInput;
        path_ = options.csv;
        if (path_.empty() || path_ == "-") return {};
        if (options.force && options.append) return "give --force or --append, not both";
        const bool exists = platform::FileExists(path_);
        if (exists && !options.force && !options.append) {
            return path_ + " exists; give --force to replace it or --append to add to it";
        }
        std::string target = path_;
        if (exists && options.force) {
            std::string error;
            temp_ = platform::CreateTempBeside(path_, error);
            if (temp_.empty()) {
                status = kFileError;
                return path_ + ": " + error;
            }
            target = temp_;
        }
        const platform::OpenedFile opened = platform::OpenForAppend(target);
        if (!opened.error.empty()) {
            status = kFileError;
            return path_ + ": " + opened.error;
        }
        file_ = opened.handle;
        whole_ = opened.size;
        return {};
    }

    // A header goes only into an empty file: an appended run adds rows.
    bool WantsHeader() const { return file_ == platform::kInvalidFile || whole_ == 0; }

    // False when the row could not be written; Error() says why.
    bool Write(const std::string& row) {
        if (file_ == platform::kInvalidFile) {
            // Each row goes to the system at once: a row printed is a row
            // kept, whatever ends the process afterwards.
            if (std::fputs(row.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) return true;
            readerGone_ = errno == EPIPE;
            error_ = std::string("standard output: ") + std::strerror(errno);
            return false;
        }
        const std::string why = platform::WriteBytes(file_, row);
        if (why.empty()) {
            whole_ += row.size();
            return true;
        }
        platform::TruncateFile(file_, whole_);
        error_ = path_ + ": " + why;
        return false;
    }

    // Nobody reads standard output any more (zn84ctl monitor | head): not
    // an error.
    bool ReaderGone() const { return readerGone_; }
    const std::string& Error() const { return error_; }

    // Ends the file; a temporary one replaces the target now when all went
    // well, and is kept with its rows otherwise. Empty on success.
    std::string Close(bool failed) {
        if (file_ == platform::kInvalidFile) return {};
        platform::CloseFile(file_);
        file_ = platform::kInvalidFile;
        if (temp_.empty()) return {};
        if (failed) return path_ + " is unchanged; the rows taken are in " + temp_;
        const std::string error = platform::RenameOver(temp_, path_, platform::Replace::kAlways);
        return error.empty() ? std::string()
                             : path_ + ": " + error + "; the rows taken are in " + temp_;
    }

  private:
    std::string path_;
    std::string temp_;
    platform::FileHandle file_ = platform::kInvalidFile;
    std::uint64_t whole_ = 0;
    bool readerGone_ = false;
    std::string error_;
};

bool WaitUntil(std::uint32_t start, std::uint32_t dueMs) {
    for (;;) {
        if (g_stop) return false;
        const std::uint32_t elapsed = platform::MilliClock() - start;
        if (elapsed >= dueMs) return true;
        platform::SleepMs(std::min<std::uint32_t>(dueMs - elapsed, 20));
    }
}

// Field `i`'s mark in this row: out now, out at some earlier row, or none.
Mark MarkOf(const plans::LimitWatch& watch, std::size_t i, const std::vector<std::string>& out) {
    if (std::find(out.begin(), out.end(), kMonitorFields[i].key) != out.end()) return Mark::kOut;
    const auto summaries = watch.Summaries();
    for (const auto& s : summaries)
        if (s.field == i && s.outOfBounds) return Mark::kWasOut;
    return Mark::kNone;
}

constexpr int kStopQuietly = -1;

// kOk, or the status that ends monitoring (kStopQuietly: the reader left).
int WriteRow(Output& out, const std::string& row) {
    if (out.Write(row)) return kOk;
    if (out.ReaderGone()) return kStopQuietly;
    std::fprintf(stderr, "zn84ctl: monitoring stopped: %s\n", out.Error().c_str());
    return kFileError;
}

int Monitor(const std::string& port, const MonitorOptions& options,
            const std::vector<std::size_t>& fields, Output& out, plans::LimitWatch* watch) {
    const bool colour = watch && options.csv.empty() && platform::StandardOutputTakesColour();
    const bool csv = !options.csv.empty();
    if (!OpenPort(port)) return kNoPort;

    platform::StopOnInterrupt(g_stop);

    if (out.WantsHeader()) {
        std::vector<std::string> cells = {"time"};
        for (std::size_t i : fields) cells.emplace_back(kMonitorFields[i].key);
        // The mark goes only before the header, so only at the start of a
        // file: rows appended to a file never carry one.
        const bool toFile = options.csv != "-";
        const bool bom = options.bom || (toFile && !options.noBom && kSystemWords.csvByteOrderMark);
        std::string header =
            csv ? (bom ? std::string(kUtf8Bom) : std::string()) + MonitorCsvHeader(fields)
                : TableRow(cells, fields);
        if (csv && watch) header = WithLimitsCell(header, "limits");
        if (const int s = WriteRow(out, header)) return s == kStopQuietly ? kOk : s;
    }

    const std::uint32_t start = platform::MilliClock();
    std::uint64_t samples = 0;
    int failures = 0;
    std::uint32_t due = 0;
    std::vector<std::uint8_t> store(kMonitorReplyStore);
    while (!g_stop) {
        bool badCheck = false;
        const std::int16_t got =
            ExchangeRepeatingBadCheck(kMonitorCommand, store.data(), kMonitorReplyStore, badCheck);
        const std::string when = IsoLocalTime(platform::NowLocalTime());
        const std::string_view payload(
            reinterpret_cast<const char*>(store.data()),
            strnlen(reinterpret_cast<const char*>(store.data()), kMonitorReplyStore));
        const MonitorRecord record = DecodeMonitorReply(payload);
        if (got == -1 || badCheck || !record.complete) {
            std::string why = badCheck    ? "the reply failed its check byte twice"
                              : got == -1 ? "no reply"
                                          : "the reply was too short";
            const auto messages = TakeMessages();
            for (const auto& m : messages) why += "; " + m;
            std::fprintf(stderr, "zn84ctl: %s: MON: %s\n", when.c_str(), why.c_str());
            ++failures;
            if (CommPortHasGone()) {
                std::fprintf(stderr, "zn84ctl: monitoring stopped: the port has gone\n");
                return kNoAnswer;
            }
            if (failures >= kFailuresToStop) {
                std::fprintf(stderr,
                             "zn84ctl: monitoring stopped after %d failed samples in a row\n",
                             failures);
                return kNoAnswer;
            }
        } else {
            failures = 0;
            const std::vector<std::string> out_of_bounds =
                watch ? watch->Add(record) : std::vector<std::string>{};
            std::string row;
            if (csv) {
                row = MonitorCsvRow(when, record, fields);
                if (watch) row = WithLimitsCell(row, Joined(out_of_bounds));
            } else {
                std::vector<std::string> cells = {when.substr(11, 12)};
                std::vector<Mark> marks = {Mark::kNone};
                for (std::size_t i : fields) {
                    cells.push_back(MonitorCsvValue(record, i));
                    marks.push_back(watch ? MarkOf(*watch, i, out_of_bounds) : Mark::kNone);
                }
                row = TableRow(cells, fields, marks, colour);
            }
            if (const int s = WriteRow(out, row)) return s == kStopQuietly ? kOk : s;
            ++samples;
        }
        if (options.count != 0 && samples >= options.count) break;
        // A sample that took longer than the interval is not made up for:
        // the next one goes out at the next whole interval.
        const std::uint32_t now = platform::MilliClock() - start;
        due += options.intervalMs;
        if (due < now)
            due += (now - due) / options.intervalMs * options.intervalMs + options.intervalMs;
        if (options.durationS > 0 && due >= options.durationS * 1000.0) break;
        if (!WaitUntil(start, due)) break;
    }
    return kOk;
}

}  // namespace

const std::vector<std::string>& SensorNames() {
    static const std::vector<std::string> names = {"current1",    "current2",   "current3",
                                                   "current4",    "voltage1",   "voltage2",
                                                   "fuel_level1", "fuel_level2"};
    return names;
}

int MonitorCommand(const std::string& port, const MonitorOptions& options) {
    if (options.intervalMs < kMinMonitorIntervalMs) {
        return Fail(kBadInput,
                    "--interval is " + std::to_string(kMinMonitorIntervalMs) + " ms at least");
    }
    std::bitset<kSensorCount> sensors;
    if (options.sensors.empty()) {
        sensors.set();
    } else {
        std::string_view rest = options.sensors;
        while (!rest.empty()) {
            const auto comma = rest.find(',');
            const std::string name(rest.substr(0, comma));
            rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
            const auto& names = SensorNames();
            const auto it = std::find(names.begin(), names.end(), name);
            if (it == names.end())
                return Fail(kBadInput, "--sensors: unknown sensor \"" + name + "\"");
            sensors.set(static_cast<std::size_t>(it - names.begin()));
        }
    }

    std::vector<std::size_t> fields;  // which of the 25, in order
    for (std::size_t i = 0; i < kMonitorFieldCount; ++i) {
        if (!SensorLeftOut(i, sensors)) fields.push_back(i);
    }
    std::optional<plans::LimitWatch> watch;
    if (!options.limits.empty()) {
        const plans::PlanParse plan = plans::LoadTestPlan(options.limits);
        std::vector<std::string> errors = plan.errors;
        plans::MergedLimits merged;
        if (plan.plan) {
            merged = plans::MergedMonitorLimits(*plan.plan, options.limits);
            errors = merged.errors;
            if (errors.empty() && merged.limits.empty())
                errors.push_back(options.limits + ": no monitor step limits a value");
        }
        if (!errors.empty()) {
            for (const std::string& e : errors) std::fprintf(stderr, "zn84ctl: %s\n", e.c_str());
            return kBadInput;
        }
        watch.emplace(merged.limits);
    }
    Output out;
    int openStatus = kOk;
    if (const std::string problem = out.Open(options, openStatus); !problem.empty()) {
        return Fail(openStatus, problem);
    }
    const int status = Monitor(port, options, fields, out, watch ? &*watch : nullptr);
    if (watch && status != kNoPort)
        PrintLimitSummary(*watch, options.csv.empty() ? stdout : stderr);
    if (const std::string closing = out.Close(status == kFileError); !closing.empty()) {
        std::fprintf(stderr, "zn84ctl: %s\n", closing.c_str());
        return kFileError;
    }
    return status;
}

}  // namespace zn84::cli
