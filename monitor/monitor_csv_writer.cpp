/*
 * Builds the monitor CSV text: a header of "name [unit]" cells after "time", then for each sample
 * the time and each chosen field's dialog text with its blanks removed. Each cell is quoted only
 * when it needs it, and each row ends in CRLF.
 */
#include "monitor/monitor_csv_writer.h"

#include <string_view>

namespace zn84 {

std::string MonitorCsvHeaderCell(std::size_t i) {
    const MonitorField& field = kMonitorFields[i];
    std::string cell(field.csvName);
    return cell.append(" [").append(field.unit).append("]");
}

std::string CsvCell(const std::string& text) {
    // Only a comma, quote, CR or LF forces quoting; inside the quotes each quote is doubled, so
    // a"b becomes "a""b".
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::string MonitorCsvHeader(const std::vector<std::size_t>& fields) {
    std::string row = "time";
    // Appended piece by piece ("," + temporary trips GCC 12's -Wrestrict
    // false positive at -O3).
    for (const std::size_t i : fields) row.append(1, ',').append(CsvCell(MonitorCsvHeaderCell(i)));
    return row + "\r\n";
}

std::string MonitorCsvValue(const MonitorRecord& record, std::size_t index) {
    std::string out;
    // Every space is dropped, padding and inner ones alike, so "   12.5" becomes "12.5".
    for (const char c : MonitorValueText(record, index)) {
        if (c != ' ') out += c;
    }
    return out;
}

std::string MonitorCsvRow(const std::string& time, const MonitorRecord& record,
                          const std::vector<std::size_t>& fields) {
    std::string row = CsvCell(time);
    for (const std::size_t i : fields)
        row.append(1, ',').append(CsvCell(MonitorCsvValue(record, i)));
    return row + "\r\n";
}

}  // namespace zn84
