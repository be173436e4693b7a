#pragma once
// The ZN84 controller as the tool sees it: settings behind read and write
// commands, a working set and a permanent set, identification, running totals,
// numbered values and the live "MON" record. Pure: no I/O, and time comes in
// as an argument, so every reply is reproducible.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zn84::sim {

// Reply contents. The tool never examines them, but they make a log readable.
inline constexpr std::string_view kReplyOk = "OK";
inline constexpr std::string_view kReplyRejected = "NG";  // known command, unusable value
inline constexpr std::string_view kReplyUnknown = "ER";   // no such command

inline constexpr std::size_t kHeadTempPoints = 16;
inline constexpr std::size_t kAltitudePoints = 13;
inline constexpr std::size_t kNumberedValues = 64;  // "ptr"/"ptw" numbers 0..63
inline constexpr std::size_t kMonitorFields = 25;

struct Settings {
    int throttleClosedUs = 0;
    int throttleIdleUs = 0;
    int throttleOpenUs = 0;
    int throttleStartPct = 0;
    int idlingSpeedRpm = 0;
    int maxSpeedRpm = 0;
    int endOfStartingRev = 0;
    int fuelIncreasePct = 0;
    int trimCenterUs = 0;
    std::array<int, kHeadTempPoints> headTempCompensation{};
    std::array<int, kAltitudePoints> altitudeCorrection{};
    int throttleChannel = 0;
    int starterChannel = 0;
    int fuelTrimChannel = 0;
    int ignitionChannel = 0;
    int interfaceCode = 0;  // 0 PWM, 1 S.BUS2, 2 RS485, 5 S.BUS
    std::array<std::uint16_t, kNumberedValues> numbered{};

    bool operator==(const Settings&) const = default;
};

// What "ppi9417" restores, and what a new controller holds.
Settings FactorySettings();

class ControllerModel {
  public:
    // `nowMs` is the controller's power-on time on the caller's millisecond
    // clock; later calls pass the same clock, which may wrap at 2^32.
    explicit ControllerModel(std::uint32_t nowMs = 0);

    // Answers one command payload at time `nowMs` and applies its effect.
    // Every payload gets a reply; unknown ones get kReplyUnknown.
    std::string Handle(std::string_view payload, std::uint32_t nowMs);

    // Switching the controller off and on: the working settings are reloaded
    // from the permanent set, the engine stops and the per-run counters
    // (MON fields 12 and 13) restart; the lifetime totals are kept.
    void PowerCycle(std::uint32_t nowMs);

    // Whether each MON field is preceded by one blank (the tool accepts both).
    void SetMonBlanks(bool on) { monBlanks_ = on; }
    bool MonBlanks() const { return monBlanks_; }

    // The serial number "opidsnread1" reports (default 00412783), so that a
    // bench of several simulated units can be told apart.
    void SetSerialNumber(std::string serial) { serial_ = std::move(serial); }

    // Live values a test can set, so that a bench plan's limits can fail:
    // field `field` (0-based, MON order) shows `raw` (in the field's own
    // steps: tenths for a tenths field, seconds for a time) from now on ...
    void SetLive(std::size_t field, double raw);
    // ... moves by `rawPerS` each second of the simulator's clock from now
    // on (added to the set or the modelled value; power cycles do not stop it) ...
    void SetDrift(std::size_t field, double rawPerS, std::uint32_t nowMs);
    // ... or keeps the value it has now (a heartbeat that stops).
    void Freeze(std::size_t field, std::uint32_t nowMs);

    const Settings& Working() const { return working_; }
    const Settings& Permanent() const { return permanent_; }
    bool BuzzerOn() const { return buzzerOn_; }
    // The servo position a live throttle command holds; 0 once handed back.
    int ServoOverrideUs() const { return servoOverrideUs_; }

    // The 25 MON values as they stand now, 16-bit fields as their bit pattern.
    std::array<std::uint32_t, kMonitorFields> MonitorValues() const;

    // Whether field `field` is one of the four 32-bit counters (else a
    // signed 16-bit value).
    static bool IsWideField(std::size_t field);

  private:
    struct LiveOverride {
        std::optional<double> value;  // in the field's steps
        double ratePerS = 0;
        std::uint64_t driftFromMs = 0;  // on the simulator's clock (elapsedMs_)
        std::optional<std::uint32_t> frozen;
    };
    std::array<std::uint32_t, kMonitorFields> ModelledValues() const;

    void AdvanceTo(std::uint32_t nowMs);
    void Step();
    double Load() const;
    bool Running() const;

    std::string HandleRead(std::string_view command) const;
    std::string HandleWrite(std::string_view payload);
    std::string MonitorReply() const;
    std::string TotalReply(std::uint32_t value) const;

    Settings working_;
    Settings permanent_;
    bool monBlanks_ = false;
    std::string serial_ = "00412783";
    bool buzzerOn_ = true;     // the controller beeps from power-on until "bzoff"
    int servoOverrideUs_ = 0;  // set by the live throttle commands, 0 = none

    // Engine simulation, advanced in fixed steps so that the state at a given
    // time does not depend on how often the tool asked.
    std::uint32_t lastMs_ = 0;
    std::uint32_t pendingMs_ = 0;
    std::uint64_t sincePowerOnMs_ = 0;
    std::uint64_t elapsedMs_ = 0;  // since the model was made; power cycles keep counting
    std::array<LiveOverride, kMonitorFields> overrides_{};
    double speedRpm_ = 0.0;
    double headTempC_ = 20.0;
    std::uint64_t runMs_ = 0;
    std::uint64_t runFuelUl_ = 0;
    std::uint64_t totalRunMs_ = 0;
    std::uint64_t totalFuelUl_ = 0;
};

}  // namespace zn84::sim
