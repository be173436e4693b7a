/*
 * Builds the plan a settings write follows and prints it. MakeChangePlan settles whose file it is
 * with OriginOf, then walks SettingKeys, keeps each key the file gives and --only selected,
 * compares it with the unit's value and sorts it into change, same or held back; Notes explains
 * the origin and any hold. FormatChangePlan works only from the finished plan.
 */
#include "settings/change_plan.h"

#include <algorithm>

#include "settings/catalogue.h"

namespace zn84 {

// Matches by address, so only a key whose value points at these very rows counts.
bool IsCalibration(const SettingKey& key) {
    return key.value == &settings::kThrottleClosed || key.value == &settings::kThrottleIdle ||
           key.value == &settings::kThrottleOpen;
}

FileOrigin OriginOf(const std::string& fileSerial, const std::string& unitSerial) {
    // An empty file serial gives kNoUnit even when the unit gave none; a file serial against an
    // empty unit serial differs, giving kOtherUnit.
    if (fileSerial.empty()) return FileOrigin::kNoUnit;
    return fileSerial == unitSerial ? FileOrigin::kThisUnit : FileOrigin::kOtherUnit;
}

namespace {

constexpr std::string_view kPositions = "the throttle positions (closed, idle, open)";

std::vector<std::string> Notes(const PlanRequest& request, FileOrigin origin, bool hold,
                               bool calibrationGiven) {
    std::vector<std::string> notes;
    const std::string unit = request.unitSerial.empty()
                                 ? std::string("this unit gave no serial number")
                                 : "this is unit " + request.unitSerial;
    if (origin == FileOrigin::kOtherUnit)
        notes.push_back("the file is unit " + request.fileSerial + "'s; " + unit);
    // Without a position among the selected keys only the origin note is given; with one, at most
    // one of the branches below adds a line, and a file of this unit adds none.
    if (!calibrationGiven) return notes;
    if (hold && origin == FileOrigin::kOtherUnit) {
        notes.push_back(std::string(kPositions) +
                        " are calibrated on each engine: held back, this unit keeps its own; "
                        "--with-calibration writes the file's");
    } else if (hold) {
        notes.push_back("the file names no unit: " + std::string(kPositions) +
                        " are held back, as a profile is for a variant, not an engine; "
                        "--with-calibration writes them");
    } else if (request.withCalibration && origin != FileOrigin::kThisUnit) {
        notes.push_back("--with-calibration: " + std::string(kPositions) + " are written too");
    }
    return notes;
}

}  // namespace

ChangePlan MakeChangePlan(const PlanRequest& request) {
    ChangePlan plan;
    plan.origin = OriginOf(request.fileSerial, request.unitSerial);
    // Positions are held back, unless asked for, in a file of another unit or a profile naming
    // none; a serial-less file that is not a profile, such as command-line values, writes them.
    const bool hold =
        !request.withCalibration && (plan.origin == FileOrigin::kOtherUnit ||
                                     (plan.origin == FileOrigin::kNoUnit && request.profile));
    bool calibrationGiven = false;
    for (const SettingKey& key : SettingKeys()) {
        const auto given = request.file->find(key.key);
        if (given == request.file->end()) continue;
        // The --only list holds pointers, so this matches by address against the entries of
        // SettingKeys().
        if (request.only &&
            std::find(request.only->begin(), request.only->end(), &key) == request.only->end())
            continue;
        PlanRow row;
        row.key = &key;
        row.file = given->second;
        if (const auto held = request.unit->find(key.key); held != request.unit->end())
            row.unit = held->second;
        // Counts only keys that passed both filters, so an --only without positions brings no
        // position note.
        calibrationGiven = calibrationGiven || IsCalibration(key);
        if (hold && IsCalibration(key)) {
            row.fate = RowFate::kHeldBack;
            ++plan.heldBack;
        } else {
            // A value not read from the unit has no items and is always a change. Held-back rows
            // never reach toWrite; unchanged ones do, so they are sent and verified too.
            const bool same = !row.unit.items.empty() && SameSettingValue(row.unit, row.file);
            row.fate = same ? RowFate::kSame : RowFate::kChange;
            ++(same ? plan.unchanged : plan.changed);
            plan.toWrite.emplace(std::string(key.key), row.file);
        }
        plan.rows.push_back(std::move(row));
    }
    plan.notes = Notes(request, plan.origin, hold, calibrationGiven);
    return plan;
}

std::string FormatChangePlan(const ChangePlan& plan, std::string_view source) {
    std::string text;
    for (const std::string& note : plan.notes) text += note + "\n";
    struct Line {
        std::string setting, unit, file, remark;
    };
    std::vector<Line> lines = {{"setting", "unit", std::string(source), ""}};
    for (const PlanRow& row : plan.rows) {
        if (row.fate == RowFate::kSame) continue;
        lines.push_back(
            {std::string(row.key->key), row.unit.items.empty() ? "?" : SettingValueText(row.unit),
             SettingValueText(row.file), row.fate == RowFate::kHeldBack ? "held back" : ""});
    }
    // With only the heading line, nothing changes or is held back and the table is left out; the
    // counts line follows regardless.
    if (lines.size() > 1) {
        std::size_t w1 = 0, w2 = 0, w3 = 0;
        for (const Line& l : lines) {
            w1 = std::max(w1, l.setting.size());
            w2 = std::max(w2, l.unit.size());
            w3 = std::max(w3, l.file.size());
        }
        for (const Line& l : lines) {
            // Each column is padded to its widest entry, heading included, plus two blanks: with a
            // widest setting of 12 characters the heading "setting" gets 12 - 7 + 2 = 7 blanks.
            // The remark column is added only when there is one.
            std::string line = "  " + l.setting + std::string(w1 - l.setting.size() + 2, ' ') +
                               l.unit + std::string(w2 - l.unit.size() + 2, ' ') + l.file;
            if (!l.remark.empty()) line += std::string(w3 - l.file.size() + 2, ' ') + l.remark;
            text += line + "\n";
        }
    }
    text += std::to_string(plan.changed) + " to change, " + std::to_string(plan.unchanged) +
            " unchanged, " + std::to_string(plan.heldBack) + " held back\n";
    return text;
}

}  // namespace zn84
