// The service record: what the unit and its files gave stays text; the
// marks against the profile and the snapshot before are on the right rows;
// a monitor step's limits are drawn; a unit never tested says so.
#include "pages/service_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "settings/settings_checksum.h"

namespace zn84::pages {
namespace {

// Gives every setting key a value unlike any other key's. Key number k, in SettingKeys() order,
// gets "100+k+i" for each field i of its table, or one such item if it has no table. For example,
// the fifth key (k = 4) with three fields gets 104, 105 and 106.
SettingValues AllValues() {
    SettingValues values;
    std::size_t k = 0;
    for (const SettingKey& key : SettingKeys()) {
        SettingValue v;
        const std::size_t n = key.table ? key.table->fieldIds.size() : 1;
        for (std::size_t i = 0; i < n; ++i) v.items.push_back(std::to_string(100 + k + i));
        // A channel key keeps just one item, 1+k, in place of the numbers above.
        if (key.channel) v.items = {std::to_string(1 + k)};
        values[std::string(key.key)] = v;
        ++k;
    }
    // UnitNeverTestedSaysSo looks for this value shown as "S.BUS (5)".
    values["comm_interface"].items = {"5"};
    return values;
}

// The time is a fixed millisecond base plus minute × 60,000, so minute 10 lies 600,000 ms after
// minute 0. The file name joins the UTC stamp and the event's name, so the two snapshots of
// TwoSnapshots get different names.
history::Snapshot MakeSnapshot(history::Event event, std::int64_t minute, SettingValues values) {
    history::Snapshot s;
    s.info.event = event;
    s.info.time = {1'797'000'000'000 + minute * 60'000, 60};
    s.info.serial = "00412783";
    s.info.model = "ZN84";
    s.info.firmware = "3.1";
    s.info.program = "zn84ctl";
    s.name =
        history::UtcStamp(s.info.time) + "-" + std::string(history::EventName(event)) + ".toml";
    s.values = std::move(values);
    return s;
}

// Two snapshots, newest first: the newest changed throttle_idle_us.
std::vector<history::Snapshot> TwoSnapshots() {
    SettingValues before = AllValues();
    SettingValues after = before;
    after["throttle_idle_us"].items = {"1234"};
    std::vector<history::Snapshot> h;
    // Newest first: the test snapshot at minute 10 holds 1234, and the read at minute 0 holds
    // AllValues' own item.
    h.push_back(MakeSnapshot(history::Event::kTest, 10, after));
    h.push_back(MakeSnapshot(history::Event::kRead, 0, before));
    h[0].changed = {FindSettingKey("throttle_idle_us")};
    h[1].first = true;
    return h;
}

// A run whose only step is a passing verify. Its start, 600,000 ms after the snapshots' base, is
// minute 10, the moment of the newest snapshot. Tests append steps or overwrite fields as they
// need.
plans::TestRun PassedRun() {
    plans::TestRun run;
    run.plan = "bench-test.toml";
    run.port = "/dev/ttyUSB0";
    run.started = {1'797'000'600'000, 60};
    run.seconds = 12.5;
    run.passed = true;
    plans::StepOutcome verify;
    verify.name = "verify";
    verify.line = 4;
    verify.title = "verify";
    verify.result = plans::StepResult::kPass;
    run.steps.push_back(verify);
    return run;
}

// The markup of the table row whose key cell is `key`.
std::string RowOf(const std::string& page, const std::string& key) {
    // The key is searched as a data cell first and then as a header cell. Going back to "<tr"
    // keeps the row's attributes, such as class="marked", in the result. An absent key gives an
    // empty string, so a find on it returns npos and the expectation fails.
    auto at = page.find("<td>" + key + "</td>");
    if (at == std::string::npos) at = page.find("<th>" + key + "</th>");
    if (at == std::string::npos) return {};
    const auto start = page.rfind("<tr", at);
    return page.substr(start, page.find("</tr>", at) - start);
}

// Markup is put into every text the unit or a file supplies: serial, note, user, a setting value,
// plan name, step detail, measured value and maker. The page must still contain no raw tag, link
// or stylesheet reference anywhere, so its own markup may not use href=, @import or url( either.
TEST(ServiceRecord, WhatTheUnitAndFilesGaveStaysText) {
    std::vector<history::Snapshot> h = TwoSnapshots();
    h[0].info.serial = "<script>alert(1)</script>";
    h[0].info.note = "batch 7 & <b>rush</b>";
    h[0].info.user = "\"tech\"";
    h[0].values["throttle_channel"].items = {"<img src=x onerror=alert(2)>"};
    plans::TestRun run = PassedRun();
    run.plan = "plans/<iframe>.toml";
    run.steps[0].detail = "</td></tr></table><script>x()</script>";
    run.steps[0].measured = {{"head_C max", "<svg onload=y()>"}};
    ServiceRecord record;
    record.history = h;
    record.run = run;
    record.maker = "zn84ctl <test>";
    const std::string page = ServiceRecordPage(record);

    // Escaping covers & as well, which the note's "batch 7 &" shows.
    EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(page.find("batch 7 &amp; &lt;b&gt;rush&lt;/b&gt;"), std::string::npos);
    EXPECT_NE(page.find("&lt;/td&gt;&lt;/tr&gt;&lt;/table&gt;"), std::string::npos);
    for (const char* never :
         {"<script", "<img", "<iframe", "<b>", "<svg onload", "href=", "@import", "url("})
        EXPECT_EQ(page.find(never), std::string::npos) << never;
}

// The profile names two keys. idling_speed_rpm at 2800 differs from AllValues' number.
// max_speed_rpm is the newest snapshot's value with a blank in front, so the comparison has to see
// through padding. throttle_idle_us is not in the profile; it is marked only because it changed
// since the older snapshot.
TEST(ServiceRecord, MarksWhereTheProfileAndTheSnapshotBeforeDiffer) {
    const std::vector<history::Snapshot> h = TwoSnapshots();
    ServiceRecord record;
    record.history = h;
    record.run = PassedRun();
    record.run->profile = "variant-a.toml";
    record.profile = SettingValues{
        {"idling_speed_rpm", {{"2800"}}},                                       // differs
        {"max_speed_rpm", {{" " + h[0].values.at("max_speed_rpm").items[0]}}},  // the same, padded
    };
    const std::string page = ServiceRecordPage(record);

    const std::string idling = RowOf(page, "idling_speed_rpm");
    EXPECT_NE(idling.find("class=\"marked\""), std::string::npos) << idling;
    EXPECT_NE(idling.find("differs: profile 2800"), std::string::npos) << idling;
    const std::string maxSpeed = RowOf(page, "max_speed_rpm");
    EXPECT_EQ(maxSpeed.find("marked"), std::string::npos) << maxSpeed;
    // The padded value counts as equal, so the row reads "as profile" and carries no mark.
    EXPECT_NE(maxSpeed.find("as profile"), std::string::npos) << maxSpeed;
    const std::string idle = RowOf(page, "throttle_idle_us");
    EXPECT_NE(idle.find("class=\"marked\""), std::string::npos) << idle;
    // The "was" value comes from the older snapshot h[1], while the newest value 1234 appears in
    // the same row.
    EXPECT_NE(idle.find("changed, was " + h[1].values.at("throttle_idle_us").items[0]),
              std::string::npos)
        << idle;
    EXPECT_NE(idle.find("1234"), std::string::npos) << idle;
    // Every other row unmarked, with the dialog's name and unit.
    const std::string open = RowOf(page, "throttle_open_us");
    EXPECT_EQ(open.find("marked"), std::string::npos) << open;
    EXPECT_NE(open.find("Throttle fully open position [us]"), std::string::npos) << open;
    // The totals count each reason once: idling_speed_rpm differs from the profile, and
    // throttle_idle_us changed.
    EXPECT_NE(page.find("1 setting differs from the profile; 1 changed"), std::string::npos);
}

TEST(ServiceRecord, ChecksumIsThatOfTheSettingsShown) {
    std::vector<history::Snapshot> h = TwoSnapshots();
    // The newest file could not be read: the record shows the one before.
    h[0].error = "not a snapshot: its header is missing or damaged";
    ServiceRecord record;
    record.history = h;
    const std::string page = ServiceRecordPage(record);
    // The sum is taken over h[1].values, which still hold AllValues' throttle_idle_us and not
    // 1234.
    const std::string sum = ChecksumText(SettingsChecksum(h[1].values));
    EXPECT_EQ(RecordChecksum(record), SettingsChecksum(h[1].values));
    EXPECT_NE(page.find("Settings checksum: " + sum), std::string::npos);
    EXPECT_NE(page.find("unreadable: not a snapshot"), std::string::npos);

    // Once every snapshot has an error, RecordChecksum holds nothing and the page says that no
    // snapshot could be read.
    for (auto& s : h) s.error = "unreadable";
    record.history = h;
    EXPECT_FALSE(RecordChecksum(record));
    EXPECT_NE(ServiceRecordPage(record).find("No snapshot of this unit could be read"),
              std::string::npos);
}

// A failed monitor step with two limits. head_C has only a max of 250. Speed has a min of 1000, a
// max of 9000 and the must-change flag. Each limit draws one element of class "band", so the page
// holds exactly two. The wait step after it has no samples, draws no chart and shows NOT RUN.
TEST(ServiceRecord, MonitorStepDrawsEachLimitAsABand) {
    const std::vector<history::Snapshot> h = TwoSnapshots();
    plans::TestRun run = PassedRun();
    run.passed = false;
    plans::StepOutcome monitor;
    monitor.name = "monitor";
    monitor.line = 9;
    monitor.title = "monitor 600 s";
    monitor.result = plans::StepResult::kFail;
    monitor.detail = "head_C above 250";
    const int head = MonitorFieldByKey("head_C");
    const int speed = MonitorFieldByKey("rpm");
    ASSERT_GE(head, 0);
    ASSERT_GE(speed, 0);
    // Each limit is {min, max, must change}. A nullopt min leaves the band open below, so its text
    // reads only "max 250".
    monitor.limits = {{static_cast<std::size_t>(head), {std::nullopt, 250.0, false}},
                      {static_cast<std::size_t>(speed), {1000.0, 9000.0, true}}};
    for (int i = 0; i < 1200; ++i) {
        plans::MonitorSample s;
        s.seconds = i * 0.5;
        // Integer division raises head_C by one every ten samples, that is every 5 s at 0.5 s per
        // sample. It goes from 200 at i = 0 to 319 at i = 1199 and passes 250 at i = 500 (250 s).
        s.record.values[static_cast<std::size_t>(head)] = static_cast<std::uint32_t>(200 + i / 10);
        s.record.values[static_cast<std::size_t>(speed)] = 3000;
        monitor.samples.push_back(s);
    }
    run.steps.push_back(monitor);
    plans::StepOutcome wait;  // no samples: no chart
    wait.name = "wait";
    wait.title = "wait 5 s";
    wait.result = plans::StepResult::kNotRun;
    run.steps.push_back(wait);
    ServiceRecord record;
    record.history = h;
    record.run = run;
    const std::string page = ServiceRecordPage(record);

    std::size_t bands = 0;
    for (auto at = page.find("class=\"band\""); at != std::string::npos;
         at = page.find("class=\"band\"", at + 1))
        ++bands;
    EXPECT_EQ(bands, 2u);
    EXPECT_NE(page.find("limits: max 250 (band)"), std::string::npos);
    EXPECT_NE(page.find("limits: min 1000 max 9000 (band), must change"), std::string::npos);
    EXPECT_NE(page.find("Result: FAIL"), std::string::npos);
    EXPECT_NE(page.find("First failing step: monitor 600 s"), std::string::npos);
    EXPECT_NE(page.find("NOT RUN"), std::string::npos);
    // 1,200 samples drawn as at most a few points per pixel column.
    EXPECT_LT(page.size(), 200'000u);
}

// A damaged file's samples: out of order, times no step has, a limit that
// is no number. The chart keeps the good samples in time order.
TEST(ServiceRecord, DamagedSamplesAndLimitsDoNotBendTheChart) {
    const std::vector<history::Snapshot> h = TwoSnapshots();
    plans::TestRun run = PassedRun();
    plans::StepOutcome monitor;
    monitor.name = "monitor";
    monitor.title = "monitor";
    monitor.result = plans::StepResult::kPass;
    const auto head = static_cast<std::size_t>(MonitorFieldByKey("head_C"));
    // A NaN min gives no lower bound, so the limits text names only the max.
    monitor.limits = {{head, {std::nan(""), 100.0, false}}};
    // Only 10, 0 and 5 are finite, non-negative times that a short step could have. Sorted, they
    // give temperatures 10, 20 and 30. The 99s ride on NaN, -1, 1e300 and infinity, and none of
    // them may appear, so the path holds three points.
    const double times[] = {10, 0, NAN, -1, 1e300, INFINITY, 5};
    const std::uint32_t temps[] = {30, 10, 99, 99, 99, 99, 20};
    for (std::size_t i = 0; i < std::size(times); ++i) {
        plans::MonitorSample s;
        s.seconds = times[i];
        s.record.values[head] = temps[i];
        monitor.samples.push_back(s);
    }
    run.steps.push_back(monitor);
    ServiceRecord record;
    record.history = h;
    record.run = run;
    const std::string page = ServiceRecordPage(record);
    EXPECT_NE(page.find("limits: max 100 (band)"), std::string::npos);
    // The line rises left to right through 10, 20, 30: its path's y falls.
    // The chart's lines are inside its nested viewport, after the legend.
    const auto viewport = page.find("<svg x=", page.find("<h3>"));
    ASSERT_NE(viewport, std::string::npos);
    const auto d = page.find(" d=\"M", viewport);
    std::vector<double> ys;
    // d + 5 skips the five characters ` d="M`. Each point is "x y" after M or L, so the loop takes
    // the text from the blank after x up to the next M or L as y.
    std::string points = page.substr(d + 5, page.find('"', d + 5) - d - 5);
    for (std::size_t at = 0; at < points.size();) {
        const auto blank = points.find(' ', at);
        const auto next = points.find_first_of("ML", blank);
        ys.push_back(std::stod(points.substr(blank + 1, next - blank - 1)));
        at = next == std::string::npos ? points.size() : next;
    }
    ASSERT_EQ(ys.size(), 3u) << points;
    // SVG y grows downward, so a rising temperature gives a falling y.
    EXPECT_GT(ys[0], ys[1]) << points;
    EXPECT_GT(ys[1], ys[2]) << points;
}

// No run is set. The page says the unit was never tested and has no Result line, yet it still
// shows the totals read from the unit. total_fuel_consumption_ml is not among the totals, so its
// row reads "not recorded".
TEST(ServiceRecord, UnitNeverTestedSaysSo) {
    const std::vector<history::Snapshot> h = TwoSnapshots();
    ServiceRecord record;
    record.history = h;
    record.totals = {{"total_operation_time", "12:34:56"}};
    record.totalsSource = "read from the unit now";
    const std::string page = ServiceRecordPage(record);
    EXPECT_NE(page.find("This unit has never been tested"), std::string::npos);
    EXPECT_EQ(page.find("Result:"), std::string::npos);
    EXPECT_NE(page.find("12:34:56"), std::string::npos);
    EXPECT_NE(page.find("S.BUS (5)"), std::string::npos);
    EXPECT_NE(RowOf(page, "total_fuel_consumption_ml").find("not recorded"), std::string::npos);
}

TEST(BatchSummary, RowsLinkToTheirRecords) {
    // Each row holds a port, a serial, a result, a failing step's title and a record file. The
    // empty file name of the third row gets no link.
    const std::vector<BatchRow> rows = {
        {"/dev/ttyUSB0", "00412783", "PASS", "", "00412783.html"},
        {"COM3", "<b>x</b>", "FAIL", "monitor 10 s", "unit #2?.html"},
        {"/dev/ttyUSB2", "", "no answer", "", ""},
    };
    const std::string page = BatchSummaryPage("Bench", rows, {1'797'000'000'000, 0}, "zn84ctl");
    EXPECT_NE(page.find("href=\"00412783.html\""), std::string::npos);
    // The file name is percent-encoded in the link: blank as %20, # as %23 and ? as %3F.
    EXPECT_NE(page.find("href=\"unit%20%232%3F.html\""), std::string::npos);
    EXPECT_NE(page.find("&lt;b&gt;x&lt;/b&gt;"), std::string::npos);
    // Only "PASS" counts, so "FAIL" and "no answer" both count as not passed.
    EXPECT_NE(page.find("1 of 3 units passed"), std::string::npos);
    EXPECT_EQ(page.find("<b>"), std::string::npos);
}

}  // namespace
}  // namespace zn84::pages
