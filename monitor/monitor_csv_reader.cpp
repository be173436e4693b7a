/*
 * Parses the monitor CSV, and the number and time texts that both logs hold. ReadHeader checks
 * that the first cell is "time" and splits every other cell into a name and a unit at its last
 * bracket. It looks each name and unit up in kMonitorFields and keeps one column per cell. ReadRow
 * then needs exactly one cell per kept column plus the time. It reads the time by fixed character
 * positions and reads each value as h:m:s seconds or as a plain number, chosen by the column's
 * unit, so ReadHeader must succeed first.
 */
#include "monitor/monitor_csv_reader.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "monitor/monitor_record.h"
#include "settings/plain_text.h"

namespace zn84 {

namespace {

// Days since 1970-01-01 of a civil date (Howard Hinnant's algorithm).
long long DaysFromCivil(int y, int m, int d) {
    // January and February become months 10 and 11 of the previous year, counted from 0 at March,
    // so a leap day falls last in the shifted year and doy needs no leap test.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // March gives (153·0+2)/5 = 0 and April (153·1+2)/5 = 31, so the integer division yields each
    // month's starting day.
    const unsigned doy = (153u * static_cast<unsigned>(m + (m > 2 ? -3 : 9)) + 2u) / 5u +
                         static_cast<unsigned>(d) - 1u;
    const unsigned doe = yoe * 365u + yoe / 4u - yoe / 100u + doy;
    // 146097 days make one 400-year era; subtracting 719468 moves day 0 from the shifted
    // calendar's start to the Unix epoch.
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// "Name [unit]"; false without a unit in brackets at the end.
bool NameAndUnit(std::string_view text, std::string& name, std::string& unit) {
    // The last '[' is taken, so a name may hold brackets of its own; "Head temperature [°C]" gives
    // "Head temperature" and "°C".
    const std::size_t open = text.rfind('[');
    if (text.empty() || text.back() != ']' || open == std::string_view::npos) return false;
    name = std::string(Trim(text.substr(0, open)));
    unit = std::string(text.substr(open + 1, text.size() - open - 2));
    return !name.empty() && !unit.empty();
}

// The field a header column stands for: zn84ctl's own name for it, or the
// shown name (a CSV written with the shown names reads the same).
int FieldOf(const std::string& name, const std::string& unit) {
    for (std::size_t i = 0; i < kMonitorFields.size(); ++i) {
        const MonitorField& f = kMonitorFields[i];
        // A column matches only when the unit is identical too; the first matching entry wins, and
        // -1 marks a column the table does not know.
        if (f.unit == unit && (f.csvName == name || f.name == name)) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

bool ParseDigits(std::string_view text, std::size_t count, int& value) {
    // The length must match exactly and no sign is accepted; callers keep count small enough for
    // int, and ParseHms allows at most nine digits.
    if (text.size() != count) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

bool WallClockMs(int y, int mo, int d, int h, int mi, int s, int ms, double& out) {
    // Each part is range-checked on its own, seconds 0–60 and milliseconds 0–999; the year is
    // passed through unchecked.
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 ||
        s > 60 || ms < 0 || ms > 999) {
        return false;
    }
    out = static_cast<double>(DaysFromCivil(y, mo, d)) * 86400000.0 + h * 3600000.0 + mi * 60000.0 +
          s * 1000.0 + ms;
    return true;
}

bool ParseMonitorCsvTime(std::string_view t, double& wallMs) {
    int y, mo, d, h, mi, s, ms;
    // Separators sit at fixed positions 4, 7, 10, 13, 16 and 19, with milliseconds in 20–22;
    // anything from 23 on, the offset, is ignored, so the clock is taken as written.
    if (t.size() < 23 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' ||
        t[16] != ':' || t[19] != '.') {
        return false;
    }
    if (!ParseDigits(t.substr(0, 4), 4, y) || !ParseDigits(t.substr(5, 2), 2, mo) ||
        !ParseDigits(t.substr(8, 2), 2, d) || !ParseDigits(t.substr(11, 2), 2, h) ||
        !ParseDigits(t.substr(14, 2), 2, mi) || !ParseDigits(t.substr(17, 2), 2, s) ||
        !ParseDigits(t.substr(20, 3), 3, ms)) {
        return false;
    }
    return WallClockMs(y, mo, d, h, mi, s, ms, wallMs);
}

bool ParseHms(std::string_view text, double& seconds) {
    double parts[3];
    for (int i = 0; i < 3; ++i) {
        // The first two parts end at a colon and the last takes the rest; each is trimmed, so "1 :
        // 02 : 03" and "1:02:03" both give 3723 seconds.
        const std::size_t colon = i < 2 ? text.find(':') : text.size();
        if (colon == std::string_view::npos) return false;
        const std::string_view part = Trim(text.substr(0, colon));
        int v = 0;
        // Minutes and seconds are not limited to 59.
        if (part.empty() || part.size() > 9 || !ParseDigits(part, part.size(), v)) return false;
        parts[i] = v;
        text = i < 2 ? text.substr(colon + 1) : std::string_view{};
    }
    seconds = parts[0] * 3600.0 + parts[1] * 60.0 + parts[2];
    return true;
}

bool ParseLogNumber(std::string_view text, double& value) {
    text = Trim(text);
    if (text.empty()) return false;
    // What both logs write -- a sign, up to 15 digits, maybe a point and
    // decimals -- read directly: a week of rows holds 23 million of them.
    // The quotient of two exact integers is the double nearest the text,
    // as from_chars would give it.
    {
        std::size_t i = text.front() == '-' ? 1 : 0;
        std::int64_t digits = 0;
        int count = 0, decimals = -1;
        // The loop stops at a character that is neither a digit nor the first point, or after a
        // 16th digit; 15 digits stay below 2^53, so digits converts to a double exactly.
        for (; i < text.size() && count <= 15; ++i) {
            const char c = text[i];
            if (c >= '0' && c <= '9') {
                digits = digits * 10 + (c - '0');
                ++count;
                if (decimals >= 0) ++decimals;
            } else if (c == '.' && decimals < 0) {
                decimals = 0;
            } else {
                break;
            }
        }
        // "-12.5" gives digits 125 and decimals 1, so 125 / 10 = 12.5, then negated; texts such as
        // "5.", "+3", "1e3" or 16 digits fall through to from_chars.
        if (i == text.size() && count > 0 && count <= 15 && decimals != 0) {
            static constexpr double kPowers[] = {1,   1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
            value = static_cast<double>(digits) / kPowers[decimals < 0 ? 0 : decimals];
            if (text.front() == '-') value = -value;
            return true;
        }
    }
    // from_chars accepts no leading '+', so it is dropped here; an "inf" or "nan" text parses but
    // is refused by the finite check.
    if (text.front() == '+') text.remove_prefix(1);
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

std::vector<std::string> SplitCsvLine(std::string_view line) {
    // Starting with one empty field turns an empty line into one empty field and a trailing comma
    // into one more.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

bool MonitorCsvReader::ReadHeader(std::string_view line) {
    // Cleared first, so columns() is empty after a false return.
    columns_.clear();
    const auto fields = SplitCsvLine(WithoutUtf8Bom(line));
    if (fields.size() < 2 || fields[0] != "time") return false;
    for (std::size_t i = 1; i < fields.size(); ++i) {
        MonitorCsvColumn column;
        if (!NameAndUnit(fields[i], column.name, column.unit)) {
            columns_.clear();
            return false;
        }
        // An unknown column keeps the header's name with field -1; a known one takes the table's
        // shown name, whichever of its names the header used.
        column.field = FieldOf(column.name, column.unit);
        if (column.field >= 0)
            column.name = kMonitorFields[static_cast<std::size_t>(column.field)].name;
        columns_.push_back(std::move(column));
    }
    return true;
}

bool MonitorCsvReader::ReadRow(std::string_view line, double& wallMs, std::vector<double>& values,
                               std::string& error) const {
    const auto fields = SplitCsvLine(line);
    // One cell more than the columns, for the time: 3 columns need 4 cells, and a trailing comma
    // would make 5.
    if (fields.size() != columns_.size() + 1) {
        error = "row of " + std::to_string(fields.size()) + " fields where the header has " +
                std::to_string(columns_.size() + 1);
        return false;
    }
    if (!ParseMonitorCsvTime(fields[0], wallMs)) {
        error = "unreadable time \"" + fields[0] + "\"";
        return false;
    }
    values.resize(columns_.size());
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        // Only the unit h:m:s selects seconds parsing; every other unit is read as a plain number.
        const bool ok = columns_[i].unit == "h:m:s" ? ParseHms(fields[i + 1], values[i])
                                                    : ParseLogNumber(fields[i + 1], values[i]);
        if (!ok) {
            // Columns count from 1 with the time as column 1, so value i is column i + 2.
            error = "unreadable value \"" + fields[i + 1] + "\" in column " + std::to_string(i + 2);
            return false;
        }
    }
    return true;
}

}  // namespace zn84
