// zn84ctl's monitor CSV written and read back in one process: every field
// of every sensor selection comes back as the number the dialog shows, in
// the column of its own field.
#include <gtest/gtest.h>

#include <bitset>
#include <cmath>
#include <string>
#include <vector>

#include "monitor/monitor_csv_reader.h"
#include "monitor/monitor_csv_writer.h"
#include "monitor/monitor_record.h"

namespace zn84 {
namespace {

// With digits of 4, a raw 16-bit value is read as signed, so 0x8000 is -32768. Other fields are
// 32-bit.
MonitorRecord Extremes(bool low) {
    MonitorRecord r;
    r.complete = true;
    for (std::size_t i = 0; i < kMonitorFieldCount; ++i) {
        // The ends of each field's range: -32768 and 32767, 0 and 4294967295.
        r.values[i] =
            kMonitorFields[i].digits == 4 ? (low ? 0x8000u : 0x7FFFu) : (low ? 0u : 0xFFFFFFFFu);
    }
    return r;
}

TEST(MonitorCsvRoundTrip, EveryFieldComesBackInItsColumn) {
    // The worked reply holds 25 hex fields: 4-digit fields, then 8-digit ones where the field is
    // 32-bit.
    const MonitorRecord worked = DecodeMonitorReply(
        "M 03F5 00FA 007B 0CE4 1392 2F12 0055 002D 002F 05F0 1964 000004D2 00000E8D 0034 0069 0000 "
        "0000 "
        "0082 007D 0050 004B 015E 0078 00061A80 000F1206");
    ASSERT_TRUE(worked.complete);
    // Each bit selects one sensor: none, the first two, all eight, and only the first and last.
    for (const unsigned selection : {0x00u, 0x03u, 0xFFu, 0x81u}) {
        SCOPED_TRACE(selection);
        std::vector<std::size_t> fields;
        for (std::size_t i = 0; i < kMonitorFieldCount; ++i) {
            const bool sensor = kMonitorFields[i].sensorBox != 0;
            // Non-sensor fields are always written. The sensor field at index i uses bit i - 13;
            // the test is reached only for sensor fields.
            if (!sensor || std::bitset<kSensorCount>(selection).test(i - 13)) fields.push_back(i);
        }
        std::string header = MonitorCsvHeader(fields);
        ASSERT_EQ(header.substr(header.size() - 2), "\r\n");
        MonitorCsvReader reader;
        // The writer ends the header with CRLF and the reader takes a line without it, so two
        // bytes are cut. The same cut is made to each row below.
        ASSERT_TRUE(reader.ReadHeader(header.substr(0, header.size() - 2))) << header;
        ASSERT_EQ(reader.columns().size(), fields.size());
        for (std::size_t k = 0; k < fields.size(); ++k) {
            EXPECT_EQ(reader.columns()[k].field, static_cast<int>(fields[k]));
            EXPECT_EQ(reader.columns()[k].name, kMonitorFields[fields[k]].name);
        }
        // The worked record plus the low and high ends of every field.
        for (const MonitorRecord& record : {worked, Extremes(true), Extremes(false)}) {
            const std::string row = MonitorCsvRow("2024-01-31T23:59:59.123+01:00", record, fields);
            double wall = 0;
            std::vector<double> values;
            std::string error;
            ASSERT_TRUE(reader.ReadRow(row.substr(0, row.size() - 2), wall, values, error))
                << error << "\n"
                << row;
            // The +01:00 offset is not applied on the way back either.
            EXPECT_EQ(wall, 1706745599123.0);
            for (std::size_t k = 0; k < fields.size(); ++k) {
                // The number the dialog's text for the field stands for.
                const std::string text = MonitorValueText(record, fields[k]);
                double want = 0;
                if (kMonitorFields[fields[k]].form == ValueForm::kHms) {
                    ASSERT_TRUE(ParseHms(text, want));
                } else {
                    ASSERT_TRUE(ParseLogNumber(text, want)) << text;
                }
                EXPECT_EQ(values[k], want) << kMonitorFields[fields[k]].name;
            }
        }
    }
}

}  // namespace
}  // namespace zn84
