// Profiles, --only and the plan of a write: which rows a file gives, which
// stay with the unit, and how the plan reads.
#include "settings/change_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/profile.h"
#include "settings/unit_backup.h"

namespace zn84 {
namespace {

// Collects each selected key's name in the order SelectKeys returned them, so EXPECT_EQ checks
// order as well as content.
std::vector<std::string> Names(const std::vector<const SettingKey*>& keys) {
    std::vector<std::string> names;
    for (const SettingKey* key : keys) names.emplace_back(key->key);
    return names;
}

// The cases show that the output order is not the order of the list: "max_speed_rpm,speeds" gives
// idling_speed_rpm first and max_speed_rpm only once. In "comm_interface, tables" the table keys
// come before comm_interface, and the blank after the comma is accepted.
TEST(KeySelection, NamesKeysAndGroupsInFileOrderEachOnce) {
    struct Case {
        const char* list;
        std::vector<std::string> keys;
        std::string problem;  // a part of the one problem, or empty
    };
    // A misspelt name yields a suggestion, and the known names beside it are still selected. A
    // trailing comma counts as an empty name and is reported as one problem.
    const Case cases[] = {
        {"speeds", {"idling_speed_rpm", "max_speed_rpm"}, ""},
        {"throttle",
         {"throttle_closed_us", "throttle_idle_us", "throttle_open_us", "trim_center_us"},
         ""},
        {"max_speed_rpm,speeds", {"idling_speed_rpm", "max_speed_rpm"}, ""},
        {"comm_interface, tables",
         {"head_temp_compensation", "altitude_correction", "comm_interface"},
         ""},
        {"sped", {}, "unknown key or group \"sped\"; did you mean speeds?"},
        {"speeds,idle_speed_rpm",
         {"idling_speed_rpm", "max_speed_rpm"},
         "\"idle_speed_rpm\"; did you mean idling_speed_rpm?"},
        {"engine", {}, "unknown key or group \"engine\""},
        {"speeds,", {"idling_speed_rpm", "max_speed_rpm"}, "unknown key or group \"\""},
    };
    for (const Case& c : cases) {
        const KeySelection s = SelectKeys(c.list);
        EXPECT_EQ(Names(s.keys), c.keys) << c.list;
        if (c.problem.empty()) {
            EXPECT_TRUE(s.problems.empty()) << c.list << ": " << s.problems.front();
        } else {
            ASSERT_EQ(s.problems.size(), 1u) << c.list;
            EXPECT_NE(s.problems[0].find(c.problem), std::string::npos) << s.problems[0];
        }
    }
    // "engine" lies too far from every key and group name for a suggestion, so its problem carries
    // no "did you mean".
    EXPECT_EQ(SelectKeys("engine").problems[0].find("did you mean"), std::string::npos);
}

// The group sizes summing to the number of keys, and all groups together selecting every key, mean
// no key sits in two groups and none is left out of every group.
TEST(KeySelection, TheGroupsTogetherNameEverySettingOnce) {
    std::size_t total = 0;
    std::string all;
    for (const SettingGroupName& g : kSettingGroups) {
        const KeySelection s = SelectKeys(g.name);
        EXPECT_FALSE(s.keys.empty()) << g.name;
        total += s.keys.size();
        // Builds "a,b,c" from the group names, with a comma only before the second and later
        // names.
        all += std::string(all.empty() ? "" : ",") + std::string(g.name);
    }
    EXPECT_EQ(total, SettingKeys().size());
    EXPECT_EQ(SelectKeys(all).keys.size(), SettingKeys().size());
}

// Comment lines, blank lines and trailing comments are allowed, and the profile yields exactly its
// two values. It has no backup header, so it has no serial.
TEST(SettingsSource, AProfileIsAnySubsetAWholeFileIsEveryKey) {
    const std::string profile =
        "# for the 120 kg variant\n\nidling_speed_rpm = 2900  # a bit higher\nmax_speed_rpm = "
        "7000\n";
    const SettingsSource p = CheckSettingsSource(profile, false);
    EXPECT_TRUE(p.problems.empty()) << p.problems.front();
    EXPECT_EQ(p.values.size(), 2u);
    EXPECT_EQ(p.serial, "");
    // Refused as a restore would refuse it: not whole, or a value no write sends.
    EXPECT_FALSE(CheckSettingsSource(profile, true).problems.empty());
    // 9000 is above the limit, so it yields exactly one problem, which names the 8000 rpm bound.
    const SettingsSource over = CheckSettingsSource("max_speed_rpm = 9000\n", false);
    ASSERT_EQ(over.problems.size(), 1u);
    EXPECT_NE(over.problems[0].find("8000rpm or less"), std::string::npos) << over.problems[0];
    // A text of comments alone is refused with exactly this message.
    const SettingsSource empty = CheckSettingsSource("# nothing here\n", false);
    ASSERT_EQ(empty.problems.size(), 1u);
    EXPECT_EQ(empty.problems[0], "the file gives no setting");
}

// The serial comes only from "# serial:" comment lines before the first setting; a UTF-8 byte
// order mark and CRLF ends are passed over. "unknown" gives an empty serial.
TEST(SettingsSource, TheSerialNumberComesFromTheBackupHeaderOnly) {
    struct Case {
        std::string text;
        std::string serial;
    };
    const Case cases[] = {
        {"# zn84ctl backup\n# serial: 00999999\n# time: x\nidling_speed_rpm = 1\n", "00999999"},
        {"\xEF\xBB\xBF# serial: 00999999\r\nidling_speed_rpm = 1\r\n", "00999999"},
        {"# serial: unknown\nidling_speed_rpm = 1\n", ""},
        {"idling_speed_rpm = 1\n# serial: 00999999\n", ""},  // a comment among the settings
        {"idling_speed_rpm = 1\n", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(BackupSerial(c.text), c.serial) << c.text;
}

// Builds a SettingValues map in which each key holds its single value as one item.
SettingValues Values(std::initializer_list<std::pair<const char*, const char*>> items) {
    SettingValues values;
    for (const auto& [k, v] : items) values[k].items = {v};
    return values;
}

// Unit and file differ in throttle_idle_us and idling_speed_rpm only. A file of this unit
// therefore gives 2 changed and 2 unchanged. For another unit's file or a profile,
// throttle_closed_us and throttle_idle_us are held back, leaving 1 changed (idling) and 1
// unchanged (trim), unless withCalibration is set.
TEST(ChangePlan, TheThrottlePositionsStayWithTheirUnitUnlessAsked) {
    const SettingValues unit = Values({{"throttle_closed_us", "1100"},
                                       {"throttle_idle_us", "1250"},
                                       {"trim_center_us", "1500"},
                                       {"idling_speed_rpm", "2800"}});
    const SettingValues file = Values({{"throttle_closed_us", "1100"},
                                       {"throttle_idle_us", "1300"},
                                       {"trim_center_us", "1500"},
                                       {"idling_speed_rpm", "3000"}});
    struct Case {
        const char* what;
        std::string fileSerial;
        bool profile;
        bool withCalibration;
        FileOrigin origin;
        std::size_t changed, unchanged, heldBack;
    };
    const Case cases[] = {
        {"own backup", "00412783", false, false, FileOrigin::kThisUnit, 2, 2, 0},
        {"own backup applied", "00412783", true, false, FileOrigin::kThisUnit, 2, 2, 0},
        {"other unit's", "00999999", false, false, FileOrigin::kOtherUnit, 1, 1, 2},
        {"other unit's applied", "00999999", true, false, FileOrigin::kOtherUnit, 1, 1, 2},
        {"other unit's, asked", "00999999", false, true, FileOrigin::kOtherUnit, 2, 2, 0},
        {"whole file naming no unit", "", false, false, FileOrigin::kNoUnit, 2, 2, 0},
        {"profile", "", true, false, FileOrigin::kNoUnit, 1, 1, 2},
        {"profile, asked", "", true, true, FileOrigin::kNoUnit, 2, 2, 0},
    };
    for (const Case& c : cases) {
        PlanRequest request;
        request.file = &file;
        request.unit = &unit;
        request.fileSerial = c.fileSerial;
        request.unitSerial = "00412783";
        request.profile = c.profile;
        request.withCalibration = c.withCalibration;
        const ChangePlan plan = MakeChangePlan(request);
        EXPECT_EQ(plan.origin, c.origin) << c.what;
        EXPECT_EQ(plan.changed, c.changed) << c.what;
        EXPECT_EQ(plan.unchanged, c.unchanged) << c.what;
        EXPECT_EQ(plan.heldBack, c.heldBack) << c.what;
        // Nothing held back is ever written; the rest all is, changed or not.
        EXPECT_EQ(plan.toWrite.size(), c.changed + c.unchanged) << c.what;
        // throttle_idle_us reaches toWrite exactly in the cases where nothing is held back.
        EXPECT_EQ(plan.toWrite.contains("throttle_idle_us"), c.heldBack == 0) << c.what;
        // trim_center_us is written in every case, so it is not one of the held-back calibrations.
        EXPECT_TRUE(plan.toWrite.contains("trim_center_us")) << c.what << ": not a calibration";
    }

    // A unit that gives no serial number cannot be the file's.
    PlanRequest request;
    request.file = &file;
    request.unit = &unit;
    request.fileSerial = "00412783";
    EXPECT_EQ(MakeChangePlan(request).origin, FileOrigin::kOtherUnit);
}

// The tested behaviour: --only limits the plan to the throttle and speed keys, and the table lists
// only rows whose values differ. max_speed_rpm (7500 on both) is counted as unchanged but not
// shown. throttle_idle_us is held back because the serials differ, and throttle_channel lies
// outside the selection.
TEST(ChangePlan, ReadsAsATableOfWhatChangesWithBothSerialNumbers) {
    const SettingValues unit = Values({{"throttle_idle_us", "1250"},
                                       {"idling_speed_rpm", "2800"},
                                       {"max_speed_rpm", "7500"},
                                       {"throttle_channel", "1"}});
    const SettingValues file = Values({{"throttle_idle_us", "1300"},
                                       {"idling_speed_rpm", "3000"},
                                       {"max_speed_rpm", "7500"},
                                       {"throttle_channel", "12"}});
    // The selection must outlive the call, since the request keeps only a pointer to it.
    const std::vector<const SettingKey*> only = SelectKeys("throttle,speeds").keys;
    PlanRequest request;
    request.file = &file;
    request.unit = &unit;
    request.fileSerial = "00999999";
    request.unitSerial = "00412783";
    request.only = &only;
    const ChangePlan plan = MakeChangePlan(request);
    EXPECT_EQ(FormatChangePlan(plan),
              "the file is unit 00999999's; this is unit 00412783\n"
              "the throttle positions (closed, idle, open) are calibrated on each engine: held "
              "back, this unit keeps its own; --with-calibration writes the file's\n"
              "  setting           unit  file\n"
              "  throttle_idle_us  1250  1300  held back\n"
              "  idling_speed_rpm  2800  3000\n"
              "1 to change, 1 unchanged, 1 held back\n");
    EXPECT_FALSE(plan.toWrite.contains("throttle_channel")) << "--only left it out";

    // With no --only, matching serials and identical values, the plan prints neither the origin
    // lines nor a table, only the counts: all 4 keys unchanged.
    request.only = nullptr;
    request.fileSerial = "00412783";
    const SettingValues same = unit;
    request.file = &same;
    EXPECT_EQ(FormatChangePlan(MakeChangePlan(request)), "0 to change, 4 unchanged, 0 held back\n");
}

}  // namespace
}  // namespace zn84
