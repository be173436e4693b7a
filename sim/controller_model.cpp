#include "sim/controller_model.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace zn84::sim {

namespace {

// Identification texts. The tool drops the first two characters of the "mr"
// and "opidsnread1" replies, so those start with a two-letter tag.
constexpr std::string_view kModelReply = "MRZN84E";
constexpr std::string_view kVersionReply = "V107";
constexpr std::string_view kSerialTag = "SN";

// Status characters: "0" is what the tool requires for a numbered value, and
// the totals and MON use fixed ones the tool skips.
constexpr char kStatusGood = '0';
constexpr char kStatusUnknownNumber = '1';
constexpr char kMonitorStatus = 'M';

// The store and initialise commands carry a guard code so that a stray byte
// sequence cannot wipe the settings.
constexpr std::string_view kStoreCommand = "ppw9417";
constexpr std::string_view kInitCommand = "ppi9417";

// Engine simulation.
constexpr std::uint32_t kStepMs = 100;
// A gap longer than this (the host slept, the clock jumped) is counted as
// this long, so one call can never run millions of steps.
constexpr std::uint32_t kMaxCatchUpMs = 3'600'000;
constexpr std::uint64_t kCrankAtMs = 2'000;       // starter engages after power-on
constexpr std::uint64_t kLoadFromMs = 12'000;     // warm-up at idle until then
constexpr std::uint64_t kLoadPeriodMs = 120'000;  // one load cycle, idle to full and back
constexpr double kRunningRpm = 500.0;
constexpr double kAmbientC = 20.0;
constexpr double kHeadTempTauMs = 30'000.0;
constexpr double kSpeedFollow = 0.2;  // fraction of the speed error closed per step

// Lifetime totals a controller fresh from the bench already carries.
constexpr std::uint64_t kInitialTotalRunMs = 123'456'000;
constexpr std::uint64_t kInitialTotalFuelUl = 987'654'000;

constexpr int kFuelTankMl = 5'400;  // what drains the gauge from 95 % to 5 %

std::optional<long long> ParseDecimal(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    unsigned long long magnitude = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (ec != std::errc{} || end != text.data() + text.size() || magnitude > 1'000'000'000ULL) {
        return std::nullopt;
    }
    const auto value = static_cast<long long>(magnitude);
    return negative ? -value : value;
}

std::optional<int> ParseInRange(std::string_view text, int low, int high) {
    const auto value = ParseDecimal(text);
    if (!value || *value < low || *value > high) return std::nullopt;
    return static_cast<int>(*value);
}

std::vector<std::string_view> SplitBlanks(std::string_view text) {
    std::vector<std::string_view> fields;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] == ' ') {
            ++pos;
            continue;
        }
        const std::size_t end = std::min(text.find(' ', pos), text.size());
        fields.push_back(text.substr(pos, end - pos));
        pos = end;
    }
    return fields;
}

void AppendHex(std::string& out, std::uint32_t value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
        out.push_back(kDigits[(value >> shift) & 0xFu]);
    }
}

// One single-number setting with its read command, its write command and the
// range the controller accepts.
struct NumberSetting {
    std::string_view read;
    std::string_view write;
    int Settings::*field;
    int low;
    int high;
};

constexpr NumberSetting kNumberSettings[] = {
    {"tlr", "tl2 ", &Settings::throttleClosedUs, 500, 2500},
    {"tir", "ti2 ", &Settings::throttleIdleUs, 500, 2500},
    {"thr", "th2 ", &Settings::throttleOpenUs, 500, 2500},
    {"tsr", "ts2 ", &Settings::throttleStartPct, 0, 100},
    {"isr", "is ", &Settings::idlingSpeedRpm, 0, 8000},
    {"msr", "ms ", &Settings::maxSpeedRpm, 0, 8000},
    {"fsrr", "fsr ", &Settings::endOfStartingRev, 0, 65535},
    {"fsir", "fsi ", &Settings::fuelIncreasePct, 0, 999},
    {"ftr", "ft ", &Settings::trimCenterUs, 500, 2500},
    {"thrcr", "thrcw ", &Settings::throttleChannel, 1, 24},
    {"strcr", "strcw ", &Settings::starterChannel, 1, 24},
    {"trmcr", "trmcw ", &Settings::fuelTrimChannel, 1, 24},
    {"kilcr", "kilcw ", &Settings::ignitionChannel, 1, 24},
};

// Servo positions the live commands accept, in microseconds.
constexpr int kServoLowUs = 500;
constexpr int kServoHighUs = 2500;

constexpr int kLastNumber = static_cast<int>(kNumberedValues) - 1;

// Table entries are stored as signed 16-bit numbers.
constexpr int kTableLow = -32768;
constexpr int kTableHigh = 32767;

template <std::size_t N>
std::string JoinTable(const std::array<int, N>& values) {
    std::string text;
    for (std::size_t i = 0; i < N; ++i) {
        if (i > 0) text.push_back(' ');
        text += std::to_string(values[i]);
    }
    return text;
}

template <std::size_t N>
bool ParseTable(std::string_view text, std::array<int, N>& out) {
    const auto fields = SplitBlanks(text);
    if (fields.size() != N) return false;
    std::array<int, N> parsed{};
    for (std::size_t i = 0; i < N; ++i) {
        const auto value = ParseInRange(fields[i], kTableLow, kTableHigh);
        if (!value) return false;
        parsed[i] = *value;
    }
    out = parsed;  // all or nothing: a half-applied table is worse than none
    return true;
}

}  // namespace

Settings FactorySettings() {
    Settings s;
    s.throttleClosedUs = 1100;
    s.throttleIdleUs = 1250;
    s.throttleOpenUs = 1900;
    s.throttleStartPct = 30;
    s.idlingSpeedRpm = 2800;
    s.maxSpeedRpm = 7500;
    s.endOfStartingRev = 1200;
    s.fuelIncreasePct = 20;
    s.trimCenterUs = 1500;
    // Fuel correction in percent, richer when cold, leaner when hot.
    s.headTempCompensation = {130, 126, 122, 118, 114, 110, 106, 103,
                              100, 100, 100, 98,  96,  94,  92,  90};
    // Fuel correction in percent, one step per 500 m of altitude.
    s.altitudeCorrection = {100, 97, 94, 91, 88, 85, 82, 79, 76, 73, 70, 67, 64};
    s.throttleChannel = 1;
    s.starterChannel = 2;
    s.fuelTrimChannel = 3;
    s.ignitionChannel = 4;
    s.interfaceCode = 0;
    for (std::size_t n = 0; n < kNumberedValues; ++n) {
        s.numbered[n] = static_cast<std::uint16_t>(n * 100);
    }
    return s;
}

ControllerModel::ControllerModel(std::uint32_t nowMs)
    : working_(FactorySettings()),
      permanent_(working_),
      lastMs_(nowMs),
      totalRunMs_(kInitialTotalRunMs),
      totalFuelUl_(kInitialTotalFuelUl) {}

void ControllerModel::PowerCycle(std::uint32_t nowMs) {
    AdvanceTo(nowMs);
    working_ = permanent_;
    buzzerOn_ = true;
    servoOverrideUs_ = 0;
    pendingMs_ = 0;
    sincePowerOnMs_ = 0;
    speedRpm_ = 0.0;
    runMs_ = 0;
    runFuelUl_ = 0;
    // The head cools only slowly; keep its temperature.
}

void ControllerModel::AdvanceTo(std::uint32_t nowMs) {
    std::uint32_t elapsed = nowMs - lastMs_;  // unsigned: harmless across the wrap
    lastMs_ = nowMs;
    if (elapsed >= 0x8000'0000u) return;  // a clock that went backwards
    pendingMs_ += std::min(elapsed, kMaxCatchUpMs);
    while (pendingMs_ >= kStepMs) {
        Step();
        pendingMs_ -= kStepMs;
    }
}

double ControllerModel::Load() const {
    if (sincePowerOnMs_ < kLoadFromMs) return 0.0;
    const double phase = static_cast<double>((sincePowerOnMs_ - kLoadFromMs) % kLoadPeriodMs) /
                         static_cast<double>(kLoadPeriodMs);
    return 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * phase);
}

bool ControllerModel::Running() const { return speedRpm_ >= kRunningRpm; }

void ControllerModel::Step() {
    sincePowerOnMs_ += kStepMs;
    elapsedMs_ += kStepMs;

    double target = 0.0;
    if (sincePowerOnMs_ >= kCrankAtMs) {
        const double idle = std::clamp(working_.idlingSpeedRpm, 0, 8000);
        const double max = std::clamp(working_.maxSpeedRpm, 0, 8000);
        target = idle;
        if (max > idle) target += 0.9 * Load() * (max - idle);
        target = std::min(target, max);  // the governor never exceeds max speed
    }
    speedRpm_ += (target - speedRpm_) * kSpeedFollow;

    const bool running = Running();
    if (running) {
        // 0.25 ml/s at idle up to 1.5 ml/s at full load.
        const auto fuelUl = static_cast<std::uint64_t>(std::lround(25.0 + 125.0 * Load()));
        runMs_ += kStepMs;
        totalRunMs_ += kStepMs;
        runFuelUl_ += fuelUl;
        totalFuelUl_ += fuelUl;
    }
    const double tempTarget = running ? 90.0 + 60.0 * Load() : kAmbientC;
    headTempC_ += (tempTarget - headTempC_) * (kStepMs / kHeadTempTauMs);
}

bool ControllerModel::IsWideField(std::size_t field) {
    return field == 11 || field == 12 || field == 23 || field == 24;
}

void ControllerModel::SetLive(std::size_t field, double raw) {
    if (field < kMonitorFields) overrides_[field].value = raw;
}

void ControllerModel::SetDrift(std::size_t field, double rawPerS, std::uint32_t nowMs) {
    if (field >= kMonitorFields) return;
    AdvanceTo(nowMs);
    overrides_[field].ratePerS = rawPerS;
    overrides_[field].driftFromMs = elapsedMs_;
}

void ControllerModel::Freeze(std::size_t field, std::uint32_t nowMs) {
    if (field >= kMonitorFields) return;
    AdvanceTo(nowMs);
    overrides_[field].frozen.reset();
    overrides_[field].frozen = MonitorValues()[field];
}

std::array<std::uint32_t, kMonitorFields> ControllerModel::MonitorValues() const {
    auto values = ModelledValues();
    for (std::size_t i = 0; i < kMonitorFields; ++i) {
        const LiveOverride& o = overrides_[i];
        if (o.frozen) {
            values[i] = *o.frozen;
            continue;
        }
        if (!o.value && o.ratePerS == 0) continue;
        const bool wide = IsWideField(i);
        double v = o.value ? *o.value
                   : wide  ? static_cast<double>(values[i])
                           : static_cast<double>(static_cast<std::int16_t>(values[i]));
        v += o.ratePerS * static_cast<double>(elapsedMs_ - o.driftFromMs) / 1000.0;
        // A value past what the field can carry stays at its end, as a
        // sensor at the end of its range would.
        v = std::round(v);
        if (wide) {
            values[i] = static_cast<std::uint32_t>(std::clamp(v, 0.0, 4294967295.0));
        } else {
            values[i] = static_cast<std::uint32_t>(static_cast<std::uint16_t>(
                static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0))));
        }
    }
    return values;
}

std::array<std::uint32_t, kMonitorFields> ControllerModel::ModelledValues() const {
    const bool running = Running();
    const double load = running ? Load() : 0.0;
    // -2..2 mV of noise over a 700 ms cycle: a cycle of 500 ms would show a
    // monitor sampling every 500 ms the same value every time, and a bench
    // plan's heartbeat check would take a live unit for a stuck one.
    const int jitter = static_cast<int>((sincePowerOnMs_ / kStepMs) % 7 % 5) - 2;

    const int throttleIn = static_cast<int>(std::lround(load * 100.0));
    int throttleOut = throttleIn;
    const int span = working_.throttleOpenUs - working_.throttleClosedUs;
    if (servoOverrideUs_ != 0 && span != 0) {
        throttleOut =
            std::clamp((servoOverrideUs_ - working_.throttleClosedUs) * 100 / span, 0, 100);
    }
    const int generatedW =
        running ? static_cast<int>(std::lround(speedRpm_ / 8000.0 * 1600.0 * (0.3 + 0.7 * load)))
                : 0;
    const int consumedW = 20 + (running ? static_cast<int>(std::lround(100.0 + 800.0 * load)) : 0);
    const auto totalFuelMl = static_cast<std::uint32_t>(totalFuelUl_ / 1000);
    // The tank starts nearly full and is refilled whenever it runs low.
    const auto burnedMl =
        static_cast<int>((totalFuelUl_ - kInitialTotalFuelUl) / 1000 % kFuelTankMl);
    const int fuelLevel = 95 - burnedMl / 60;

    // 16-bit fields travel as their two's-complement bit pattern.
    auto s16 = [](int v) { return static_cast<std::uint32_t>(static_cast<std::uint16_t>(v)); };
    return {
        s16(1013),                                                            // 1 hPa
        s16(running ? 250 + static_cast<int>(std::lround(20.0 * load)) : 0),  // 2 kPa
        s16(running ? 138 : 124),                                             // 3 0.1 V
        s16(3300 + jitter),                                                   // 4 mV
        s16(5010 - jitter),                                                   // 5 mV
        s16(12050 + 3 * jitter),                                              // 6 mV
        s16(static_cast<int>(std::lround(headTempC_))),                       // 7 degC
        s16(throttleIn),                                                      // 8 %
        s16(throttleOut),                                                     // 9 %
        s16(working_.trimCenterUs +
            (running ? static_cast<int>(std::lround(40.0 * (load - 0.5))) : 0)),  // 10 us
        s16(static_cast<int>(std::lround(speedRpm_))),                            // 11 rpm
        static_cast<std::uint32_t>(runFuelUl_ / 1000),                            // 12 ml
        static_cast<std::uint32_t>(runMs_ / 1000),                                // 13 s
        s16(running ? 52 : 0),                                                    // 14 0.1 A
        s16(generatedW * 10 / 48),                                                // 15 0.1 A
        s16(0),                                                                   // 16
        s16(0),                                                                   // 17
        s16(running ? 138 : 124),                                                 // 18 0.1 V
        s16(running ? 480 : 0),                                                   // 19 0.1 V
        s16(fuelLevel),                                                           // 20 %
        s16(80),                                                                  // 21 %
        s16(generatedW),                                                          // 22 W
        s16(consumedW),                                                           // 23 W
        static_cast<std::uint32_t>(totalRunMs_ / 1000),                           // 24 s
        totalFuelMl,                                                              // 25 ml
    };
}

std::string ControllerModel::MonitorReply() const {
    const auto values = MonitorValues();
    std::string reply(1, kMonitorStatus);
    for (std::size_t i = 0; i < kMonitorFields; ++i) {
        if (monBlanks_) reply.push_back(' ');
        AppendHex(reply, values[i], IsWideField(i) ? 8 : 4);
    }
    return reply;
}

std::string ControllerModel::TotalReply(std::uint32_t value) const {
    std::string reply{kStatusGood, ' '};
    AppendHex(reply, value, 8);
    return reply;
}

std::string ControllerModel::HandleRead(std::string_view command) const {
    for (const auto& setting : kNumberSettings) {
        if (command == setting.read) return std::to_string(working_.*setting.field);
    }
    if (command == "commr") return std::to_string(working_.interfaceCode);
    if (command == "htar") return JoinTable(working_.headTempCompensation);
    if (command == "har") return JoinTable(working_.altitudeCorrection);
    if (command == "mr") return std::string(kModelReply);
    if (command == "vr") return std::string(kVersionReply);
    if (command == "opidsnread1") return std::string(kSerialTag) + serial_;
    if (command == "MON") return MonitorReply();
    // The totals are the same counters MON carries in fields 22 to 25, so
    // READ and the monitor never disagree about the four summary boxes.
    const auto values = MonitorValues();
    if (command == "TOT") return TotalReply(values[23]);
    if (command == "TFC") return TotalReply(values[24]);
    if (command == "TGE") return TotalReply(values[21]);
    if (command == "TPC") return TotalReply(values[22]);
    return {};
}

std::string ControllerModel::HandleWrite(std::string_view payload) {
    const std::string ok(kReplyOk);
    const std::string rejected(kReplyRejected);

    // A write whose value is missing, malformed or out of range changes
    // nothing and is answered with kReplyRejected.
    for (const auto& setting : kNumberSettings) {
        if (payload.starts_with(setting.write)) {
            const auto value =
                ParseInRange(payload.substr(setting.write.size()), setting.low, setting.high);
            if (!value) return rejected;
            working_.*setting.field = *value;
            return ok;
        }
    }
    if (payload.starts_with("commw ")) {
        const auto code = ParseInRange(payload.substr(6), 0, 5);
        // 3 and 4 name no interface.
        if (!code || *code == 3 || *code == 4) return rejected;
        working_.interfaceCode = *code;
        return ok;
    }
    if (payload.starts_with("hta ")) {
        return ParseTable(payload.substr(4), working_.headTempCompensation) ? ok : rejected;
    }
    if (payload.starts_with("ha ")) {
        return ParseTable(payload.substr(3), working_.altitudeCorrection) ? ok : rejected;
    }

    // Live commands move the servo for the technician to watch; they change
    // no setting. "ts " takes the start position in percent of the travel.
    for (std::string_view live : {"tl ", "ti ", "th "}) {
        if (payload.starts_with(live)) {
            const auto us = ParseInRange(payload.substr(3), kServoLowUs, kServoHighUs);
            if (!us) return rejected;
            servoOverrideUs_ = *us;
            return ok;
        }
    }
    if (payload.starts_with("ts ")) {
        const auto pct = ParseInRange(payload.substr(3), 0, 100);
        if (!pct) return rejected;
        servoOverrideUs_ = working_.throttleClosedUs +
                           (working_.throttleOpenUs - working_.throttleClosedUs) * *pct / 100;
        return ok;
    }

    if (payload.starts_with("ptr ")) {
        const auto number = ParseInRange(payload.substr(4), 0, kLastNumber);
        std::string reply{number ? kStatusGood : kStatusUnknownNumber, ' '};
        AppendHex(reply, number ? working_.numbered[static_cast<std::size_t>(*number)] : 0, 4);
        return reply;
    }
    if (payload.starts_with("ptw ")) {
        const auto fields = SplitBlanks(payload.substr(4));
        if (fields.size() != 2) return rejected;
        const auto number = ParseInRange(fields[0], 0, kLastNumber);
        // Either the signed or the unsigned reading of 16 bits.
        const auto value = ParseInRange(fields[1], -32768, 65535);
        if (!number || !value) return rejected;
        working_.numbered[static_cast<std::size_t>(*number)] = static_cast<std::uint16_t>(*value);
        return ok;
    }
    return std::string(kReplyUnknown);
}

std::string ControllerModel::Handle(std::string_view payload, std::uint32_t nowMs) {
    AdvanceTo(nowMs);

    if (payload == "tf") {
        servoOverrideUs_ = 0;  // the servo follows its input again
        return std::string(kReplyOk);
    }
    if (payload == "bzoff") {
        buzzerOn_ = false;
        return std::string(kReplyOk);
    }
    if (payload == kStoreCommand) {
        permanent_ = working_;
        return std::string(kReplyOk);
    }
    if (payload == kInitCommand) {
        working_ = FactorySettings();
        permanent_ = working_;
        servoOverrideUs_ = 0;
        return std::string(kReplyOk);
    }
    if (auto reply = HandleRead(payload); !reply.empty()) return reply;
    return HandleWrite(payload);
}

}  // namespace zn84::sim
