// The settings checksum: the same for values the controller holds alike
// (a READ and the file written from it), different for any change, and
// read back from the text a record prints.
#include "settings/settings_checksum.h"

#include <gtest/gtest.h>

#include <string>

namespace zn84 {
namespace {

SettingValues AllValues() {
    // Each setting its own value, channels and the interface ones they take.
    SettingValues values;
    std::size_t k = 0;
    for (const SettingKey& key : SettingKeys()) {
        SettingValue v;
        const std::size_t n = key.table ? key.table->fieldIds.size() : 1;
        for (std::size_t i = 0; i < n; ++i) v.items.push_back(std::to_string(10 + k + i));
        if (key.channel) v.items = {std::to_string(1 + k % 24)};
        values[std::string(key.key)] = v;
        ++k;
    }
    values["comm_interface"].items = {"5"};
    values["idling_speed_rpm"].items = {"1100"};
    return values;
}

TEST(SettingsChecksum, SameForWhatTheControllerHoldsAlike) {
    const SettingValues base = AllValues();
    const std::uint64_t sum = SettingsChecksum(base);
    SettingValues padded = base;
    padded["idling_speed_rpm"].items = {" 1100"};  // as the unit answers it
    padded["altitude_correction"].items[0] = "0" + base.at("altitude_correction").items[0];
    padded["max_speed_rpm"].line = 12;  // where a file gave it does not count
    EXPECT_EQ(SettingsChecksum(padded), sum);

    // The snapshot a READ leaves gives the checksum of the READ.
    const ParsedSettings parsed = ParseSettingsText(FormatSettingsText(padded, {}), true);
    ASSERT_TRUE(parsed.problems.empty()) << parsed.problems.front();
    EXPECT_EQ(SettingsChecksum(parsed.values), sum);
}

TEST(SettingsChecksum, AnyChangeGivesAnother) {
    const SettingValues base = AllValues();
    const std::uint64_t sum = SettingsChecksum(base);
    const struct {
        const char* what;
        void (*change)(SettingValues&);
    } cases[] = {
        {"a value", [](SettingValues& v) { v["idling_speed_rpm"].items = {"1101"}; }},
        {"a table's last field",
         [](SettingValues& v) { v["altitude_correction"].items.back() = "0"; }},
        {"a key missing", [](SettingValues& v) { v.erase("comm_interface"); }},
        {"a text no number", [](SettingValues& v) { v["throttle_channel"].items = {"1 "}; }},
        {"a field fewer", [](SettingValues& v) { v["altitude_correction"].items.pop_back(); }},
        {"two values swapped",
         [](SettingValues& v) { std::swap(v["throttle_idle_us"], v["throttle_open_us"]); }},
    };
    for (const auto& c : cases) {
        SettingValues changed = base;
        c.change(changed);
        EXPECT_NE(SettingsChecksum(changed), sum) << c.what;
    }
    // Digits moved from one field to the next: the same bytes in a row.
    SettingValues a = base, b = base;
    a["head_temp_compensation"].items[0] = "12";
    a["head_temp_compensation"].items[1] = "3";
    b["head_temp_compensation"].items[0] = "1";
    b["head_temp_compensation"].items[1] = "23";
    EXPECT_NE(SettingsChecksum(a), SettingsChecksum(b));
    // A key the catalogue does not know is no setting of the unit.
    SettingValues extra = base;
    extra["not_a_setting"].items = {"1"};
    EXPECT_EQ(SettingsChecksum(extra), sum);
}

TEST(SettingsChecksum, TextReadsBackAsTyped) {
    const std::uint64_t sum = 0x0123456789abcdefull;
    EXPECT_EQ(ChecksumText(sum), "0123-4567-89ab-cdef");
    for (const char* typed : {"0123-4567-89ab-cdef", "0123456789ABCDEF", "0123 4567 89aB cdef"})
        EXPECT_EQ(ParseChecksumText(typed), sum) << typed;
    for (const char* bad : {"", "0123-4567-89ab-cde", "0123-4567-89ab-cdef0", "0123-4567-89ab-cdeg",
                            "0x0123456789abcdef"})
        EXPECT_FALSE(ParseChecksumText(bad)) << bad;
}

}  // namespace
}  // namespace zn84
