// monitor: "MON" at a steady interval, each sample decoded by the core's
// record decoder and printed as a table row or a CSV row.
#include <time.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bitset>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "ctl/commands.h"
#include "ctl/interrupt.h"
#include "ctl/session.h"
#include "link/comm_port.h"
#include "link/exchange.h"
#include "monitor/monitor_poll.h"
#include "monitor/monitor_record.h"
#include "platform/clock.h"

namespace zn84::ctl {
namespace {

constexpr std::size_t kFirstSensor = 13;  // field 14, 0-based
constexpr int kFailuresToStop = 5;

// Names for the four fields the dialog shows in boxes of their own, whose
// captions are labels beside them.
constexpr std::array<std::string_view, 4> kSummaryLabels = {
    "Generated electricity", "Power consumption", "Total operation time", "Total fuel consumption"};
constexpr std::array<std::string_view, 4> kSummaryUnits = {"W", "W", "h:m:s", "ml"};

// Short names for the table's columns, in field order.
constexpr std::array<std::string_view, kMonitorFieldCount> kColumns = {
    "atm_hPa", "fuel_kPa", "supply_V", "3V3_mV",  "5V_mV",   "12V_mV", "head_C",
    "thr_in%", "thr_out%", "trim_us",  "rpm",     "fuel_ml", "run",    "I1_A",
    "I2_A",    "I3_A",     "I4_A",     "V1_V",    "V2_V",    "fuel1%", "fuel2%",
    "gen_W",   "cons_W",   "total",    "total_ml"};

std::atomic<bool> g_stop{false};

// The units in the record table are Latin-1 bytes for the dialog; here they
// are UTF-8 text.
std::string Utf8(std::string_view latin1) {
    std::string out;
    for (unsigned char c : latin1) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string Header(std::size_t i) {
    const MonitorField& field = kMonitorFields[i];
    if (field.label.empty()) {
        const std::size_t k = i - (kMonitorFieldCount - kSummaryLabels.size());
        return std::string(kSummaryLabels[k]) + " [" + std::string(kSummaryUnits[k]) + "]";
    }
    std::string_view unit = field.suffix;
    while (!unit.empty() && unit.front() == ' ') unit.remove_prefix(1);
    return std::string(field.label) + " [" + (unit.empty() ? std::string("h:m:s") : Utf8(unit)) + "]";
}

// The value as the dialog writes it, without its padding; times lose their
// inner blanks so that a spreadsheet reads them as times.
std::string Value(const MonitorRecord& record, std::size_t i) {
    std::string out;
    for (char c : MonitorValueText(record, i)) {
        if (c != ' ') out += c;
    }
    return out;
}

std::string Csv(const std::string& field) {
    if (field.find_first_of(",\"\n") == std::string::npos) return field;
    std::string quoted = "\"";
    for (char c : field) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

struct Output {
    std::FILE* file = stdout;
    bool csv = false;
    std::vector<std::size_t> fields;  // which of the 25, in order

    bool Row(const std::vector<std::string>& cells) {
        std::string line;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (csv) {
                line += (i ? "," : "") + Csv(cells[i]);
            } else {
                const std::size_t width = i == 0 ? 12 : std::max<std::size_t>(kColumns[fields[i - 1]].size(), 7);
                line += (i ? " " : "") + std::string(width > cells[i].size() ? width - cells[i].size() : 0, ' ') +
                        cells[i];
            }
        }
        line += csv ? "\r\n" : "\n";
        // Each row goes to the system at once: a row printed is a row kept,
        // whatever ends the process afterwards.
        return std::fputs(line.c_str(), file) >= 0 && std::fflush(file) == 0;
    }
};

bool WaitUntil(std::uint32_t start, std::uint32_t dueMs) {
    for (;;) {
        if (g_stop) return false;
        const std::uint32_t elapsed = platform::MilliClock() - start;
        if (elapsed >= dueMs) return true;
        platform::SleepMs(std::min<std::uint32_t>(dueMs - elapsed, 20));
    }
}

}  // namespace

const std::vector<std::string>& SensorNames() {
    static const std::vector<std::string> names = {"current1", "current2", "current3",    "current4",
                                                   "voltage1", "voltage2", "fuel_level1", "fuel_level2"};
    return names;
}

int MonitorCommand(const std::string& port, const MonitorOptions& options) {
    if (options.intervalMs < kMinMonitorIntervalMs) {
        return Fail(kBadInput, "--interval is " + std::to_string(kMinMonitorIntervalMs) + " ms at least");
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
            if (it == names.end()) return Fail(kBadInput, "--sensors: unknown sensor \"" + name + "\"");
            sensors.set(static_cast<std::size_t>(it - names.begin()));
        }
    }

    Output out;
    out.csv = !options.csv.empty();
    for (std::size_t i = 0; i < kMonitorFieldCount; ++i) {
        const bool sensor = i >= kFirstSensor && i < kFirstSensor + kSensorCount;
        if (!sensor || sensors.test(i - kFirstSensor)) out.fields.push_back(i);
    }
    if (out.csv && options.csv != "-") {
        out.file = std::fopen(options.csv.c_str(), "w");
        if (!out.file) return Fail(kBadInput, options.csv + ": " + std::strerror(errno));
    }
    struct Closer {
        std::FILE* f;
        ~Closer() {
            if (f != stdout) std::fclose(f);
        }
    } closer{out.file};

    if (!OpenPort(port)) return kNoPort;

    StopOnInterrupt(g_stop);

    std::vector<std::string> cells = {"time"};
    for (std::size_t i : out.fields) cells.push_back(out.csv ? Header(i) : std::string(kColumns[i]));
    if (!out.Row(cells)) return kOk;

    const std::uint32_t start = platform::MilliClock();
    std::uint64_t samples = 0;
    int failures = 0;
    std::uint32_t due = 0;
    std::vector<std::uint8_t> store(kMonitorReplyStore);
    while (!g_stop) {
        bool badCheck = false;
        const std::int16_t got =
            ExchangeRepeatingBadCheck("MON", store.data(), kMonitorReplyStore, badCheck);
        const std::string when = Timestamp();
        const std::string_view payload(reinterpret_cast<const char*>(store.data()),
                                       strnlen(reinterpret_cast<const char*>(store.data()), kMonitorReplyStore));
        const MonitorRecord record = DecodeMonitorReply(payload);
        if (got == -1 || badCheck || !record.complete) {
            std::string why = badCheck ? "the reply failed its check byte twice"
                              : got == -1 ? "no reply"
                                          : "the reply was too short";
            const auto messages = TakeMessages();
            for (const auto& m : messages) why += "; " + m;
            std::fprintf(stderr, "zn84ctl: %s: MON: %s\n", when.c_str(), why.c_str());
            if (CommPortHasGone() || ++failures >= kFailuresToStop) {
                std::fprintf(stderr, "zn84ctl: monitoring stopped after %d failed samples in a row\n", failures);
                return kNoAnswer;
            }
        } else {
            failures = 0;
            cells.assign(1, out.csv ? when : when.substr(11, 12));
            for (std::size_t i : out.fields) cells.push_back(Value(record, i));
            if (!out.Row(cells)) return kOk;  // nobody reads any more
            ++samples;
        }
        if (options.count != 0 && samples >= options.count) break;
        // A sample that took longer than the interval is not made up for:
        // the next one goes out at the next whole interval.
        const std::uint32_t now = platform::MilliClock() - start;
        due += options.intervalMs;
        if (due < now) due += (now - due) / options.intervalMs * options.intervalMs + options.intervalMs;
        if (options.durationS > 0 && due >= options.durationS * 1000.0) break;
        if (!WaitUntil(start, due)) break;
    }
    return kOk;
}

}  // namespace zn84::ctl
