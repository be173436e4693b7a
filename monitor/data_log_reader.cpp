#include "monitor/data_log_reader.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "monitor/data_log.h"
#include "monitor/monitor_csv_reader.h"
#include "monitor/monitor_record.h"
#include "settings/plain_text.h"

namespace zn84 {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

void Split(std::string_view line, std::vector<std::string_view>& fields) {
    // A plain loop: fields of a few characters cost more in calls to a
    // library search than in looking at their characters.
    fields.clear();
    const char* const begin = line.data();
    const char* const end = begin + line.size();
    const char* start = begin;
    for (const char* c = begin; c != end; ++c) {
        if (*c == ',') {
            fields.emplace_back(start, static_cast<std::size_t>(c - start));
            start = c + 1;
        }
    }
    fields.emplace_back(start, static_cast<std::size_t>(end - start));
}

// DATE "YYYYMMDD" and TIME "hhmmssmmm" of a data-log row.
bool DataLogTime(std::string_view date, std::string_view time, double& out) {
    int y, md, hm, s, ms;
    if (date.size() != 8 || !ParseDigits(date.substr(0, 4), 4, y) ||
        !ParseDigits(date.substr(4), 4, md))
        return false;
    if (time.size() != 9 || !ParseDigits(time.substr(0, 4), 4, hm) ||
        !ParseDigits(time.substr(4, 2), 2, s) || !ParseDigits(time.substr(6, 3), 3, ms)) {
        return false;
    }
    return WallClockMs(y, md / 100, md % 100, hm / 100, hm % 100, s, ms, out);
}

// Header bytes are the data log's Latin-1-like bytes; the degree sign is the
// two bytes 0x81 0x8B there.
std::string HeaderText(std::string_view bytes) {
    constexpr std::string_view kDegree = "\x81\x8B";
    std::string out;
    std::size_t from = 0;
    for (std::size_t at; (at = bytes.find(kDegree, from)) != std::string_view::npos;
         from = at + kDegree.size()) {
        out += Utf8FromLatin1(bytes.substr(from, at - from)) + "\xC2\xB0";
    }
    return out + Utf8FromLatin1(bytes.substr(from));
}

// "Name(unit)" of the data log's header.
void NameAndUnit(std::string_view text, std::string& name, std::string& unit) {
    const std::size_t at = text.rfind('(');
    if (!text.empty() && text.back() == ')' && at != std::string_view::npos) {
        name = std::string(Trim(text.substr(0, at)));
        unit = std::string(text.substr(at + 1, text.size() - at - 2));
    } else {
        name = std::string(Trim(text));
        unit.clear();
    }
}

std::vector<DataLogColumn> ReadHeaderColumns() {
    const std::string_view header = kLogHeader;
    std::vector<std::string_view> fields;
    Split(header.substr(0, header.size() - 3), fields);  // without ",\r\n"
    std::vector<DataLogColumn> columns;
    for (std::size_t i = kDataLogPrefixFields; i < fields.size(); ++i) {
        DataLogColumn column;
        NameAndUnit(HeaderText(fields[i]), column.name, column.unit);
        columns.push_back(std::move(column));
    }
    // The header names the fields before the sensors, the default sensors
    // and the summary fields, in the record's order: the last ones are the
    // record's last, the others its first.
    const std::size_t summary = DataLogSummaryFieldCount();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const std::size_t fromEnd = columns.size() - i;
        columns[i].field = static_cast<int>(fromEnd <= summary ? kMonitorFieldCount - fromEnd : i);
    }
    return columns;
}

}  // namespace

bool IsDataLogHeader(std::string_view line) {
    // Compared with the writer's own header, byte for byte: a change to it
    // shows up here and in the tests rather than as wrongly labelled plots.
    const std::string_view header = kLogHeader;
    const std::string_view withoutEnd = header.substr(0, header.size() - 2);
    return line == header || line == withoutEnd ||
           (line.size() + 1 == header.size() && line.back() == '\n' &&
            line.substr(0, line.size() - 1) == withoutEnd);
}

const std::vector<DataLogColumn>& DataLogHeaderColumns() {
    static const std::vector<DataLogColumn> columns = ReadHeaderColumns();
    return columns;
}

std::size_t DataLogEngineFieldCount() {
    std::size_t n = 0;
    while (n < kMonitorFields.size() && kMonitorFields[n].sensorBox == 0) ++n;
    return n;
}

std::size_t DataLogSummaryFieldCount() {
    return static_cast<std::size_t>(
        std::count_if(kMonitorFields.begin(), kMonitorFields.end(),
                      [](const MonitorField& f) { return f.summaryBox != 0; }));
}

bool ReadDataLogRow(std::string_view line, DataLogRow& row, std::string& error) {
    // Every whole row ends in ",\r\n"; anything less is a row cut short.
    if (line.size() < 3 || line.substr(line.size() - 3) != ",\r\n") {
        error = "row cut short";
        return false;
    }
    Split(line.substr(0, line.size() - 3), row.fields);
    const std::size_t engine = DataLogEngineFieldCount();
    const std::size_t summary = DataLogSummaryFieldCount();
    if (row.fields.size() < kDataLogPrefixFields + engine + summary ||
        row.fields.size() > kDataLogPrefixFields + engine + kSensorCount + summary) {
        error = "row of " + std::to_string(row.fields.size()) + " fields";
        return false;
    }
    if (!DataLogTime(row.fields[0], row.fields[1], row.wallMs)) row.wallMs = kNaN;
    if (!ParseLogNumber(row.fields[4], row.pcMs)) row.pcMs = kNaN;
    if (!ParseLogNumber(row.fields[3], row.count) ||
        (std::isnan(row.wallMs) && std::isnan(row.pcMs))) {
        error = "row without a readable count or time";
        return false;
    }
    return true;
}

}  // namespace zn84
