#include "settings/unit_backup.h"

#include <cstdio>
#include <filesystem>

#include "platform/atomic_file.h"
#include "settings/plain_text.h"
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

std::string BackupSerial(std::string_view text) {
    constexpr std::string_view kSerialLine = "# serial: ";
    text = WithoutUtf8Bom(text);
    // Only the header counts: the comment lines before the first setting.
    while (!text.empty()) {
        const auto nl = text.find('\n');
        std::string_view line = Trim(text.substr(0, nl));
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        if (line.empty()) continue;
        if (!line.starts_with('#')) break;
        if (!line.starts_with(kSerialLine)) continue;
        const std::string_view serial = Trim(line.substr(kSerialLine.size()));
        return serial == "unknown" ? std::string() : std::string(serial);
    }
    return {};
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
