/*
 * Turns raw monitor records into numbers in their shown units and holds a run of them to limits.
 * LimitWatch keeps one Summary and one running sum per limit, in the limits' order. Add updates
 * every one of them for each record and returns the keys out of bounds in that record. Summaries
 * hands back a copy of the state, and Holding folds it into one verdict.
 */
#include "plans/live_limits.h"

#include <algorithm>
#include <cstdint>

namespace zn84::plans {

// A bound left unset never fails, and a value equal to a bound passes.
bool WithinBounds(const ValueLimit& limit, double value) {
    return !(limit.min && value < *limit.min) && !(limit.max && value > *limit.max);
}

double MonitorNumber(const MonitorRecord& record, std::size_t index) {
    const MonitorField& field = kMonitorFields[index];
    const std::uint32_t bits = record.values[index];
    if (field.digits == 4) {
        // Four-digit fields are signed 16-bit: for example, low bits 0xFFF6 read as -10 before
        // division into the shown unit.
        const auto v = static_cast<std::int16_t>(static_cast<std::uint16_t>(bits & 0xFFFFu));
        return v / MonitorStepsPerUnit(field);
    }
    return bits / MonitorStepsPerUnit(field);
}

LimitWatch::LimitWatch(LiveLimits limits)
    : limits_(std::move(limits)), state_(limits_.size()), sums_(limits_.size(), 0.0) {
    for (std::size_t i = 0; i < limits_.size(); ++i) state_[i].field = limits_[i].field;
}

std::vector<std::string> LimitWatch::Add(const MonitorRecord& record) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < limits_.size(); ++i) {
        const double v = MonitorNumber(record, limits_[i].field);
        Summary& s = state_[i];
        if (s.samples == 0) {
            s.lowest = s.highest = v;
        } else {
            s.lowest = std::min(s.lowest, v);
            s.highest = std::max(s.highest, v);
        }
        ++s.samples;
        sums_[i] += v;
        s.mean = sums_[i] / static_cast<double>(s.samples);
        // Recomputed from the extremes at every sample, so it can only be true while all samples
        // so far are equal.
        s.neverChanged = limits_[i].limit.mustChange && s.samples >= 2 && s.lowest == s.highest;
        if (!WithinBounds(limits_[i].limit, v)) {
            s.outOfBounds = true;
            out.emplace_back(kMonitorFields[limits_[i].field].key);
        }
    }
    return out;
}

std::vector<LimitWatch::Summary> LimitWatch::Summaries() const { return state_; }

bool LimitWatch::Holding() const {
    return std::none_of(state_.begin(), state_.end(),
                        [](const Summary& s) { return s.outOfBounds || s.neverChanged; });
}

}  // namespace zn84::plans
