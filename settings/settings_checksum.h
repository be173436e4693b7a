#pragma once
// One short number for a unit's settings, so a printed record and the unit
// can be compared later without the whole file: it tells change, it is no
// protection against anyone (FNV-1a, 64 bits).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "settings/settings_file.h"

namespace zn84 {

// Over every setting in Save's order, each value as the controller holds
// it (" 1100" and "1100" give one checksum, so a READ and the snapshot
// file written from it agree). A key missing from `values` counts as
// missing, never as some value.
std::uint64_t SettingsChecksum(const SettingValues& values);

// "1a2b-3c4d-5e6f-7a8b": sixteen lowercase hex digits in groups of four.
std::string ChecksumText(std::uint64_t checksum);

// A checksum as a person types it back: sixteen hex digits, any case,
// with or without the dashes or blanks between groups; nothing otherwise.
std::optional<std::uint64_t> ParseChecksumText(std::string_view text);

}  // namespace zn84
