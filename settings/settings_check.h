#pragma once
// Checks and comparisons of whole settings files, for a front end that must
// refuse a file before the first byte goes out and say how a unit differs.
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings_file.h"

namespace zn84 {

// What the writes would refuse for every value given: too long for its
// command (its field), Max Speed over its limit. Each problem names its
// line (when the value came from a file) and key.
std::vector<std::string> WriteProblems(const SettingValues& values);

// A settings file read completely: its syntax, every key present once, and
// every value as its write would check it.
ParsedSettings CheckSettingsText(std::string_view text);

// The values a READ gave that a settings file cannot hold (garbage bytes, a
// sign), each named with its key and the bytes the unit answered.
std::vector<std::string> UnitValueProblems(const SettingValues& values);

// Each key whose values differ (as numbers where both are numbers), in the
// file's key order; keys missing from either side are left out.
std::vector<const SettingKey*> DifferingKeys(const SettingValues& a, const SettingValues& b);

// The same comparison between two records of one unit, where a key that
// only one side holds has changed too: a value that could not be read back
// from one of them (bytes no file can hold) is a change, not a gap.
std::vector<const SettingKey*> ChangedKeys(const SettingValues& before, const SettingValues& after);

}  // namespace zn84
