/*
 * Checks a whole settings file against what the writes would refuse, and compares settings records
 * key by key. WriteProblems loads every value into an in-memory dialog first, then plans each
 * write against that dialog, so a check sees the same payloads and refusals Save would.
 * CheckSettingsText runs the parser with every key required and appends these write problems after
 * the parser's own. DifferingKeys and ChangedKeys share one comparison that walks keys in file
 * order and differ only in whether a key held by one side alone counts.
 */
#include "settings/settings_check.h"

#include "settings/memory_dialog.h"

namespace zn84 {

// All values go into the dialog before any write is planned, since a plan reads the controls as
// they stand; FindSettingKey is dereferenced unchecked, so every name must be a known key, which
// holds for values the parser accepted.
std::vector<std::string> WriteProblems(const SettingValues& values) {
    MemoryDialog dlg;
    for (const auto& [name, value] : values) ValueToDialog(dlg, *FindSettingKey(name), value);
    std::vector<std::string> problems;
    for (const auto& [name, value] : values) {
        const PlannedWrite write = PlanSettingWrite(dlg, *FindSettingKey(name));
        if (write.refusal.empty()) continue;
        problems.push_back(
            (value.line > 0 ? "line " + std::to_string(value.line) + ": " : std::string()) + name +
            ": " + write.refusal);
    }
    return problems;
}

ParsedSettings CheckSettingsText(std::string_view text) {
    // Passing true makes a key the file lacks a problem too.
    ParsedSettings parsed = ParseSettingsText(text, true);
    for (std::string& p : WriteProblems(parsed.values)) parsed.problems.push_back(std::move(p));
    return parsed;
}

std::vector<std::string> UnitValueProblems(const SettingValues& values) {
    std::vector<std::string> problems;
    for (const SettingKey& key : SettingKeys()) {
        const auto it = values.find(key.key);
        if (it == values.end()) continue;
        // Only the first bad item of a key is reported, so a table with several unusable replies
        // gives one problem for that key.
        for (const std::string& item : it->second.items) {
            if (UnitNumber(item)) continue;
            problems.push_back(std::string(key.key) + ": the unit answered \"" + EscapedText(item) +
                               "\", which is not a number a settings file can hold");
            break;
        }
    }
    return problems;
}

namespace {

std::vector<const SettingKey*> Compare(const SettingValues& a, const SettingValues& b,
                                       bool oneSidedDiffers) {
    std::vector<const SettingKey*> keys;
    for (const SettingKey& key : SettingKeys()) {
        const auto x = a.find(key.key);
        const auto y = b.find(key.key);
        const bool inA = x != a.end();
        const bool inB = y != b.end();
        // Both present: compared as the controller holds them. Present on one side only: counts
        // only when oneSidedDiffers. Present on neither: never listed.
        if (inA && inB ? !SameSettingValue(x->second, y->second) : oneSidedDiffers && inA != inB)
            keys.push_back(&key);
    }
    return keys;
}

}  // namespace

std::vector<const SettingKey*> DifferingKeys(const SettingValues& a, const SettingValues& b) {
    return Compare(a, b, false);
}

std::vector<const SettingKey*> ChangedKeys(const SettingValues& before,
                                           const SettingValues& after) {
    return Compare(before, after, true);
}

}  // namespace zn84
