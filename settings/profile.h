#pragma once
// A settings file as a source of writes: a whole file a restore makes the
// unit hold, or a profile (any subset of the keys, for a product variant)
// that an apply writes; and `--only`, which picks rows of either by key or
// by group.
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings_file.h"

namespace zn84 {

struct SettingsSource {
    SettingValues values;
    std::string serial;  // the unit its header names (BackupSerial); empty for none
    std::vector<std::string> problems;
};

// Reads a settings file completely and checks every value as its write
// would. `whole`: every key must be there (restore); otherwise any subset
// is a profile, but one with no setting at all is refused.
SettingsSource CheckSettingsSource(std::string_view text, bool whole);

// The keys a "KEY|GROUP,..." list names (a group gives all of its keys), in
// the file's key order, each once. An unknown name is a problem, with the
// nearest key or group when there is one near enough.
struct KeySelection {
    std::vector<const SettingKey*> keys;
    std::vector<std::string> problems;
};
KeySelection SelectKeys(std::string_view list);

// The group's name as --only takes it.
std::string_view GroupName(SettingGroup group);

}  // namespace zn84
