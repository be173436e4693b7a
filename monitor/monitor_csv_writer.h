#pragma once
// zn84ctl's monitor log: one CSV row per sample (RFC 4180, CRLF line ends,
// UTF-8), a header row naming each field with its unit, and the values as
// the dialog writes them without their padding. zn84-plot reads this form.
#include <cstddef>
#include <string>
#include <vector>

#include "monitor/monitor_record.h"

namespace zn84 {

// The header cell of MON field `index` (0-based): "Head temperature [°C]".
std::string MonitorCsvHeaderCell(std::size_t index);

// The header row for `fields` (MON field indexes, in order), "time" first,
// with its CRLF.
std::string MonitorCsvHeader(const std::vector<std::size_t>& fields);

// The value of field `index` as a cell: the dialog's text without blanks,
// so that a spreadsheet reads times as times.
std::string MonitorCsvValue(const MonitorRecord& record, std::size_t index);

// One data row: `time` (ISO 8601), then the fields' values, with its CRLF.
std::string MonitorCsvRow(const std::string& time, const MonitorRecord& record,
                          const std::vector<std::size_t>& fields);

// One cell quoted as RFC 4180 needs it.
std::string CsvCell(const std::string& text);

}  // namespace zn84
