// zn84ctl's monitor CSV read back: each column mapped to its record field
// whichever of its names the header uses, rows as numbers, and what makes a
// line no header or no row.
#include "monitor/monitor_csv_reader.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "monitor/monitor_record.h"

namespace zn84 {
namespace {

// Checks that kMonitorFields has no empty name or unit, no name, key or CSV name used twice, and
// no group without a group name; the reader test below depends on each CSV name leading to exactly
// one field.
TEST(MonitorFields, EveryQuantityHasOneNameUnitKeyAndGroup) {
    std::set<std::string_view> names, keys, csvNames;
    for (const MonitorField& f : kMonitorFields) {
        SCOPED_TRACE(f.name);
        EXPECT_FALSE(f.name.empty());
        EXPECT_FALSE(f.unit.empty());
        EXPECT_TRUE(names.insert(f.name).second) << "name used twice";
        EXPECT_TRUE(keys.insert(f.key).second) << "key used twice";
        EXPECT_TRUE(csvNames.insert(f.csvName).second) << "CSV name used twice";
        EXPECT_FALSE(MonitorGroupName(f.group).empty());
        // The unit the monitor box writes after the value is the same one.
        if (!f.suffix.empty() && f.form != ValueForm::kHms) {
            // The suffix is one byte per character after its first byte, which is skipped. Each
            // byte of 0x80 or above becomes two UTF-8 bytes, so 0xB0 gives 0xC0|(0xB0>>6) = 0xC2
            // and 0x80|(0xB0&0x3F) = 0xB0. The result must then equal the UTF-8 unit.
            std::string shown;
            for (unsigned char c : f.suffix.substr(1)) {
                if (c < 0x80) {
                    shown += static_cast<char>(c);
                } else {
                    shown += static_cast<char>(0xC0 | (c >> 6));
                    shown += static_cast<char>(0x80 | (c & 0x3F));
                }
            }
            EXPECT_EQ(shown, f.unit);
        }
        // A field has the h:m:s unit exactly when its form is kHms, both ways round.
        EXPECT_EQ(f.form == ValueForm::kHms, f.unit == "h:m:s");
    }
}

// ReadHeader takes the time column first, then cells written as "name [unit]". A quoted cell may
// hold a comma. Both names here lead to field 23, and the canonical name is what gets reported. An
// unknown cell is kept with field -1, its own name and its own unit.
TEST(MonitorCsvReader, MapsEachColumnToItsFieldByEitherName) {
    MonitorCsvReader reader;
    // zn84ctl's own names, a shown name, and a column the table does not know.
    ASSERT_TRUE(
        reader.ReadHeader("time,Current1 ( Battery charging ) [A],Total operation time [h:m:s],"
                          "Total operating time [h:m:s],\"Oil, front [\xC2\xB0"
                          "C]\",Head temperature [\xC2\xB0"
                          "C]"));
    // The time cell gets no column, so six header cells give five columns.
    const auto& c = reader.columns();
    ASSERT_EQ(c.size(), 5u);
    struct Want {
        int field;
        const char* name;
        const char* unit;
    };
    // Field numbers are 0-based indices into kMonitorFields; -1 marks a column with no field.
    const Want want[] = {{13, "Current1", "A"},
                         {23, "Total operating time", "h:m:s"},
                         {23, "Total operating time", "h:m:s"},
                         {-1, "Oil, front",
                          "\xC2\xB0"
                          "C"},
                         {6, "Head temperature",
                          "\xC2\xB0"
                          "C"}};
    for (std::size_t i = 0; i < c.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(c[i].field, want[i].field);
        EXPECT_EQ(c[i].name, want[i].name);
        EXPECT_EQ(c[i].unit, want[i].unit);
    }
    // A known name with another unit is another quantity.
    ASSERT_TRUE(reader.ReadHeader("time,Rotation speed [Hz]"));
    // A column matches a field only when both its name and its unit match.
    EXPECT_EQ(reader.columns()[0].field, -1);

    // Rejected: empty, time alone, a capitalised "Time", a cell without a bracketed unit or
    // without a name, a trailing empty cell, and a header of another kind. Each failure leaves
    // columns empty, even after an earlier header was read.
    for (const char* bad : {"", "time", "Time,Rotation speed [rpm]", "time,Rotation speed",
                            "time,[rpm]", "time,Rotation speed [rpm],", "id,name,price"}) {
        EXPECT_FALSE(reader.ReadHeader(bad)) << bad;
        EXPECT_TRUE(reader.columns().empty()) << bad;
    }
}

// zn84ctl.exe begins its CSV with a UTF-8 byte order mark.
TEST(MonitorCsvReader, AByteOrderMarkBeforeTheHeaderIsNothing) {
    MonitorCsvReader reader;
    // The three leading bytes are dropped before the time cell is matched.
    ASSERT_TRUE(
        reader.ReadHeader("\xEF\xBB\xBFtime,Head temperature [\xC2\xB0"
                          "C]"));
    ASSERT_EQ(reader.columns().size(), 1u);
    EXPECT_EQ(reader.columns()[0].name, "Head temperature");
    EXPECT_GE(reader.columns()[0].field, 0);
}

TEST(MonitorCsvReader, ReadsRowsAndSaysWhyOneCannotBeRead) {
    MonitorCsvReader reader;
    ASSERT_TRUE(
        reader.ReadHeader("time,Power supply voltage [V],Operating time [h:m:s],Current3 [A]"));
    // ReadRow gives the time as milliseconds in wall, and one value per column in header order. An
    // h:m:s cell becomes seconds: 01:02:05 is 3600 + 120 + 5 = 3725.
    double wall = 0;
    std::vector<double> values;
    std::string error;
    ASSERT_TRUE(
        reader.ReadRow("2024-01-31T23:59:59.123+01:00,12.3,01:02:05,-0.5", wall, values, error))
        << error;
    // The wall clock as written, the offset not applied.
    EXPECT_EQ(wall, 1706745599123.0);
    // 2024-01-31 00:00 UTC is 1706659200 s; adding 86399 s and .123 gives 1706745599123 ms.
    EXPECT_EQ(values, (std::vector<double>{12.3, 3725, -0.5}));

    struct Case {
        const char* row;
        const char* says;
    };
    // Error column numbers count the time cell as column 1, so "1:2" is in column 3. The field
    // count includes time. Both a blank in place of T and month 13 are refused, and so is "nan".
    const Case cases[] = {
        {"2024-01-31T23:59:59.123+01:00,12.3,01:02:05", "row of 3 fields where the header has 4"},
        {"2024-01-31 23:59:59,12.3,01:02:05,0", "unreadable time"},
        {"2024-13-31T23:59:59.123+01:00,12.3,01:02:05,0", "unreadable time"},
        {"2024-01-31T23:59:59.123+01:00,12.3,1:2,0", "unreadable value \"1:2\" in column 3"},
        {"2024-01-31T23:59:59.123+01:00,12.3,01:02:05,nan", "unreadable value \"nan\" in column 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_FALSE(reader.ReadRow(c.row, wall, values, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST(MonitorCsvReader, HmsFormsOfBothWriters) {
    double s = 0;
    // The spaced form is the dialog's and the tight form is the CSV's. Hours have no upper bound:
    // 1193046·3600 + 28·60 + 15 = 4294967295, the largest 32-bit value.
    EXPECT_TRUE(ParseHms("01 : 02 : 05", s));
    EXPECT_EQ(s, 3725);
    EXPECT_TRUE(ParseHms("1193046:28:15", s));
    EXPECT_EQ(s, 4294967295.0);
    for (const char* bad : {"", "1:2", "a : b : c", "1:2:3:4", "1 : : 3"})
        EXPECT_FALSE(ParseHms(bad, s)) << bad;
}

}  // namespace
}  // namespace zn84
