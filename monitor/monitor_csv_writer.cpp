#include "monitor/monitor_csv_writer.h"

#include <array>
#include <string_view>

namespace zn84 {
namespace {

// Names for the four fields the dialog shows in boxes of their own, whose
// captions are labels beside them.
constexpr std::array<std::string_view, 4> kSummaryLabels = {
    "Generated electricity", "Power consumption", "Total operation time", "Total fuel consumption"};
constexpr std::array<std::string_view, 4> kSummaryUnits = {"W", "W", "h:m:s", "ml"};

// The units in the record table are Latin-1 bytes for the dialog; here they
// are UTF-8 text.
std::string Utf8(std::string_view latin1) {
    std::string out;
    for (const char ch : latin1) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

std::string MonitorCsvHeaderCell(std::size_t i) {
    const MonitorField& field = kMonitorFields[i];
    if (field.label.empty()) {
        const std::size_t k = i - (kMonitorFieldCount - kSummaryLabels.size());
        return std::string(kSummaryLabels[k]) + " [" + std::string(kSummaryUnits[k]) + "]";
    }
    std::string_view unit = field.suffix;
    while (!unit.empty() && unit.front() == ' ') unit.remove_prefix(1);
    return std::string(field.label) + " [" + (unit.empty() ? std::string("h:m:s") : Utf8(unit)) +
           "]";
}

std::string CsvCell(const std::string& text) {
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
