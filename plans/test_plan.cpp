/*
 * Checks a bench test plan's TOML text into a TestPlan and gathers every error rather than
 * stopping at the first. ParseTestPlan has toml++ parse the text, walks the root table for profile
 * and step, then hands each [[step]] table to CheckStep. CheckStep uses the Kinds table to learn
 * which key names the step's kind and which other keys that kind may carry, and it uses a Checker
 * to record errors by line and to check seconds and limit tables. A plan comes back only when the
 * Checker holds no error. LoadTestPlan adds the file read and its size cap, and
 * MergedMonitorLimits folds the monitor steps' limits together once a plan has parsed.
 */
#include "plans/test_plan.h"

#include <algorithm>
#include <cmath>

#include "platform/folders.h"
#include "settings/catalogue.h"

// Header-only, so the MinGW build needs no library of it; no exceptions, so
// a bad file is a value like every other error here.
#define TOML_HEADER_ONLY 1
#define TOML_EXCEPTIONS 0
#define TOML_ENABLE_FORMATTERS 0
// toml++ 3.3 asserts on input it goes on to refuse with an error (a table
// header "[}"), and under NDEBUG it turns its asserts into assumptions the
// optimiser may build on: undefined behaviour on a bad file. Its asserts are
// switched off instead, so its own error path runs in every build.
#ifdef NDEBUG
#define ZN84_PLANS_NDEBUG
#undef NDEBUG
#endif
// This is defined before the include so that toml++ takes this empty form in place of its own
// assert. NDEBUG is put back straight after the include, so only toml++ sees it cleared.
#define TOML_ASSERT(expr) static_cast<void>(0)
#include <toml++/toml.h>
#ifdef ZN84_PLANS_NDEBUG
#define NDEBUG
#endif

namespace zn84::plans {
namespace {

// This is 1 MiB (1048576 bytes). LoadTestPlan refuses any text longer than this.
constexpr std::size_t kMaxPlanBytes = 1u << 20;

// There is one entry per step kind: the key that names the kind inside a [[step]] table, and the
// further keys that kind accepts.
struct KindInfo {
    StepKind kind;
    std::string_view name;
    std::vector<std::string_view> keys;  // besides the kind's own and timeout
};

// The table is built once, on the first call, and shared after that. Its order decides the order
// of the kind list in messages, and which name comes first when a step names two kinds.
const std::vector<KindInfo>& Kinds() {
    static const std::vector<KindInfo> kinds = {
        {StepKind::kVerify, "verify", {}},           {StepKind::kThrottle, "throttle", {"value"}},
        {StepKind::kBuzzOff, "buzz-off", {}},        {StepKind::kWait, "wait", {}},
        {StepKind::kMonitor, "monitor", {"limits"}}, {StepKind::kTotals, "totals", {"limits"}},
    };
    return kinds;
}

// This gives "verify, throttle, buzz-off, wait, monitor, totals" for the error on a step that
// names no kind.
std::string KindList() {
    std::string list;
    for (const KindInfo& k : Kinds()) list += (list.empty() ? "" : ", ") + std::string(k.name);
    return list;
}

// Collects one file's errors as (line, text) pairs, each text already in the form "name:line:
// what". This lets them be handed back in line order, whatever order the checks ran in.
class Checker {
  public:
    explicit Checker(const std::string& name) : name_(name) {}

    void Error(int line, const std::string& what) {
        errors_.push_back({line, name_ + ":" + std::to_string(line) + ": " + what});
    }
    void Error(const toml::node& node, const std::string& what) { Error(Line(node), what); }

    static int Line(const toml::node& node) { return static_cast<int>(node.source().begin.line); }

    // The stable sort keeps errors on the same line in the order they were reported. The texts are
    // moved out, so this is called once, when checking is done.
    std::vector<std::string> Errors() {
        std::stable_sort(errors_.begin(), errors_.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::string> out;
        for (auto& e : errors_) out.push_back(std::move(e.second));
        return out;
    }
    bool Clean() const { return errors_.empty(); }

    // A time in seconds: a number, not negative (zero only where `zeroOk`).
    std::optional<double> Seconds(const toml::node& node, std::string_view what, bool zeroOk) {
        const std::optional<double> v = node.value<double>();
        if (!node.is_number() || !v || !std::isfinite(*v)) {
            Error(node, std::string(what) + " must be a number of seconds");
            return std::nullopt;
        }
        if (*v < 0 || (*v == 0 && !zeroOk)) {
            Error(node, std::string(what) + " must be " + (zeroOk ? "0 or more" : "above 0") +
                            " seconds, not " + Number(*v));
            return std::nullopt;
        }
        return v;
    }

    // %g gives a short form for messages, for example 2.5 gives "2.5" and 60 gives "60".
    static std::string Number(double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", v);
        return text;
    }

    // One limit table: { min = .., max = .., must_change = true }.
    std::optional<ValueLimit> Limit(const toml::node& node, const std::string& key, bool changeOk) {
        const toml::table* table = node.as_table();
        if (!table) {
            Error(node, "limit on " + key + " must be a table such as { min = 1, max = 2 }");
            return std::nullopt;
        }
        ValueLimit limit;
        bool good = true;
        for (const auto& [k, v] : *table) {
            const std::string_view field = k.str();
            if (field == "min" || field == "max") {
                const std::optional<double> n = v.value<double>();
                if (!v.is_number() || !n || !std::isfinite(*n)) {
                    Error(v, key + "." + std::string(field) + " must be a number");
                    good = false;
                    continue;
                }
                (field == "min" ? limit.min : limit.max) = *n;
            } else if (field == "must_change" && changeOk) {
                if (!v.is_boolean()) {
                    Error(v, key + ".must_change must be true or false");
                    good = false;
                    continue;
                }
                limit.mustChange = *v.value<bool>();
            } else {
                Error(v, "unknown key '" + std::string(field) + "' in the limit on " + key +
                             (changeOk ? " (min, max, must_change)" : " (min, max)"));
                good = false;
            }
        }
        if (!good) return std::nullopt;
        if (limit.min && limit.max && *limit.min > *limit.max) {
            Error(node,
                  key + ": min " + Number(*limit.min) + " is above max " + Number(*limit.max));
            return std::nullopt;
        }
        if (!limit.min && !limit.max && !limit.mustChange) {
            Error(node, "limit on " + key + " limits nothing: give min, max" +
                            (changeOk ? " or must_change = true" : " or both"));
            return std::nullopt;
        }
        return limit;
    }

  private:
    std::string name_;
    std::vector<std::pair<int, std::string>> errors_;
};

// Checks one [[step]] table into a PlanStep, or returns nothing if any error was found. After most
// errors it carries on, so that a single pass reports them all. hasProfile tells whether the plan
// names a profile, which verify = "profile" needs.
std::optional<PlanStep> CheckStep(Checker& c, const toml::table& t, bool hasProfile) {
    PlanStep step;
    step.line = Checker::Line(t);
    const KindInfo* kind = nullptr;
    // A step must name exactly one kind. At the second kind key it reports and stops, because
    // every check after this one depends on the kind.
    for (const KindInfo& k : Kinds()) {
        if (!t.contains(k.name)) continue;
        if (kind) {
            c.Error(*t.get(k.name), "a step does one thing: this one says both " +
                                        std::string(kind->name) + " and " + std::string(k.name));
            return std::nullopt;
        }
        kind = &k;
    }
    if (!kind) {
        c.Error(step.line, "step says what to do with none of " + KindList());
        return std::nullopt;
    }
    step.kind = kind->kind;
    bool good = true;
    // The only keys allowed are the kind's own key, timeout, and that kind's extra keys. Any other
    // key is reported at its own line.
    for (const auto& [k, v] : t) {
        const std::string_view key = k.str();
        if (key == kind->name || key == "timeout" ||
            std::find(kind->keys.begin(), kind->keys.end(), key) != kind->keys.end())
            continue;
        const bool isKind = std::any_of(Kinds().begin(), Kinds().end(),
                                        [&](const KindInfo& i) { return i.name == key; });
        if (!isKind) {
            c.Error(v, "unknown key '" + std::string(key) + "' in a " + std::string(kind->name) +
                           " step");
            good = false;
        }
    }

    const toml::node& main = *t.get(kind->name);
    // Returns the index of the main value in `words`. A value that is not a string, or matches
    // none of the words, gets an error listing them all. The indexes are cast straight to enums
    // below, so each list must keep its enum's order: "open" gives 2, which becomes
    // ThrottleMove::kOpen.
    const auto word =
        [&](std::initializer_list<std::string_view> words) -> std::optional<std::size_t> {
        const std::optional<std::string_view> s = main.value<std::string_view>();
        std::string list;
        std::size_t i = 0;
        for (std::string_view w : words) {
            if (s && *s == w) return i;
            list += (i++ ? ", " : "") + std::string(w);
        }
        c.Error(main, std::string(kind->name) + " must be one of " + list);
        return std::nullopt;
    };

    switch (step.kind) {
        case StepKind::kVerify:
            if (const auto w = word({"all", "profile"})) {
                step.verify = *w == 0 ? VerifyScope::kAll : VerifyScope::kProfile;
                if (step.verify == VerifyScope::kProfile && !hasProfile) {
                    c.Error(main, "verify = \"profile\" but the plan names no profile");
                    good = false;
                }
            } else {
                good = false;
            }
            break;
        case StepKind::kThrottle: {
            const auto w = word({"closed", "idle", "open", "return"});
            if (!w) {
                good = false;
                break;
            }
            step.throttle = static_cast<ThrottleMove>(*w);
            const toml::node* value = t.get("value");
            if (step.throttle == ThrottleMove::kReturn) {
                if (value) {
                    c.Error(*value, "throttle = \"return\" takes no value");
                    good = false;
                }
            } else if (!value) {
                c.Error(main, "throttle = \"" + std::string(*main.value<std::string_view>()) +
                                  "\" needs a value (servo position in us)");
                good = false;
            } else if (!value->is_integer() || *value->value<long long>() < 0 ||
                       *value->value<long long>() > 65535) {
                c.Error(*value, "value must be a whole number of us from 0 to 65535");
                good = false;
            } else {
                step.throttleValue = *value->value<long long>();
            }
            break;
        }
        case StepKind::kBuzzOff:
            if (!main.is_boolean() || !*main.value<bool>()) {
                c.Error(main, "buzz-off takes true");
                good = false;
            }
            break;
        case StepKind::kWait:
        case StepKind::kMonitor:
            // The third argument allows zero only for wait, so "wait = 0" passes while "monitor =
            // 0" is refused.
            if (const auto s = c.Seconds(main, kind->name, step.kind == StepKind::kWait))
                step.seconds = *s;
            else
                good = false;
            break;
        case StepKind::kTotals:
            if (const auto w = word({"within", "not-backwards"}))
                step.totals = *w == 0 ? TotalsCheck::kWithin : TotalsCheck::kNotBackwards;
            else
                good = false;
            break;
    }

    // For a monitor step the keys are looked up with MonitorFieldByKey; for any other step they
    // are looked up in kTotalsKeys. A bad key is reported and skipped, and the rest are still
    // checked.
    if (const toml::node* limits = t.get("limits")) {
        if (!limits->is_table()) {
            c.Error(*limits,
                    "limits must be a table of keys, such as limits.supply_V = { min = 11 }");
            good = false;
        } else {
            // toml++ keeps a table's keys sorted; the limits keep the file's
            // order, which is how a technician reads them back.
            std::vector<std::pair<std::string_view, const toml::node*>> entries;
            for (const auto& [k, v] : *limits->as_table()) entries.emplace_back(k.str(), &v);
            std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
                const auto& x = a.second->source().begin;
                const auto& y = b.second->source().begin;
                return x.line != y.line ? x.line < y.line : x.column < y.column;
            });
            for (const auto& [k, vp] : entries) {
                const toml::node& v = *vp;
                const std::string key(k);
                if (step.kind == StepKind::kMonitor) {
                    const int field = MonitorFieldByKey(key);
                    if (field < 0) {
                        c.Error(v, "no live value '" + key +
                                       "' (the keys are the columns of zn84ctl monitor)");
                        good = false;
                        continue;
                    }
                    const auto limit = c.Limit(v, key, true);
                    if (!limit)
                        good = false;
                    else
                        step.limits.push_back({static_cast<std::size_t>(field), *limit});
                } else {
                    const auto it =
                        std::find_if(kTotalsKeys.begin(), kTotalsKeys.end(),
                                     [&](const TotalsKey& tk) { return tk.key == key; });
                    if (it == kTotalsKeys.end()) {
                        std::string list;
                        for (const TotalsKey& tk : kTotalsKeys)
                            list += (list.empty() ? "" : ", ") + std::string(tk.key);
                        c.Error(v, "no lifetime counter '" + key + "' (" + list + ")");
                        good = false;
                        continue;
                    }
                    const auto limit = c.Limit(v, key, false);
                    if (!limit)
                        good = false;
                    else
                        step.totalLimits.push_back({it->total, *limit});
                }
            }
        }
    } else if (step.kind == StepKind::kTotals && step.totals == TotalsCheck::kWithin && good) {
        c.Error(main,
                "totals = \"within\" needs limits, such as limits.total_operation_time = { max = "
                "3600 }");
        good = false;
    }

    // The default comes from the seconds parsed above, for example monitor = 30 gives 40. A
    // timeout given in the file replaces it. For wait and monitor that timeout must be at least
    // the step's duration; an equal value passes.
    step.timeoutS = DefaultTimeout(step.kind, step.seconds);
    if (const toml::node* timeout = t.get("timeout")) {
        if (const auto s = c.Seconds(*timeout, "timeout", false)) {
            step.timeoutS = *s;
            if ((step.kind == StepKind::kWait || step.kind == StepKind::kMonitor) &&
                *s < step.seconds) {
                c.Error(*timeout, "timeout " + Checker::Number(*s) + " s is shorter than the " +
                                      std::string(kind->name) + " of " +
                                      Checker::Number(step.seconds) + " s");
                good = false;
            }
        } else {
            good = false;
        }
    }
    if (!good) return std::nullopt;
    return step;
}

}  // namespace

// Maps each key a plan may limit to its index in kTotals.
const std::vector<TotalsKey> kTotalsKeys = {
    {"total_operation_time", 0},
    {"total_fuel_consumption_ml", 1},
    {"generated_electricity_w", 2},
    {"power_consumption_w", 3},
};

// Returns "?" for a value outside the enum.
std::string_view StepKindName(StepKind kind) {
    for (const KindInfo& k : Kinds())
        if (k.kind == kind) return k.name;
    return "?";
}

// A wait gets 5 s beyond its duration and a monitor gets 10 s, so wait = 2 gives 7 and monitor =
// 30 gives 40. Every other kind has a fixed limit.
double DefaultTimeout(StepKind kind, double seconds) {
    switch (kind) {
        case StepKind::kVerify:
            return 60;
        case StepKind::kThrottle:
            return 5;
        case StepKind::kBuzzOff:
            return 5;
        case StepKind::kWait:
            return seconds + 5;
        case StepKind::kMonitor:
            return seconds + 10;
        case StepKind::kTotals:
            return 10;
    }
    return 10;
}

// A syntax error gives back its single error at once, because nothing is left to check. Every
// other error goes through the Checker and comes back sorted by line.
PlanParse ParseTestPlan(std::string_view text, const std::string& name) {
    PlanParse out;
    Checker c(name);
    toml::parse_result parsed = toml::parse(text, name);
    if (!parsed) {
        const toml::parse_error& e = parsed.error();
        out.errors.push_back(name + ":" + std::to_string(e.source().begin.line) + ": " +
                             std::string(e.description()));
        return out;
    }
    const toml::table& root = parsed.table();
    TestPlan plan;
    bool sawSteps = false;
    // sawSteps is set even when step has the wrong shape, so a misshapen step is not also reported
    // as a missing one.
    for (const auto& [k, v] : root) {
        const std::string_view key = k.str();
        if (key == "profile") {
            const auto path = v.value<std::string_view>();
            // The || stops early when the value is not a string, so path is dereferenced only when
            // it holds a value.
            if (!v.is_string() || path->empty())
                c.Error(v, "profile must be the path of a profile file, in quotes");
            else
                plan.profile = *path;
        } else if (key == "step") {
            sawSteps = true;
            const toml::array* steps = v.as_array();
            if (!steps || !steps->is_array_of_tables()) {
                c.Error(v, "step must be written as [[step]] tables");
                continue;
            }
        } else {
            c.Error(v, "unknown key '" + std::string(key) + "' (a plan has profile and [[step]]s)");
        }
    }
    // Steps are checked after the root loop so that plan.profile is already known, whatever order
    // the root keys come in.
    if (const toml::array* steps = root["step"].as_array(); steps && steps->is_array_of_tables()) {
        for (const toml::node& s : *steps) {
            if (auto step = CheckStep(c, *s.as_table(), !plan.profile.empty()))
                plan.steps.push_back(std::move(*step));
        }
    }
    if (!sawSteps) c.Error(1, "the plan has no [[step]]");
    out.errors = c.Errors();
    if (out.errors.empty()) out.plan = std::move(plan);
    return out;
}

// A read error carries no line number. A text over the cap is refused before any parse.
PlanParse LoadTestPlan(const std::string& path) {
    std::string text;
    // Asking for one byte beyond the cap lets the size check below tell a file at the limit from
    // one over it.
    const std::string error = platform::ReadFileText(path, text, kMaxPlanBytes + 1);
    if (!error.empty()) return {std::nullopt, {path + ": " + error}};
    if (text.size() > kMaxPlanBytes)
        return {std::nullopt, {path + ":1: larger than 1 MiB: not a plan"}};
    return ParseTestPlan(text, path);
}

// `lines` runs in step with out.limits: lines[i] is the line of the step that first gave
// out.limits[i].
MergedLimits MergedMonitorLimits(const TestPlan& plan, const std::string& name) {
    MergedLimits out;
    std::vector<int> lines;
    for (const PlanStep& step : plan.steps) {
        if (step.kind != StepKind::kMonitor) continue;
        for (const LiveLimit& l : step.limits) {
            const auto it = std::find_if(out.limits.begin(), out.limits.end(),
                                         [&](const LiveLimit& m) { return m.field == l.field; });
            if (it == out.limits.end()) {
                out.limits.push_back(l);
                lines.push_back(step.line);
                continue;
            }
            // Unset optionals compare equal, and min = 11 equals min = 11.0. The first limit given
            // is kept, and an equal repeat is dropped. A differing repeat adds one error naming
            // the later step's line and the first one's, so three steps in conflict give two
            // errors.
            const ValueLimit& a = it->limit;
            if (a.min != l.limit.min || a.max != l.limit.max ||
                a.mustChange != l.limit.mustChange) {
                out.errors.push_back(
                    name + ":" + std::to_string(step.line) + ": the limit on " +
                    std::string(kMonitorFields[l.field].key) +
                    " differs from the one in the step at line " +
                    std::to_string(lines[static_cast<std::size_t>(it - out.limits.begin())]));
            }
        }
    }
    return out;
}

}  // namespace zn84::plans
