/*
 * Writes a unit's service record and a batch's summary page as HTML. ServiceRecordPage takes the
 * first readable snapshot of the history as current and the next readable one as the snapshot
 * before. It then adds a header, the unit, its settings, the last run with a chart section for
 * each monitor step, and the history to one HtmlPage, in that order. RecordChecksum chooses the
 * snapshot the same way, so its number matches the checksum the page prints. BatchSummaryPage
 * counts the passes in a list of rows and links each row to its record file.
 */
#include "pages/service_record.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "pages/html_page.h"
#include "pages/html_text.h"
#include "pages/log_charts.h"
#include "pages/svg_chart.h"
#include "plans/live_limits.h"
#include "plot/core/chart_scale.h"
#include "plot/core/decimate.h"
#include "plot/core/time_axis.h"
#include "settings/catalogue.h"
#include "settings/settings_checksum.h"

namespace zn84::pages {

namespace {

// Styles of the record's own parts; the frame's sheet has the rest.
constexpr std::string_view kRecordStyle =
    "table.record{border-collapse:collapse;width:100%;font-size:.9em;margin:.3em 0}\n"
    "table.record th,table.record td{border:1px solid #bbb;padding:.15em .4em;text-align:left;"
    "vertical-align:top}\n"
    "table.record th{background:#eee}\n"
    "table.unit{width:auto;min-width:50%}\n"
    "tr.marked td{background:#fff3c4}\n"
    ".pass{color:#176e22;font-weight:bold}.fail{color:#b00020;font-weight:bold}\n"
    ".result{font-size:1.3em}\n"
    "td.value{font-family:monospace;word-break:break-all}\n"
    "p.checksum{font-family:monospace;font-size:1.1em}\n";

// This green fills the band that shows the allowed range of a limited value.
constexpr const char* kBandColour = "#2ca02c";

// Returns the first snapshot at index `from` or later whose error is empty, or null if none is.
// ServiceRecordPage calls it from 0 for the current snapshot, then again from one past that for
// the snapshot before.
const history::Snapshot* NewestReadable(std::span<const history::Snapshot> history,
                                        std::size_t from = 0) {
    for (std::size_t i = from; i < history.size(); ++i) {
        if (history[i].error.empty()) return &history[i];
    }
    return nullptr;
}

// Any result other than pass or fail gets an empty class, so Cell writes a plain td.
std::string ResultClass(plans::StepResult result) {
    return result == plans::StepResult::kPass   ? "pass"
           : result == plans::StepResult::kFail ? "fail"
                                                : "";
}

// The class is written without escaping. It only ever gets fixed names from this file: "value",
// "pass" or "fail".
std::string Cell(std::string_view text, std::string_view cls = {}) {
    if (cls.empty()) return "<td>" + HtmlText(text) + "</td>";
    return "<td class=\"" + std::string(cls) + "\">" + HtmlText(text) + "</td>";
}

// The event's name, with " (stage)" appended when a stage was recorded.
std::string EventText(const history::SnapshotInfo& info) {
    std::string text(history::EventName(info.event));
    if (!info.stage.empty()) text += " (" + info.stage + ")";
    return text;
}

// A key the snapshot did not keep shows "(not kept)" rather than an empty cell, so a missing value
// can be told from an empty one.
std::string ValueText(const SettingValues& values, std::string_view key) {
    const auto it = values.find(key);
    return it == values.end() ? std::string("(not kept)") : SettingValueText(it->second);
}

// The checks run in order. An unreadable snapshot wins over the first-snapshot flag, and that flag
// wins over the changed list. The changed keys are joined as "a, b".
std::string ChangedText(const history::Snapshot& s) {
    if (!s.error.empty()) return "unreadable: " + s.error;
    if (s.first) return "first snapshot";
    if (s.changed.empty()) return "nothing";
    std::string text;
    for (const SettingKey* key : s.changed)
        text += (text.empty() ? "" : ", ") + std::string(key->key);
    return text;
}

// The totals as the unit gave them now, else from the run's totals step.
std::vector<plans::Measured> Totals(const ServiceRecord& record, std::string& source) {
    // Values read from the unit win. Only when there are none are the totals taken from the last
    // run, in kTotals' order, leaving out any the run did not measure. The source stays empty when
    // neither gives a total, and AddUnit then says so.
    if (!record.totals.empty()) {
        source = record.totalsSource;
        return record.totals;
    }
    std::vector<plans::Measured> found;
    if (!record.run) return found;
    const std::vector<plans::Measured> measured = plans::MeasuredTotals(*record.run);
    for (const TotalRecord& total : kTotals) {
        const auto it = std::find_if(measured.begin(), measured.end(),
                                     [&](const plans::Measured& m) { return m.key == total.key; });
        if (it != measured.end()) found.push_back(*it);
    }
    if (!found.empty())
        source =
            "as the test run of " + history::LocalTimeText(record.run->started) + " found them";
    return found;
}

void AddUnit(HtmlPage& page, const ServiceRecord& record, const history::Snapshot* current) {
    page.BeginSection("Unit");
    page.Add("<table class=\"record unit\">\n");
    // With a null current, the model, firmware and serial rows stay empty and the interface row is
    // left out.
    const history::SnapshotInfo* info = current ? &current->info : nullptr;
    auto row = [&](std::string_view name, std::string_view value) {
        page.Add("<tr><th>" + HtmlText(name) + "</th>" + Cell(value) + "</tr>\n");
    };
    row("Model", info ? info->model : "");
    row("Firmware", info ? info->firmware : "");
    row("Serial number", info ? info->serial : "");
    if (current) {
        const auto it = current->values.find("comm_interface");
        // Only the first item of the interface setting is shown. A missing key or an empty item
        // list both read "(not kept)".
        row(kInterfaceLabel, it == current->values.end() || it->second.items.empty()
                                 ? std::string("(not kept)")
                                 : InterfaceShownText(it->second.items[0]));
    }
    std::string source;
    const std::vector<plans::Measured> totals = Totals(record, source);
    // Every entry of kTotals gets a row, so the table has the same shape whether or not anything
    // was measured.
    for (const TotalRecord& total : kTotals) {
        const auto it = std::find_if(totals.begin(), totals.end(),
                                     [&](const plans::Measured& m) { return m.key == total.key; });
        row(total.key, it != totals.end() ? it->text : std::string("not recorded"));
    }
    page.Add("</table>\n");
    page.Add("<p class=\"meta\">Totals: " +
             HtmlText(source.empty() ? "no READ of this record and no totals step in its test run "
                                       "measured them"
                                     : source) +
             ".</p>\n");
    page.EndSection();
}

void AddSettings(HtmlPage& page, const ServiceRecord& record, const history::Snapshot& current,
                 const history::Snapshot* previous) {
    page.BeginSection("Settings");
    page.Add("<p class=\"meta\">As the unit held them at " +
             HtmlText(history::LocalTimeText(current.info.time)) + " (" +
             HtmlText(EventText(current.info)) + ", " + HtmlText(current.name) + ").</p>\n");
    // The name shown is the last run's profile name, but the values are compared only when
    // record.profile is set.
    const std::string profileName = record.run ? record.run->profile : std::string();
    if (record.profile) {
        page.Add("<p class=\"meta\">Compared with the profile of the last test run: " +
                 HtmlText(profileName) + ".</p>\n");
    } else if (!record.profileProblem.empty()) {
        page.Add("<p class=\"meta\">Not compared with a profile: " +
                 HtmlText(record.profileProblem) + ".</p>\n");
    }
    if (previous) {
        page.Add("<p class=\"meta\">Compared with the snapshot before: " +
                 HtmlText(history::LocalTimeText(previous->info.time)) + " (" +
                 HtmlText(EventText(previous->info)) + ").</p>\n");
    }
    page.Add(
        "<table class=\"record\">\n<tr><th>Setting</th><th>Key</th><th>Value</th>"
        "<th>Profile</th><th>Snapshot before</th></tr>\n");
    std::size_t offProfile = 0, changed = 0;
    for (const SettingKey& key : SettingKeys()) {
        const std::string value = ValueText(current.values, key.key);
        std::string vsProfile;
        if (record.profile) {
            const auto p = record.profile->find(key.key);
            const auto v = current.values.find(key.key);
            // A key absent from the profile leaves its cell empty and is not counted. A key the
            // profile has but the snapshot lacks counts as differing.
            if (p != record.profile->end()) {
                const bool same =
                    v != current.values.end() && SameSettingValue(p->second, v->second);
                vsProfile = same ? "as profile" : "differs: profile " + SettingValueText(p->second);
                offProfile += same ? 0 : 1;
            }
        }
        std::string vsPrevious;
        // The changed list holds pointers into SettingKeys(), so the search compares addresses
        // with &key. A change is shown and counted only when there is a snapshot before.
        if (previous && std::find(current.changed.begin(), current.changed.end(), &key) !=
                            current.changed.end()) {
            vsPrevious = "changed, was " + ValueText(previous->values, key.key);
            ++changed;
        }
        // A row is tinted when it differs from the profile or changed since the snapshot before.
        const bool marked = vsProfile.starts_with("differs") || !vsPrevious.empty();
        page.Add(std::string(marked ? "<tr class=\"marked\">" : "<tr>") + Cell(key.comment) +
                 Cell(key.key) + Cell(value, "value") + Cell(vsProfile) + Cell(vsPrevious) +
                 "</tr>\n");
    }
    page.Add("</table>\n<p class=\"meta\">");
    // This gives, for example, "1 setting differs from the profile; 3 changed since the snapshot
    // before."
    if (record.profile)
        page.Add(std::to_string(offProfile) +
                 (offProfile == 1 ? " setting differs" : " settings differ") +
                 " from the profile; ");
    page.Add(previous ? std::to_string(changed) + " changed since the snapshot before."
                      : std::string("no snapshot before this one."));
    // This is the same checksum the page header and RecordChecksum give for this snapshot.
    page.Add("</p>\n<p class=\"checksum\">Settings checksum: " +
             ChecksumText(SettingsChecksum(current.values)) + "</p>\n");
    page.Add(
        "<p class=\"meta\">zn84ctl diff --port PORT --checksum with this number tells whether "
        "the unit still holds these settings.</p>\n");
    page.EndSection();
}

// A limit as the plan would give it: no trailing zeros ("250", "11.5").
std::string LimitText(double value) {
    // 11.500 becomes "11.5" and 250.000 becomes "250". Text without a '.' is left as it is.
    std::string text = NumberText(value, 3);
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.ends_with('.')) text.pop_back();
    }
    return text;
}

std::string MeasuredText(const std::vector<plans::Measured>& measured) {
    std::string text;
    // Measured values read "key text; key text".
    for (const plans::Measured& m : measured)
        text += (text.empty() ? "" : "; ") + m.key + " " + m.text;
    return text;
}

// The charts of one monitor step: each limited value on a chart of its own
// with its limits as the band it must stay in; a step without limits draws
// every value but the lifetime totals, one chart per group.
std::vector<GroupChart> StepCharts(const plans::StepOutcome& step) {
    std::vector<GroupChart> charts;
    if (step.samples.empty()) return charts;
    struct ChartContent {
        std::string title;
        std::vector<std::size_t> fields;
        const plans::ValueLimit* limit = nullptr;
    };
    std::vector<ChartContent> contents;
    // A limit whose field is outside the table is skipped. Each limit gets its own chart, even
    // when two limits name the same field.
    for (const plans::LiveLimit& l : step.limits) {
        if (l.field >= kMonitorFieldCount) continue;
        contents.push_back({std::string(kMonitorFields[l.field].name), {l.field}, &l.limit});
    }
    if (contents.empty()) {
        // The map `at` holds each group's chart index. Fields therefore join their group's chart,
        // and charts follow the order in which the field table first reaches each group. The
        // lifetime totals are never drawn here.
        std::map<MonitorGroup, std::size_t> at;
        for (std::size_t f = 0; f < kMonitorFieldCount; ++f) {
            const MonitorGroup g = kMonitorFields[f].group;
            if (g == MonitorGroup::kLifetimeTime || g == MonitorGroup::kLifetimeFuel) continue;
            if (!at.count(g)) {
                at[g] = contents.size();
                contents.push_back({std::string(MonitorGroupName(g)), {}, nullptr});
            }
            contents[at[g]].fields.push_back(f);
        }
    }

    // The samples by time. A time no step can have (not a number, before
    // the step, beyond decades) comes only from a damaged file: that
    // sample is left out rather than stretching the axis.
    constexpr double kLongest = 1e9;
    // The order list holds sample indices. The stable sort keeps samples with equal times in the
    // order they were stored.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < step.samples.size(); ++i) {
        const double t = step.samples[i].seconds;
        if (std::isfinite(t) && t >= 0 && t <= kLongest) order.push_back(i);
    }
    if (order.empty()) return charts;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return step.samples[a].seconds < step.samples[b].seconds;
    });
    std::vector<double> seconds;
    seconds.reserve(order.size());
    for (const std::size_t i : order) seconds.push_back(step.samples[i].seconds);
    // The axis is at least one second long, as in the log charts.
    const double end = std::max(seconds.back(), 1.0);

    SvgChart frame;
    frame.height = 240;
    frame.x0 = 0;
    frame.x1 = end;
    const int columns = PlotColumns(frame);
    // No time origin is given and no wall clock, unlike the log charts, so the labels count from
    // the step's start, as the section's line says.
    for (const plot::TimeTick& tick : plot::TimeTicks(0, end, 0, false, std::max(2, columns / 110)))
        frame.xTicks.push_back({tick.seconds, tick.label});

    // This buffer is reused for each field, and every entry of it is overwritten before each use.
    std::vector<double> values(order.size());
    for (const ChartContent& content : contents) {
        GroupChart chart;
        chart.group = content.title;
        chart.svg = frame;
        chart.svg.label = content.title;
        double low = INFINITY, high = -INFINITY;
        bool whole = true;
        for (const std::size_t f : content.fields) {
            const MonitorField& field = kMonitorFields[f];
            for (std::size_t i = 0; i < order.size(); ++i)
                values[i] = plans::MonitorNumber(step.samples[order[i]].record, f);
            // A field sent in tenths makes the axis non-whole.
            whole = whole && MonitorStepsPerUnit(field) == 1.0;
            SvgLine line;
            // Decimate gets no scale, gap list or block summaries here, unlike the log charts.
            line.points = plot::Decimate(seconds, values, 0.0, end, columns);
            for (const plot::Point& p : line.points) {
                if (!plot::IsBreak(p)) {
                    low = std::min(low, p.y);
                    high = std::max(high, p.y);
                }
            }
            line.colour = LineColour(f);
            line.width = 2.0;
            chart.titles.push_back(
                std::string(field.name) +
                (field.unit.empty() ? "" : " (" + std::string(field.unit) + ")"));
            chart.svg.lines.push_back(std::move(line));
        }
        // Limits come from a file too: only numbers are drawn.
        const auto finite = [](const std::optional<double>& v) {
            // A limit read as NaN or infinity is treated as absent: it is neither drawn nor named.
            return v && std::isfinite(*v) ? v : std::nullopt;
        };
        const std::optional<double> min = content.limit ? finite(content.limit->min) : std::nullopt;
        const std::optional<double> max = content.limit ? finite(content.limit->max) : std::nullopt;
        for (const auto& v : {min, max}) {
            // The limits widen the range so the band lies inside the axis: values from 20 to 30
            // with a max of 40 give a range from 20 to 40.
            if (v) low = std::min(low, *v), high = std::max(high, *v);
        }
        // With no drawn point and no limit, low is still +inf and high -inf, so the axis falls
        // back to 0..1.
        if (!(low <= high)) low = 0, high = 1;
        const plot::ValueAxis axis = plot::RoundValueAxis(low, high, 5, whole);
        SetValueAxis(chart.svg, axis);
        // A one-sided limit fills the band out to the axis end on its open side. Only a max of 40
        // on a 0..50 axis gives a band from 0 to 40.
        if (min || max) {
            chart.svg.bands.push_back(
                {min.value_or(axis.low), max.value_or(axis.high), kBandColour});
            std::string words = "limits:";
            if (min) words += " min " + LimitText(*min);
            if (max) words += " max " + LimitText(*max);
            // A limit chart holds exactly one field, so the last title is that field's title.
            chart.titles.back() += ", " + words + " (band)";
        }
        // Must-change is only noted in the title. Nothing is drawn for it.
        if (content.limit && content.limit->mustChange) chart.titles.back() += ", must change";
        charts.push_back(std::move(chart));
    }
    return charts;
}

void AddRun(HtmlPage& page, const ServiceRecord& record) {
    page.BeginSection("Last test run");
    // Without a run, the section holds one paragraph and no step charts follow.
    if (!record.run) {
        page.Add(
            "<p>This unit has never been tested: its history holds no test run "
            "(zn84ctl test PLAN --port PORT runs one).</p>\n");
        page.EndSection();
        return;
    }
    const plans::TestRun& run = *record.run;
    const std::string overall = run.passed ? "PASS" : "FAIL";
    page.Add("<p class=\"result " + std::string(run.passed ? "pass" : "fail") +
             "\">Result: " + overall + "</p>\n");
    page.Add("<p class=\"meta\">Plan " + HtmlText(run.plan) +
             (run.profile.empty() ? std::string() : ", profile " + HtmlText(run.profile)) +
             (run.port.empty() ? std::string() : ", on " + HtmlText(run.port)) + ", started " +
             HtmlText(history::LocalTimeText(run.started)) + ", " + NumberText(run.seconds, 1) +
             " s.</p>\n");
    page.Add(
        "<table class=\"record\">\n<tr><th>Step</th><th>Line</th><th>Result</th><th>Time "
        "(s)</th><th>Detail</th><th>Measured</th></tr>\n");
    for (const plans::StepOutcome& step : run.steps) {
        page.Add("<tr>" + Cell(step.title.empty() ? step.name : step.title) +
                 Cell(step.line > 0 ? std::to_string(step.line) : std::string()) +
                 Cell(plans::StepResultName(step.result), ResultClass(step.result)) +
                 Cell(NumberText(step.seconds, 1)) + Cell(step.detail) +
                 Cell(MeasuredText(step.measured)) + "</tr>\n");
    }
    page.Add("</table>\n");
    if (const plans::StepOutcome* failed = run.FirstFailure()) {
        page.Add("<p class=\"meta\">First failing step: " +
                 HtmlText(failed->title.empty() ? failed->name : failed->title) + ".</p>\n");
    }
    page.EndSection();
    // Chart sections follow the run table, one for each step that has samples with usable times.
    // Other steps get none.
    for (const plans::StepOutcome& step : run.steps) {
        const std::vector<GroupChart> charts = StepCharts(step);
        if (charts.empty()) continue;
        page.BeginSection(
            "Monitor step" +
            (step.line > 0 ? " (plan line " + std::to_string(step.line) + ")" : std::string()) +
            ": " + step.title + " -- " + std::string(plans::StepResultName(step.result)));
        page.Add("<p class=\"meta\">" + std::to_string(step.samples.size()) +
                 " samples; time since the step began.</p>\n");
        for (const GroupChart& chart : charts) {
            page.Add("<h3>" + HtmlText(chart.group) + "</h3>\n");
            page.Add(GroupChartMarkup(chart));
        }
        page.EndSection();
    }
}

void AddHistory(HtmlPage& page, std::span<const history::Snapshot> history) {
    page.BeginSection("History");
    page.Add(
        "<table class=\"record\">\n<tr><th>Date</th><th>Event</th><th>By</th><th>What "
        "changed</th><th>Note</th></tr>\n");
    for (const history::Snapshot& s : history) {
        const history::SnapshotInfo& i = s.info;
        // The By cell reads "program, user@host". A host without a user gives "program@host".
        std::string by = i.program;
        if (!i.user.empty()) by += ", " + i.user;
        if (!i.host.empty()) by += "@" + i.host;
        // An unreadable snapshot shows its name in place of a date and leaves the event empty.
        page.Add("<tr>" + Cell(s.error.empty() ? history::LocalTimeText(i.time) : s.name) +
                 Cell(s.error.empty() ? EventText(i) : std::string()) + Cell(by) +
                 Cell(ChangedText(s)) + Cell(i.note) + "</tr>\n");
    }
    page.Add("</table>\n");
    page.EndSection();
}

// A file name as a link's relative address: bytes a URL gives a meaning
// to are percent-encoded, so "#" or "?" in a name stays part of it.
std::string RelativeUrl(std::string_view path) {
    // Each byte outside the plain set becomes %XX: "a b#1.html" gives "a%20b%231.html". A
    // multibyte UTF-8 name is encoded byte by byte.
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : path) {
        const auto b = static_cast<unsigned char>(c);
        const bool plain = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') ||
                           (b >= '0' && b <= '9') || c == '-' || c == '_' || c == '.' || c == '/' ||
                           c == '~';
        if (plain) {
            out += c;
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        }
    }
    return out;
}

}  // namespace

// No readable snapshot in the history means no checksum.
std::optional<std::uint64_t> RecordChecksum(const ServiceRecord& record) {
    const history::Snapshot* current = NewestReadable(record.history);
    if (!current) return std::nullopt;
    return SettingsChecksum(current->values);
}

std::string ServiceRecordPage(const ServiceRecord& record) {
    const history::Snapshot* current = NewestReadable(record.history);
    const history::Snapshot* previous = nullptr;
    // The pointer difference is current's index, so the search for the snapshot before starts just
    // past it.
    if (current) previous = NewestReadable(record.history, (current - record.history.data()) + 1);
    std::string serial = current ? current->info.serial : std::string();
    // The serial number joins the title only when the current snapshot has one.
    HtmlPage page("Service record" + (serial.empty() ? std::string() : " of unit " + serial));
    page.AddStyle(kRecordStyle);
    page.Add("<p class=\"meta\">Written " + HtmlText(history::LocalTimeText(record.written)) +
             " by " + HtmlText(record.maker) + ".</p>\n");
    // Without a readable snapshot, the page holds only the header lines and the history, so
    // unreadable entries are still listed.
    if (!current) {
        page.Add(
            "<p>No snapshot of this unit could be read, so there are no settings to show.</p>\n");
        AddHistory(page, record.history);
        return page.Text();
    }
    page.Add("<p class=\"checksum\">Settings checksum: " +
             ChecksumText(SettingsChecksum(current->values)) + "</p>\n");
    if (record.run)
        page.Add("<p class=\"result " + std::string(record.run->passed ? "pass" : "fail") +
                 "\">Last test run: " + (record.run->passed ? "PASS" : "FAIL") + "</p>\n");
    AddUnit(page, record, current);
    AddSettings(page, record, *current, previous);
    AddRun(page, record);
    AddHistory(page, record.history);
    return page.Text();
}

std::string BatchSummaryPage(std::string_view title, std::span<const BatchRow> rows,
                             const history::SnapshotTime& written, std::string_view maker) {
    HtmlPage page(title);
    page.AddStyle(kRecordStyle);
    page.Add("<p class=\"meta\">Written " + HtmlText(history::LocalTimeText(written)) + " by " +
             HtmlText(maker) + ".</p>\n");
    std::size_t passed = 0;
    // Only the exact text "PASS" counts. Any other result, including an empty one, is a failure
    // and uses the fail class. An empty batch reads "0 of 0" in the pass class.
    for (const BatchRow& row : rows) passed += row.result == "PASS" ? 1 : 0;
    page.Add("<p class=\"result " + std::string(passed == rows.size() ? "pass" : "fail") + "\">" +
             std::to_string(passed) + " of " + std::to_string(rows.size()) + " units passed</p>\n");
    page.Add(
        "<table class=\"record\">\n<tr><th>Port</th><th>Serial number</th><th>Result</th>"
        "<th>First failing step</th><th>Service record</th></tr>\n");
    for (const BatchRow& row : rows) {
        const std::string cls = row.result == "PASS" ? "pass" : "fail";
        std::string link = "<td></td>";
        if (!row.recordFile.empty())
            link = "<td><a href=\"" + HtmlText(RelativeUrl(row.recordFile)) + "\">" +
                   HtmlText(row.recordFile) + "</a></td>";
        page.Add("<tr>" + Cell(row.port) + Cell(row.serial) + Cell(row.result, cls) +
                 Cell(row.firstFailure) + link + "</tr>\n");
    }
    page.Add("</table>\n");
    return page.Text();
}

}  // namespace zn84::pages
