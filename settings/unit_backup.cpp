#include "settings/unit_backup.h"

#include <cstdio>
#include <filesystem>

#include "platform/atomic_file.h"
#include "settings/settings_check.h"
#include "settings/settings_file.h"
#include "settings/unit_identity.h"

namespace zn84 {

UnitBackup MakeUnitBackup(const DialogAccess& dlg, std::string_view maker, std::string_view port,
                          const platform::LocalTime& time) {
    const UnitIdentity id = IdentityFromDialog(dlg);
    const std::vector<std::string> header = {
        std::string(maker) + " backup of the unit on " + std::string(port),
        "identification: " + EscapedText(id.line),
        "serial: " + (id.parts.size() == 3 ? EscapedText(id.serial) : std::string("unknown")),
        "time: " + IsoLocalTime(time),
    };
    const SettingValues values = ValuesFromDialog(dlg);
    UnitBackup backup;
    backup.text = FormatSettingsText(values, header);
    // The same checks as restore's, so that the file says beforehand what
    // a restore of it would refuse.
    backup.unrestorable = UnitValueProblems(values);
    if (backup.unrestorable.empty()) backup.unrestorable = CheckSettingsText(backup.text).problems;
    return backup;
}

std::string BackupFileStem(std::string_view serial, const platform::LocalTime& t) {
    std::string stem = serial.empty() ? std::string("unknown") : std::string(serial);
    for (char& c : stem) {
        const bool plain =
            (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!plain) c = '_';
    }
    char when[32];
    std::snprintf(when, sizeof when, "-%04d%02d%02d-%02d%02d%02d-%03d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second, t.millisecond);
    return stem + when;
}

SavedBackup SaveNewBackup(const std::string& folder, std::string_view stem, std::string_view text) {
    // Beyond this many files of one unit in one millisecond something else
    // is wrong; say so rather than loop.
    constexpr int kMostTries = 1000;
    SavedBackup saved;
    // The system's own separator: the path is shown to the user.
    const std::string base =
        folder + static_cast<char>(std::filesystem::path::preferred_separator) + std::string(stem);
    for (int n = 1; n <= kMostTries; ++n) {
        saved.path = base + (n == 1 ? std::string() : "-" + std::to_string(n)) + ".toml";
        saved.error = platform::WriteFileAtomically(saved.path, text, platform::Replace::kNever);
        if (saved.error.empty() || !platform::FileExists(saved.path)) return saved;
    }
    return saved;
}

}  // namespace zn84
