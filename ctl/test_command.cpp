// zn84ctl test: the plan checked whole before anything is sent, the unit
// READ, the plan's profile applied as apply does (without asking), then the
// steps in order, each held to its time limit. After the first FAIL the
// rest are not run, but a throttle the plan moved is always handed back
// while the unit answers: a bench never leaves a throttle held.
#include "ctl/test_command.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ctl/apply_command.h"
#include "ctl/commands.h"
#include "ctl/every_unit.h"
#include "ctl/history_record.h"
#include "ctl/report_command.h"
#include "ctl/session.h"
#include "history/store_names.h"
#include "link/comm_port.h"
#include "link/exchange.h"
#include "monitor/monitor_poll.h"
#include "monitor/monitor_record.h"
#include "plans/test_judge.h"
#include "plans/test_plan.h"
#include "plans/test_run.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/folders.h"
#include "platform/local_time.h"
#include "settings/catalogue.h"
#include "settings/checked_writes.h"
#include "settings/plain_text.h"
#include "settings/settings_check.h"
#include "settings/unit_identity.h"

namespace zn84::cli {
namespace {

using plans::PlanStep;
using plans::StepOutcome;
using plans::StepResult;

// MON failures in a row that end a monitor step: the unit has stopped.
constexpr int kFailuresToStop = 5;
constexpr std::uint32_t kMonitorIntervalMs = 500;  // as zn84ctl monitor samples

// What the steps share while the plan runs.
struct Bench {
    MemoryDialog start{};   // the READ before the first step
    SettingValues profile;  // what the profile wrote (held back rows not)
    bool haveProfile = false;
    std::optional<history::Snapshot> newest;  // the unit's newest snapshot before the run
    std::optional<std::vector<plans::Measured>> earlierTotals;  // a previous run's totals
    bool throttleMoved = false;  // a throttle step moved it and no return has gone out since
    std::string linePrefix;      // "PORT: " under --all
};

double SecondsSince(std::uint32_t startMs) { return (platform::MilliClock() - startMs) / 1000.0; }

// A step that talks to the unit failed to be answered.
std::string Stopped(const std::string& why) { return "the unit stopped answering: " + why; }

void Take(StepOutcome& out, plans::Judgement j) {
    out.result = j.passed ? StepResult::kPass : StepResult::kFail;
    out.detail = std::move(j.detail);
    out.measured = std::move(j.measured);
}

void RunVerify(Bench& b, const PlanStep& step, StepOutcome& out) {
    MemoryDialog now;
    if (const std::string why = ReadWhy(now); !why.empty()) {
        out.result = StepResult::kFail;
        out.detail = Stopped(why);
        return;
    }
    // "profile": the profile's rows the run wrote. "all": every setting as
    // the unit's newest snapshot before the run held it (the READ at the
    // start when it has none), the profile's rows over it.
    SettingValues wanted;
    std::string against = "the profile";
    if (step.verify == plans::VerifyScope::kAll) {
        wanted = b.newest ? b.newest->values : ValuesFromDialog(b.start);
        against = b.newest
                      ? "the newest snapshot (" + history::LocalTimeText(b.newest->info.time) + ")"
                      : "the settings at the start";
        if (b.haveProfile) against += " and the profile";
        for (const auto& [k, v] : b.profile) wanted[k] = v;
    } else {
        wanted = b.profile;
    }
    plans::Judgement j = plans::JudgeVerify(wanted, ValuesFromDialog(now));
    if (j.passed) j.detail += " (against " + against + ")";
    Take(out, std::move(j));
}

void RunThrottle(Bench& b, const PlanStep& step, StepOutcome& out) {
    const bool back = step.throttle == plans::ThrottleMove::kReturn;
    const ThrottleWrite write = PlanThrottle(std::string(plans::ThrottleMoveName(step.throttle)),
                                             back ? "" : std::to_string(step.throttleValue));
    if (!write.problem.empty()) {
        out.result = StepResult::kFail;
        out.detail = write.problem;
        return;
    }
    // Once the write may have reached the unit, the throttle may be held.
    if (!back) b.throttleMoved = true;
    const std::string failure = SendJudged(write.payload, write.replyStore);
    if (back && failure.empty()) b.throttleMoved = false;
    out.result = failure.empty() ? StepResult::kPass : StepResult::kFail;
    out.detail = failure;
}

void RunBuzzOff(Bench&, const PlanStep&, StepOutcome& out) {
    const std::string failure = SendJudged(kBuzzerOff, kOneShotReplyStore);
    out.result = failure.empty() ? StepResult::kPass : StepResult::kFail;
    out.detail = failure;
}

// Sleeps until `dueMs` after `startMs`.
void SleepUntil(std::uint32_t startMs, double dueMs) {
    for (;;) {
        const double left = dueMs - (platform::MilliClock() - startMs);
        if (left <= 0) return;
        platform::SleepMs(static_cast<std::uint32_t>(std::min(left, 50.0)) + 1);
    }
}

void RunWait(Bench&, const PlanStep& step, StepOutcome& out) {
    const std::uint32_t start = platform::MilliClock();
    // Waiting past the time limit proves nothing more.
    SleepUntil(start, std::min(step.seconds, step.timeoutS + 0.05) * 1000.0);
    out.result = StepResult::kPass;
}

void RunMonitor(Bench&, const PlanStep& step, StepOutcome& out) {
    plans::LimitWatch watch(step.limits);
    out.limits = step.limits;
    const std::uint32_t start = platform::MilliClock();
    // Past its time limit the step has failed already: sampling stops there.
    const double endMs = std::min(step.seconds, step.timeoutS + 0.05) * 1000.0;
    std::vector<std::uint8_t> store(kMonitorReplyStore);
    int failures = 0;  // in a row
    std::size_t failed = 0, taken = 0;
    std::string lastFailure;
    for (double due = 0; due < endMs; due += kMonitorIntervalMs) {
        SleepUntil(start, due);
        bool badCheck = false;
        const std::int16_t got =
            ExchangeRepeatingBadCheck(kMonitorCommand, store.data(), kMonitorReplyStore, badCheck);
        const std::string_view payload(
            reinterpret_cast<const char*>(store.data()),
            strnlen(reinterpret_cast<const char*>(store.data()), kMonitorReplyStore));
        const MonitorRecord record = DecodeMonitorReply(payload);
        ++taken;
        if (got == -1 || badCheck || !record.complete) {
            ++failed;
            lastFailure = badCheck    ? "MON: the reply failed its check byte twice"
                          : got == -1 ? "MON: no reply"
                                      : "MON: the reply was too short";
            TakeMessages();
            if (CommPortHasGone() || ++failures >= kFailuresToStop) {
                Take(out, plans::JudgeMonitor(watch));  // what was measured until then
                out.result = StepResult::kFail;
                out.detail = Stopped(lastFailure);
                return;
            }
            continue;
        }
        failures = 0;
        watch.Add(record);
        out.samples.push_back({SecondsSince(start), record});
    }
    Take(out, plans::JudgeMonitor(watch));
    // A bench holds a unit to every sample: one that went unanswered is a
    // fault, and failures up to the end mean the unit has stopped.
    if (failures > 0) {
        out.result = StepResult::kFail;
        out.detail = Stopped(lastFailure);
    } else if (failed > 0) {
        out.result = StepResult::kFail;
        out.detail = std::to_string(failed) + " of " + std::to_string(taken) + " samples failed (" +
                     lastFailure + ")" + (out.detail.empty() ? "" : "; " + out.detail);
    }
}

void RunTotals(Bench& b, const PlanStep& step, StepOutcome& out) {
    MemoryDialog now;
    if (const std::string why = ReadWhy(now); !why.empty()) {
        out.result = StepResult::kFail;
        out.detail = Stopped(why);
        return;
    }
    plans::TotalsNow totals;
    for (std::size_t i = 0; i < kTotals.size(); ++i)
        totals[i] = plans::TotalNumber(now.Text(kTotals[i].editId), kTotals[i].isTime);
    Take(out, plans::JudgeTotals(step, totals, b.earlierTotals ? &*b.earlierTotals : nullptr));
}

// The one table of what each kind of step does on the unit.
struct StepRunner {
    plans::StepKind kind;
    void (*run)(Bench&, const PlanStep&, StepOutcome&);
};
constexpr StepRunner kRunners[] = {
    {plans::StepKind::kVerify, RunVerify},   {plans::StepKind::kThrottle, RunThrottle},
    {plans::StepKind::kBuzzOff, RunBuzzOff}, {plans::StepKind::kWait, RunWait},
    {plans::StepKind::kMonitor, RunMonitor}, {plans::StepKind::kTotals, RunTotals},
};

void RunStep(Bench& b, const PlanStep& step, StepOutcome& out) {
    const std::uint32_t start = platform::MilliClock();
    const auto runner = std::find_if(std::begin(kRunners), std::end(kRunners),
                                     [&](const StepRunner& r) { return r.kind == step.kind; });
    if (runner == std::end(kRunners)) {
        out.result = StepResult::kFail;
        out.detail = "no runner for this kind of step";
    } else {
        runner->run(b, step, out);
    }
    out.seconds = SecondsSince(start);
    if (plans::RanOutOfTime(step, out.seconds)) {
        const bool failed = out.result == StepResult::kFail && !out.detail.empty();
        out.detail = plans::OutOfTimeDetail(step) + (failed ? "; " + out.detail : "");
        out.result = StepResult::kFail;
    }
}

// Applying the profile: the plan of writes as apply makes it (calibration
// held back), the unit's settings saved first, the writes stored, read back
// and verified.
void RunProfile(Bench& b, const WriteSource& source, StepOutcome& out) {
    const std::uint32_t start = platform::MilliClock();
    out.result = StepResult::kFail;
    const ChangePlan plan = PlanFor(Writer::kApply, source, b.start, PlanOptions{});
    b.profile = plan.toWrite;
    b.haveProfile = true;
    const std::string held =
        plan.heldBack > 0 ? "; " + std::to_string(plan.heldBack) + " held back" : "";
    auto done = [&] { out.seconds = SecondsSince(start); };
    if (plan.toWrite.empty()) {
        out.result = StepResult::kPass;
        out.detail = "nothing to write" + held;
        return done();
    }
    int status = kOk;
    if (SaveAutomaticBackup(b.start, history::Event::kTest, "this test's profile", status)
            .empty()) {
        out.detail = "the unit's settings could not be saved first";
        return done();
    }
    MemoryDialog dlg;
    for (const SettingKey& key : SettingKeys()) {
        if (const auto it = plan.toWrite.find(key.key); it != plan.toWrite.end())
            ValueToDialog(dlg, key, it->second);
    }
    std::vector<std::string> written;
    if (!SendWrites(dlg, plan.toWrite, true, written)) {
        out.detail = "the writes stopped after " + std::to_string(written.size()) +
                     " settings (the reason is on standard error)";
        return done();
    }
    MemoryDialog after;
    if (const std::string why = ReadWhy(after); !why.empty()) {
        out.detail = Stopped(why);
        return done();
    }
    plans::Judgement j = plans::JudgeVerify(plan.toWrite, ValuesFromDialog(after));
    if (j.passed)
        j.detail = std::to_string(written.size()) + " settings written, stored and verified" + held;
    Take(out, std::move(j));
    done();
}

void PrintStep(const Bench& b, std::size_t number, const StepOutcome& s) {
    ClearProgress();
    char head[32];
    std::snprintf(head, sizeof head, "%2zu  ", number);
    std::string line = b.linePrefix + head + s.title;
    line.resize(std::max(line.size(), b.linePrefix.size() + 4 + 26), ' ');
    line.append(" ").append(plans::StepResultName(s.result));
    if (!s.detail.empty()) {
        line.resize(std::max(line.size(), b.linePrefix.size() + 4 + 26 + 1 + 7), ' ');
        line.append(" ").append(s.detail);
    }
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// The totals an earlier run of this unit measured: its newest test run
// that has them.
std::optional<std::vector<plans::Measured>> EarlierTotals(const std::string& serial) {
    if (!HistoryOn() || !history::ReadableSerial(serial)) return std::nullopt;
    std::vector<history::Snapshot> snapshots;
    if (!HistoryInUse().Snapshots(serial, snapshots).empty()) return std::nullopt;
    const auto last = plans::LastTestRun(
        snapshots, [](const plans::TestRun& run) { return !plans::MeasuredTotals(run).empty(); });
    if (!last) return std::nullopt;
    return plans::MeasuredTotals(last->run);
}

// One line for the summary of a run --all started.
void WriteResult(const std::string& file, const std::string& result, const std::string& step) {
    if (file.empty()) return;
    platform::WriteFileAtomically(file, result + "\t" + step + "\n", platform::Replace::kAlways);
}

// The plan and its profile, checked whole before anything is sent. On an
// error, said on standard error, `status` says how to end.
struct LoadedPlan {
    plans::TestPlan plan;
    std::optional<WriteSource> profile;
};
std::optional<LoadedPlan> LoadPlan(const std::string& planPath, int& status) {
    status = kBadInput;
    plans::PlanParse parsed = plans::LoadTestPlan(planPath);
    if (!parsed.plan) {
        for (const std::string& e : parsed.errors) std::fprintf(stderr, "zn84ctl: %s\n", e.c_str());
        std::fprintf(stderr, "zn84ctl: %s: nothing was sent\n", planPath.c_str());
        return std::nullopt;
    }
    LoadedPlan loaded{std::move(*parsed.plan), std::nullopt};
    if (!loaded.plan.profile.empty()) {
        loaded.profile = LoadWriteSource(plans::ProfilePath(planPath, loaded.plan.profile), false,
                                         PlanOptions{}, status);
        if (!loaded.profile) return std::nullopt;
    }
    status = kOk;
    return loaded;
}

// A folder of this process's own for the children's result lines.
std::filesystem::path TemporaryFolder(std::error_code& ec) {
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) return {};
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path p = base / ("zn84ctl-test-" + std::to_string(random()));
        if (std::filesystem::create_directory(p, ec)) return p;
        if (ec) return {};
    }
    ec = std::make_error_code(std::errc::file_exists);
    return {};
}

struct SummaryRow {
    std::string port, serial, result, step;
};

// The bench at a glance: one row per unit, the first failing step last.
void PrintSummary(const std::vector<SummaryRow>& rows) {
    std::size_t portW = 4, serialW = 6;  // "port", "serial"
    for (const SummaryRow& r : rows) {
        portW = std::max(portW, r.port.size());
        serialW = std::max(serialW, r.serial.size());
    }
    std::printf("\n%-*s  %-*s  %-6s  %s\n", static_cast<int>(portW), "port",
                static_cast<int>(serialW), "serial", "result", "first failing step");
    for (const SummaryRow& r : rows) {
        std::printf("%-*s  %-*s  %-6s  %s\n", static_cast<int>(portW), r.port.c_str(),
                    static_cast<int>(serialW), r.serial.c_str(), r.result.c_str(),
                    r.step.empty() ? "-" : r.step.c_str());
    }
}

// The unit's service record, once its run is in the history. A unit with
// no serial number shares its history folder with every other such unit,
// so a record of it would mix theirs.
// Its totals are those of the run's last READ: a run that failed before
// its totals step still shows them.
int WriteRecordOfRun(const std::string& serial, const ReadNow& now, const TestOptions& options) {
    if (options.report.empty()) return kOk;
    if (serial.empty())
        return Fail(kBadInput, "no service record: the unit gave no serial number to file it by");
    return WriteServiceRecord(serial, options.report, options.force, &now);
}

int RunPlan(const std::string& port, const std::string& planPath, const TestOptions& options) {
    const std::string& resultFile = options.resultFile;
    int loadStatus = kOk;
    const auto loaded = LoadPlan(planPath, loadStatus);
    if (!loaded) {
        WriteResult(resultFile, "FAIL", "the plan or its profile has errors");
        return loadStatus;
    }
    const plans::TestPlan& plan = loaded->plan;
    const std::optional<WriteSource>& profile = loaded->profile;
    Bench b;
    if (!resultFile.empty()) b.linePrefix = PrintableText(port) + ": ";
    if (!OpenPort(port)) {
        WriteResult(resultFile, "FAIL", "the port could not be opened");
        return kNoPort;
    }
    if (!ReadUnit(b.start)) {
        WriteResult(resultFile, "FAIL", "the unit did not answer the READ before the first step");
        return kNoAnswer;
    }
    const std::string serial = IdentityFromDialog(b.start).serial;
    if (const auto against = CompareWithNewest(b.start)) b.newest = against->newest;
    b.earlierTotals = EarlierTotals(serial);

    plans::TestRun run;
    run.plan = planPath;
    run.profile = plan.profile;
    run.port = PrintableText(port);
    run.started = history::FromLocalTime(platform::NowLocalTime());
    const std::uint32_t started = platform::MilliClock();
    std::printf("%stesting %s on %s with %s\n", b.linePrefix.c_str(), UnitName(b.start).c_str(),
                run.port.c_str(), planPath.c_str());

    bool failed = false;
    std::size_t number = 0;
    if (profile) {
        StepOutcome out;
        out.name = "profile";
        out.title = "profile " + plan.profile;
        RunProfile(b, *profile, out);
        failed = out.result != StepResult::kPass;
        PrintStep(b, number, out);
        run.steps.push_back(std::move(out));
    }
    for (const PlanStep& step : plan.steps) {
        ++number;
        StepOutcome out;
        out.name = std::string(plans::StepKindName(step.kind));
        out.line = step.line;
        out.title = plans::StepTitle(step);
        if (!failed) {
            RunStep(b, step, out);
            failed = out.result != StepResult::kPass;
        }
        PrintStep(b, number, out);
        run.steps.push_back(std::move(out));
    }
    // A throttle the plan moved goes back even after a FAIL, while the
    // port is there to say so.
    if (b.throttleMoved && !CommPortHasGone()) {
        StepOutcome out;
        out.name = "throttle";
        out.title = "throttle return (the plan's throttle handed back)";
        const std::uint32_t start = platform::MilliClock();
        const std::string failure = SendJudged(kThrottleReturn, kOneShotReplyStore);
        out.seconds = SecondsSince(start);
        out.result = failure.empty() ? StepResult::kPass : StepResult::kFail;
        out.detail = failure;
        PrintStep(b, number + 1, out);
        run.steps.push_back(std::move(out));
    }
    run.passed = !failed && plans::RunPassed(run.steps);
    run.seconds = SecondsSince(started);

    // The record's settings are what the unit holds at the end; when it no
    // longer answers, what it held at the start. Without a history there is
    // no record to READ for.
    MemoryDialog end;
    const bool endRead = HistoryOn() && !CommPortHasGone() && ReadWhy(end).empty();
    const int recorded = RecordTestRun(endRead ? end : b.start, plans::TestRunComments(run));

    const StepOutcome* first = run.FirstFailure();
    const std::string firstStep =
        first ? first->title + (first->detail.empty() ? "" : ": " + first->detail) : "";
    if (run.passed) {
        std::printf("%sPASS\n", b.linePrefix.c_str());
    } else {
        std::printf("%sFAIL%s%s\n", b.linePrefix.c_str(), first ? ": " : "",
                    first ? first->title.c_str() : "");
    }
    WriteResult(resultFile, run.passed ? "PASS" : "FAIL", firstStep);
    // A record only of a run the history kept: the record is read from it.
    const int record =
        recorded == kOk
            ? WriteRecordOfRun(serial, ReadNowOf(endRead ? end : b.start, port), options)
            : kOk;
    return WorseStatus(run.passed ? recorded : kTestFailed, record);
}

}  // namespace

int TestCommand(const std::string& port, const std::string& plan, const TestOptions& options) {
    return RunPlan(port, plan, options);
}

int TestAllCommand(const std::string& plan, const std::vector<std::string>& only,
                   const TestOptions& options) {
    // A plan with an error starts no run anywhere.
    int loadStatus = kOk;
    if (!LoadPlan(plan, loadStatus)) return loadStatus;
    std::error_code ec;
    const std::filesystem::path results = TemporaryFolder(ec);
    if (ec) return Fail(kFileError, "no folder for the runs' results: " + ec.message());
    auto resultFile = [&](std::size_t index) {
        return (results / ("unit-" + std::to_string(index) + ".txt")).string();
    };
    if (!options.report.empty()) {
        if (const std::string error = platform::MakeFolders(options.report); !error.empty())
            return Fail(kFileError, options.report + ": " + error);
    }
    // Each unit's record is named as its history folder is; two units
    // giving one serial number get a page each all the same.
    std::vector<std::string> recordNames;
    const EveryUnit every = RunOnEveryUnit(
        only,
        [&](const std::string& port, const std::string& serial, std::size_t index) {
            std::vector<std::string> args{
                "test", plan, "--port", port, "--quiet", "--result-file", resultFile(index)};
            if (options.report.empty()) return args;
            const std::string stem = history::UnitFolderName(serial);
            std::string name = stem + ".html";
            for (int n = 2;
                 std::find(recordNames.begin(), recordNames.end(), name) != recordNames.end(); ++n)
                name = stem + "-" + std::to_string(n) + ".html";
            recordNames.push_back(name);
            args.insert(args.end(), {"--report", platform::JoinPath(options.report, name)});
            if (options.force) args.emplace_back("--force");
            return args;
        },
        "a test run");

    std::vector<SummaryRow> rows;
    int worst = every.status;
    for (std::size_t i = 0; i < every.runs.size(); ++i) {
        const UnitRun& r = every.runs[i];
        SummaryRow row{PrintableText(r.port), PrintableText(r.serial), "FAIL", ""};
        std::string text;
        if (platform::ReadFileText(resultFile(i), text).empty()) {
            const auto tab = text.find('\t');
            row.result = text.substr(0, tab);
            if (tab != std::string::npos) row.step = text.substr(tab + 1);
            while (!row.step.empty() && row.step.back() == '\n') row.step.pop_back();
        } else {
            row.step = "the run gave no result (status " + std::to_string(r.status) + ")";
        }
        rows.push_back(std::move(row));
        worst = WorseStatus(worst, r.status);
    }
    for (const auto& [port, why] : every.unopened) {
        rows.push_back({PrintableText(port), "", "FAIL", why});
        worst = WorseStatus(worst, kNoPort);
    }
    std::filesystem::remove_all(results, ec);
    if (!rows.empty()) PrintSummary(rows);
    if (!options.report.empty() && !rows.empty()) {
        std::vector<pages::BatchRow> page;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            pages::BatchRow row{rows[i].port, rows[i].serial, rows[i].result, rows[i].step, {}};
            // A record the unit's run did not get (no history kept, a file
            // there without --force) is not linked.
            if (i < every.runs.size() && i < recordNames.size() &&
                std::filesystem::exists(platform::JoinPath(options.report, recordNames[i]), ec))
                row.recordFile = recordNames[i];
            page.push_back(std::move(row));
        }
        const std::string index = platform::JoinPath(options.report, "index.html");
        const int status = WriteBatchSummary(index, page, options.force);
        if (status == kOk) std::printf("wrote the bench's summary %s\n", index.c_str());
        worst = WorseStatus(worst, status);
    }
    return worst;
}

}  // namespace zn84::cli
