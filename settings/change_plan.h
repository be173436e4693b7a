#pragma once
// What a write of settings will change, worked out before the first byte
// goes out: each setting the file gives against what the unit holds, and
// which settings stay as they are because they belong to the unit (the
// throttle positions, calibrated on one engine). Every front end shows the
// same plan and sends only what it says.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings_file.h"

namespace zn84 {

// The throttle positions (closed, idle, open) are set on each engine by
// calibration; copied to another engine they open or close its throttle
// wrongly, so they travel only when asked.
bool IsCalibration(const SettingKey& key);

// Whose settings a file holds, from the serial numbers.
enum class FileOrigin {
    kThisUnit,   // the file names the unit being written
    kOtherUnit,  // it names another unit (or the unit gave no serial number)
    kNoUnit,     // it names none: a profile, a file written by hand, the command line
};
FileOrigin OriginOf(const std::string& fileSerial, const std::string& unitSerial);

struct PlanRequest {
    const SettingValues* file = nullptr;  // the values to write
    const SettingValues* unit = nullptr;  // what the unit holds (a READ)
    std::string fileSerial;               // escaped, as BackupSerial gives it; empty for none
    std::string unitSerial;               // escaped; empty when the unit gave none
    // A profile (apply): without a serial number it is for a product
    // variant, not an engine, so its calibration is held back too.
    bool profile = false;
    bool withCalibration = false;
    // The keys --only picked; nullptr for all.
    const std::vector<const SettingKey*>* only = nullptr;
};

enum class RowFate { kChange, kSame, kHeldBack };

struct PlanRow {
    const SettingKey* key = nullptr;
    SettingValue unit;  // what the unit holds (no items when it was not read)
    SettingValue file;
    RowFate fate = RowFate::kSame;
};

struct ChangePlan {
    std::vector<PlanRow> rows;  // each selected setting the file gives, in the file's key order
    SettingValues toWrite;      // changed and unchanged rows: what is sent and verified
    std::size_t changed = 0;
    std::size_t unchanged = 0;
    std::size_t heldBack = 0;
    FileOrigin origin = FileOrigin::kNoUnit;
    // Lines that say whose file it is and why settings are held back.
    std::vector<std::string> notes;
};

ChangePlan MakeChangePlan(const PlanRequest& request);

// The plan as a person reads it: its notes, a table of the settings that
// change or are held back (setting, the unit's value, the value to write,
// headed `source`: "file", or "given" for the command line), and a line
// with the counts. Each line ends with a newline.
std::string FormatChangePlan(const ChangePlan& plan, std::string_view source = "file");

}  // namespace zn84
