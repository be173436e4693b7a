/*
 * Turns settings-file text into a SettingsSource of values, problems and the header's serial, and
 * resolves an --only list against the setting keys and their groups. Both walk the catalogue
 * through SettingKeys and kSettingGroups, and neither sends anything.
 */
#include "settings/profile.h"

#include <algorithm>

#include "settings/plain_text.h"
#include "settings/settings_check.h"
#include "settings/unit_backup.h"

namespace zn84 {

SettingsSource CheckSettingsSource(std::string_view text, bool whole) {
    SettingsSource source;
    // A whole file goes through the full check. A profile is parsed in partial mode and then gets
    // each value's write problems added, plus a refusal when it names no setting.
    ParsedSettings parsed = whole ? CheckSettingsText(text) : ParseSettingsText(text, false);
    if (!whole) {
        for (std::string& p : WriteProblems(parsed.values)) parsed.problems.push_back(std::move(p));
        if (parsed.values.empty() && parsed.problems.empty())
            parsed.problems.emplace_back("the file gives no setting");
    }
    source.values = std::move(parsed.values);
    source.problems = std::move(parsed.problems);
    // The serial is taken from the text whether or not problems were found.
    source.serial = BackupSerial(text);
    return source;
}

std::string_view GroupName(SettingGroup group) {
    for (const SettingGroupName& g : kSettingGroups) {
        if (g.group == group) return g.name;
    }
    return {};
}

KeySelection SelectKeys(std::string_view list) {
    KeySelection selection;
    // Marks are kept by key index and collected only at the end. So keys come out in catalogue
    // order, and a key named twice, or by both key and group, appears once.
    std::vector<bool> chosen(SettingKeys().size(), false);
    std::vector<std::string_view> known;
    for (const SettingKey& key : SettingKeys()) known.push_back(key.key);
    // Key names and group names both feed the "did you mean" suggestion.
    for (const SettingGroupName& g : kSettingGroups) known.push_back(g.name);
    while (true) {
        const auto comma = list.find(',');
        const std::string_view name = Trim(list.substr(0, comma));
        bool found = false;
        for (std::size_t i = 0; i < SettingKeys().size(); ++i) {
            const SettingKey& key = SettingKeys()[i];
            if (key.key == name || GroupName(key.group) == name) {
                chosen[i] = true;
                found = true;
            }
        }
        if (!found) {
            std::string problem = "--only: unknown key or group \"" + EscapedText(name) + "\"";
            if (const std::string_view near = NearestName(name, known); !near.empty())
                problem.append("; did you mean ").append(near).append("?");
            selection.problems.push_back(std::move(problem));
        }
        // The last item has no comma after it, which ends the loop.
        if (comma == std::string_view::npos) break;
        list = list.substr(comma + 1);
    }
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        if (chosen[i]) selection.keys.push_back(&SettingKeys()[i]);
    }
    return selection;
}

}  // namespace zn84
