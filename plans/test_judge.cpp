/*
 * Judges each kind of plan step and writes its title and texts for the pages. Each Judge function
 * returns a Judgement: whether it passed, a detail text with its faults joined by "; ", and
 * measured key and text pairs. A later not-backwards totals step compares its counts with those
 * pairs from an earlier run. TotalNumber turns the unit's shown counts into numbers, and RunPassed
 * folds the step outcomes into one verdict.
 */
#include "plans/test_judge.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "settings/catalogue.h"
#include "settings/settings_check.h"

namespace zn84::plans {
namespace {

// ThrottleMoveName indexes this by the enum's value, so the word at position i names the move
// whose value is i.
constexpr std::string_view kThrottleWords[] = {"closed", "idle", "open", "return"};

std::string Joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& p : parts) text += (text.empty() ? "" : "; ") + p;
    return text;
}

// An index past kTotals yields "?" instead of reading beyond the table.
std::string_view TotalKeyOf(std::size_t index) {
    return index < kTotals.size() ? kTotals[index].key : std::string_view("?");
}

}  // namespace

std::string_view ThrottleMoveName(ThrottleMove move) {
    return kThrottleWords[static_cast<int>(move)];
}

std::string ShownNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

std::string StepTitle(const PlanStep& step) {
    std::string title(StepKindName(step.kind));
    switch (step.kind) {
        case StepKind::kVerify:
            // Any scope other than kAll is titled "profile".
            return title + (step.verify == VerifyScope::kAll ? " all" : " profile");
        case StepKind::kThrottle:
            title += " " + std::string(ThrottleMoveName(step.throttle));
            // A return move carries no target, so only the other moves show throttleValue.
            if (step.throttle != ThrottleMove::kReturn)
                title += " " + std::to_string(step.throttleValue);
            return title;
        case StepKind::kWait:
        case StepKind::kMonitor:
            return title + " " + ShownNumber(step.seconds) + " s";
        case StepKind::kTotals:
            return title + (step.totals == TotalsCheck::kWithin ? " within" : " not-backwards");
        case StepKind::kBuzzOff:
            break;
    }
    return title;
}

// Strictly greater: a step that takes exactly its time limit has not run out.
bool RanOutOfTime(const PlanStep& step, double seconds) { return seconds > step.timeoutS; }

std::string OutOfTimeDetail(const PlanStep& step) {
    return "ran out of its time limit (" + ShownNumber(step.timeoutS) + " s)";
}

Judgement JudgeVerify(const SettingValues& wanted, const SettingValues& unit) {
    Judgement j;
    std::vector<std::string> differ;
    // The unit's READ has every setting; one missing is a fault, not a pass.
    for (const auto& [name, value] : wanted) {
        if (!unit.contains(name))
            differ.push_back(name + ": the unit holds nothing, not " + SettingValueText(value));
    }
    // The at() calls throw unless every key yielded here is present in both maps.
    for (const SettingKey* key : DifferingKeys(wanted, unit)) {
        const std::string name(key->key);
        differ.push_back(name + ": the unit holds " + SettingValueText(unit.at(name)) + ", not " +
                         SettingValueText(wanted.at(name)));
    }
    j.passed = differ.empty();
    const std::size_t n = wanted.size();
    // For example, one setting gives "1 setting as wanted" and twelve give "12 settings as
    // wanted".
    j.detail = j.passed ? std::to_string(n) + (n == 1 ? " setting" : " settings") + " as wanted"
                        : Joined(differ);
    return j;
}

Judgement JudgeMonitor(const LimitWatch& watch) {
    Judgement j;
    std::vector<std::string> faults;
    std::size_t samples = 0;
    for (const LimitWatch::Summary& s : watch.Summaries()) {
        const std::string key(kMonitorFields[s.field].key);
        // Add feeds every field each record, so the largest count is the number of records taken.
        samples = std::max(samples, s.samples);
        if (s.samples == 0) continue;
        j.measured.push_back({key + " min", ShownNumber(s.lowest)});
        j.measured.push_back({key + " max", ShownNumber(s.highest)});
        j.measured.push_back({key + " mean", ShownNumber(s.mean)});
        if (s.outOfBounds)
            faults.push_back(key + " out of its limits (lowest " + ShownNumber(s.lowest) +
                             ", highest " + ShownNumber(s.highest) + ")");
        if (s.neverChanged)
            faults.push_back(key + " never changed (" + ShownNumber(s.lowest) + " throughout)");
    }
    // With limits but no record the step fails; with no limits at all it passes as "no limits".
    if (!watch.Limits().empty() && samples == 0) faults.push_back("no sample was taken");
    j.passed = faults.empty();
    j.detail = j.passed ? (watch.Limits().empty()
                               ? std::string("no limits")
                               : "every value held over " + std::to_string(samples) + " samples")
                        : Joined(faults);
    return j;
}

// For example, "34 : 17 : 53" as a time gives (34*60+17)*60+53 = 123473, and "     1234567" as a
// count gives 1234567.
std::optional<double> TotalNumber(std::string_view shown, bool isTime) {
    // The dialog's forms: "     1234567" and "34 : 17 : 53", each part
    // digits between blanks.
    auto digits = [](std::string_view part) -> std::optional<double> {
        while (!part.empty() && std::strchr(" \t\r\n", part.front())) part.remove_prefix(1);
        while (!part.empty() && std::strchr(" \t\r\n", part.back())) part.remove_suffix(1);
        // Twelve digits at most, so the running value stays an exact integer in a double.
        if (part.empty() || part.size() > 12) return std::nullopt;
        double n = 0;
        for (char c : part) {
            if (c < '0' || c > '9') return std::nullopt;
            n = n * 10 + (c - '0');
        }
        return n;
    };
    double total = 0;
    int parts = 0;
    while (true) {
        const auto colon = isTime ? shown.find(':') : std::string_view::npos;
        const auto n = digits(shown.substr(0, colon));
        // An empty part, a non-digit, or a fourth colon-separated part rejects the whole text.
        if (!n || ++parts > 3) return std::nullopt;
        total = total * 60 + *n;
        if (colon == std::string_view::npos) return total;
        shown.remove_prefix(colon + 1);
    }
}

Judgement JudgeTotals(const PlanStep& step, const TotalsNow& now,
                      const std::vector<Measured>* earlier) {
    Judgement j;
    std::vector<std::string> faults;
    for (std::size_t i = 0; i < now.size(); ++i) {
        if (now[i]) j.measured.push_back({std::string(TotalKeyOf(i)), ShownNumber(*now[i])});
    }
    if (step.totals == TotalsCheck::kWithin) {
        for (const TotalLimit& t : step.totalLimits) {
            const std::string key(TotalKeyOf(t.total));
            // A limit naming a total beyond the counts read, or one the unit left unread, fails
            // instead of being skipped.
            if (t.total >= now.size() || !now[t.total]) {
                faults.push_back(key + ": the unit gave no count");
            } else if (!WithinBounds(t.limit, *now[t.total])) {
                faults.push_back(key + " is " + ShownNumber(*now[t.total]) + ", outside " +
                                 (t.limit.min ? "min " + ShownNumber(*t.limit.min) : "") +
                                 (t.limit.min && t.limit.max ? ", " : "") +
                                 (t.limit.max ? "max " + ShownNumber(*t.limit.max) : ""));
            }
        }
        j.passed = faults.empty();
        j.detail = j.passed ? "every total within its limits" : Joined(faults);
        return j;
    }
    std::size_t compared = 0;
    // Earlier texts are parsed as plain counts, so a time-form text such as "34 : 17 : 53" is
    // skipped, not compared. Every earlier entry with the key counts toward compared.
    for (std::size_t i = 0; i < now.size() && earlier; ++i) {
        const std::string key(TotalKeyOf(i));
        for (const Measured& m : *earlier) {
            if (m.key != key) continue;
            const auto before = TotalNumber(m.text, false);
            if (!before) continue;
            ++compared;
            if (!now[i]) {
                faults.push_back(key + ": the unit gave no count (was " + m.text + ")");
            } else if (*now[i] < *before) {
                faults.push_back(key + " went backwards: " + ShownNumber(*now[i]) + ", was " +
                                 m.text);
            }
        }
    }
    j.passed = faults.empty();
    // With nothing comparable the step still passes, and the detail says there was nothing to
    // compare.
    j.detail = !j.passed      ? Joined(faults)
               : compared > 0 ? "no total went backwards"
                              : "no earlier totals of this unit to compare with";
    return j;
}

bool RunPassed(const std::vector<StepOutcome>& steps) {
    // An empty list of outcomes does not count as a pass.
    if (steps.empty()) return false;
    for (const StepOutcome& s : steps)
        if (s.result != StepResult::kPass) return false;
    return true;
}

}  // namespace zn84::plans
