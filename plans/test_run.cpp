/*
 * Writes a finished test run as "# "-prefixed lines placed ahead of a settings snapshot's text,
 * and reads those lines back from a snapshot. Each run has one "# run:" line, then one "# step:"
 * line per step, each followed by its measured, limit and sample lines. Every field on a line is
 * written without blanks, so reading back only splits at blanks. Reading skips any line it cannot
 * parse rather than failing the whole run. RecordTestRun stores such a text through a
 * HistoryStore, and LastTestRun searches stored snapshots for one.
 */
#include "plans/test_run.h"

#include <charconv>
#include <cmath>
#include <span>

#include "platform/folders.h"
#include "settings/catalogue.h"

namespace zn84::plans {
namespace {

// What starts each kind of line. A run's lines follow its "# run:" line;
// measured values, limits and samples belong to the step line before them.
constexpr std::string_view kRunLine = "# run:";
constexpr std::string_view kStepLine = "# step:";
constexpr std::string_view kMeasuredLine = "# measured:";
constexpr std::string_view kLimitLine = "# limit:";
constexpr std::string_view kSampleLine = "# sample:";

// "-" is written for an empty text, an unset min or max, and a limit with no must-change.
constexpr std::string_view kNone = "-";
constexpr std::string_view kMustChange = "must-change";
constexpr std::string_view kComplete = "complete";
constexpr std::string_view kPartial = "partial";

// "NOT RUN" contains a blank, so it is written through Field as "NOT\x20RUN", while PASS and FAIL
// stay as they are.
constexpr struct {
    StepResult result;
    std::string_view name;
} kResults[] = {
    {StepResult::kPass, "PASS"},
    {StepResult::kFail, "FAIL"},
    {StepResult::kNotRun, "NOT RUN"},
};

// One field of a line: its bytes kept readable and on the line, with no
// blank in it so that fields split at blanks; "-" for an empty text.
std::string Field(std::string_view text) {
    if (text.empty()) return std::string(kNone);
    std::string out;
    for (char c : history::ShownText(text)) {
        if (c == ' ')
            out += "\\x20";
        else
            out += c;
    }
    if (out == kNone) return "\\x2d";
    return out;
}

// Reverses Field: "-" becomes empty, and any other field goes through UnshownText.
std::string FieldText(std::string_view field) {
    return field == kNone ? std::string() : history::UnshownText(field);
}

// Numbers as the C locale writes them, whatever locale a front end set.
// Room for any finite double in fixed form (up to 309 digits before the
// point); ParseNumber lets no other value in.
std::string Number(double value) {
    char text[400];
    const auto [end, ec] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 3);
    return ec == std::errc() ? std::string(text, end) : std::string("0.000");
}

// The whole field must be one finite number. "12.5x", "inf" and "nan" are refused.
std::optional<double> ParseNumber(std::string_view text) {
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Gives the shortest form that reads back to the same double, so 11 gives "11" and 0.1 gives
// "0.1". A limit read back therefore equals the one written.
std::string OptionalNumber(const std::optional<double>& value) {
    if (!value) return std::string(kNone);
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, *value).ptr);
}

// Compares against the escaped form, because that is how the name stands in the file.
std::optional<StepResult> ResultFromName(std::string_view name) {
    for (const auto& [result, text] : kResults) {
        if (Field(text) == name) return result;
    }
    return std::nullopt;
}

// Splits at single blanks and drops the empty pieces that leading or doubled blanks leave. For
// example " a  b" gives ["a", "b"].
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    while (!line.empty()) {
        const auto blank = line.find(' ');
        if (blank != 0) fields.push_back(line.substr(0, blank));
        if (blank == std::string_view::npos) break;
        line.remove_prefix(blank + 1);
    }
    return fields;
}

std::string Line(std::string_view start, std::initializer_list<std::string> fields) {
    std::string line(start);
    for (const std::string& f : fields) line.append(" ").append(f);
    return line + "\n";
}

// The six fields are plan, profile, port, start time, seconds and overall result. The result is
// written as a bare PASS or FAIL, so it is compared unescaped.
bool ParseRun(std::span<const std::string_view> f, TestRun& run) {
    if (f.size() != 6) return false;
    const auto started = history::ParseLocalTimeText(FieldText(f[3]));
    const auto seconds = ParseNumber(f[4]);
    if (!started || !seconds || (f[5] != "PASS" && f[5] != "FAIL")) return false;
    run.plan = FieldText(f[0]);
    run.profile = FieldText(f[1]);
    run.port = FieldText(f[2]);
    run.started = *started;
    run.seconds = *seconds;
    run.passed = f[5] == "PASS";
    return true;
}

// The six fields are name, plan line, result, seconds, title and detail. The plan line must be a
// whole integer with nothing after it.
std::optional<StepOutcome> ParseStep(std::span<const std::string_view> f) {
    if (f.size() != 6) return std::nullopt;
    StepOutcome step;
    int line = 0;
    const auto [end, ec] = std::from_chars(f[1].data(), f[1].data() + f[1].size(), line);
    const auto result = ResultFromName(f[2]);
    const auto seconds = ParseNumber(f[3]);
    if (ec != std::errc() || end != f[1].data() + f[1].size() || !result || !seconds)
        return std::nullopt;
    step.name = FieldText(f[0]);
    step.line = line;
    step.result = *result;
    step.seconds = *seconds;
    step.title = FieldText(f[4]);
    step.detail = FieldText(f[5]);
    return step;
}

// The four fields are the live value key, min, max, and "must-change" or "-". An unknown key or a
// bad number drops the whole line.
bool ParseLimit(std::span<const std::string_view> f, StepOutcome& step) {
    if (f.size() != 4) return false;
    const int field = MonitorFieldByKey(FieldText(f[0]));
    if (field < 0) return false;
    LiveLimit limit;
    limit.field = static_cast<std::size_t>(field);
    if (f[1] != kNone) {
        limit.limit.min = ParseNumber(f[1]);
        if (!limit.limit.min) return false;
    }
    if (f[2] != kNone) {
        limit.limit.max = ParseNumber(f[2]);
        if (!limit.limit.max) return false;
    }
    if (f[3] != kMustChange && f[3] != kNone) return false;
    limit.limit.mustChange = f[3] == kMustChange;
    step.limits.push_back(limit);
    return true;
}

// A sample line holds its seconds, one unsigned integer per monitor field, and "complete" or
// "partial".
bool ParseSample(std::span<const std::string_view> f, StepOutcome& step) {
    if (f.size() != kMonitorFieldCount + 2) return false;
    MonitorSample sample;
    const auto seconds = ParseNumber(f[0]);
    if (!seconds) return false;
    sample.seconds = *seconds;
    for (std::size_t i = 0; i < kMonitorFieldCount; ++i) {
        const std::string_view v = f[i + 1];
        const auto [end, ec] =
            std::from_chars(v.data(), v.data() + v.size(), sample.record.values[i]);
        if (ec != std::errc() || end != v.data() + v.size()) return false;
    }
    const std::string_view completeness = f[kMonitorFieldCount + 1];
    if (completeness != kComplete && completeness != kPartial) return false;
    sample.record.complete = completeness == kComplete;
    step.samples.push_back(sample);
    return true;
}

}  // namespace

std::string_view StepResultName(StepResult result) {
    for (const auto& [r, name] : kResults) {
        if (r == result) return name;
    }
    return "NOT RUN";
}

const StepOutcome* TestRun::FirstFailure() const {
    for (const StepOutcome& step : steps) {
        if (step.result == StepResult::kFail) return &step;
    }
    return nullptr;
}

// Each step's lines come in a fixed order: its step line, then its measured values, then its
// limits, then its samples.
std::string TestRunComments(const TestRun& run) {
    std::string text = Line(kRunLine, {Field(run.plan), Field(run.profile), Field(run.port),
                                       Field(history::LocalTimeText(run.started)),
                                       Number(run.seconds), run.passed ? "PASS" : "FAIL"});
    for (const StepOutcome& step : run.steps) {
        text += Line(kStepLine, {Field(step.name), std::to_string(step.line),
                                 Field(StepResultName(step.result)), Number(step.seconds),
                                 Field(step.title), Field(step.detail)});
        for (const Measured& m : step.measured)
            text += Line(kMeasuredLine, {Field(m.key), Field(m.text)});
        for (const LiveLimit& l : step.limits) {
            text += Line(kLimitLine, {Field(kMonitorFields[l.field].key),
                                      OptionalNumber(l.limit.min), OptionalNumber(l.limit.max),
                                      std::string(l.limit.mustChange ? kMustChange : kNone)});
        }
        for (const MonitorSample& s : step.samples) {
            std::string line(kSampleLine);
            line.append(" ").append(Number(s.seconds));
            for (std::uint32_t v : s.record.values) line.append(" ").append(std::to_string(v));
            line.append(" ").append(s.record.complete ? kComplete : kPartial).append("\n");
            text += line;
        }
    }
    return text;
}

// Only lines starting with '#' carry run data. A parse failure on any line drops that line and
// nothing more. A run line that does not parse leaves no run, and the lines after it are skipped
// until a later run line parses.
std::optional<TestRun> ParseTestRunComments(std::string_view text) {
    std::optional<TestRun> run;
    StepOutcome* step = nullptr;
    while (!text.empty()) {
        const auto nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        // Handles a file with CRLF line ends.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The run's lines stand together between the header and the
        // settings: its first setting ends them.
        if (!line.starts_with('#')) {
            // Blank lines are always skipped. Other text before the run line is skipped too.
            if (run && !line.empty()) break;
            continue;
        }
        auto tail = [&line](std::string_view start) {
            return line.starts_with(start) ? Fields(line.substr(start.size()))
                                           : std::vector<std::string_view>{};
        };
        if (line.starts_with(kRunLine)) {
            // A second run line ends the reading, so only the first run is returned.
            if (run) break;  // one run to a snapshot
            TestRun parsed;
            if (ParseRun(tail(kRunLine), parsed)) run = std::move(parsed);
            step = nullptr;
        } else if (!run) {
            continue;
        } else if (line.starts_with(kStepLine)) {
            step = nullptr;
            if (auto parsed = ParseStep(tail(kStepLine))) {
                run->steps.push_back(std::move(*parsed));
                // The pointer is taken again after every push_back, because push_back can move the
                // steps it already holds.
                step = &run->steps.back();
            }
        } else if (step && line.starts_with(kMeasuredLine)) {
            const auto f = tail(kMeasuredLine);
            if (f.size() == 2) step->measured.push_back({FieldText(f[0]), FieldText(f[1])});
        } else if (step && line.starts_with(kLimitLine)) {
            ParseLimit(tail(kLimitLine), *step);
        } else if (step && line.starts_with(kSampleLine)) {
            ParseSample(tail(kSampleLine), *step);
        }
    }
    return run;
}

// The event is always set to kTest, whatever `info` held. A blank line separates the run's lines
// from the settings text.
history::Recorded RecordTestRun(const history::HistoryStore& store, history::SnapshotInfo info,
                                const TestRun& run, std::string_view settingsText) {
    info.event = history::Event::kTest;
    std::string text = TestRunComments(run);
    text += "\n";
    text.append(settingsText);
    return store.Record(info, text);
}

// Returns the first match in the order given. It skips snapshots with an error, those that are not
// tests, files that cannot be read, snapshots with no run that parses, and runs that `wanted`
// refuses. An empty `wanted` accepts any run.
std::optional<RecordedRun> LastTestRun(const std::vector<history::Snapshot>& snapshots,
                                       const std::function<bool(const TestRun&)>& wanted) {
    for (const history::Snapshot& snapshot : snapshots) {
        if (!snapshot.error.empty() || snapshot.info.event != history::Event::kTest) continue;
        std::string text;
        if (!platform::ReadFileText(snapshot.path, text).empty()) continue;
        auto run = ParseTestRunComments(text);
        if (run && (!wanted || wanted(*run))) return RecordedRun{snapshot, std::move(*run)};
    }
    return std::nullopt;
}

// Collects, across all steps in order, the measured values whose key is a kTotals key. A key
// measured by two steps appears twice.
std::vector<Measured> MeasuredTotals(const TestRun& run) {
    std::vector<Measured> totals;
    for (const StepOutcome& step : run.steps) {
        for (const Measured& m : step.measured) {
            for (const TotalRecord& t : kTotals)
                if (m.key == t.key) totals.push_back(m);
        }
    }
    return totals;
}

std::optional<RecordedRun> LastTestRun(const history::HistoryStore& store,
                                       std::string_view serial) {
    std::vector<history::Snapshot> snapshots;
    // A failure to list the serial's snapshots gives the same empty result as having no test run
    // at all.
    if (!store.Snapshots(serial, snapshots).empty()) return std::nullopt;
    return LastTestRun(snapshots);
}

}  // namespace zn84::plans
