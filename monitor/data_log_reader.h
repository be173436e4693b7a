#pragma once
// Reads the data log the dialog writes (monitor/data_log): its header, and
// each row's date and time, running count, PC time and value texts. Each
// header column is mapped to its field of the monitor record. Pure text
// work; what the values become is the reader's caller's affair.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zn84 {

// "DATE,TIME,Number,Number,PC TIME(ms)" before the values of every row.
inline constexpr std::size_t kDataLogPrefixFields = 5;

struct DataLogColumn {
    int field = -1;    // index in kMonitorFields
    std::string name;  // UTF-8, as the header has it, without its unit
    std::string unit;  // UTF-8 ("°C", "h:m:s"); empty when the header gives none
};

// Whether `line` (with its line end, or without it) is the data log's
// header, byte for byte as the writer writes it.
bool IsDataLogHeader(std::string_view line);

// The header's value columns, in row order.
const std::vector<DataLogColumn>& DataLogHeaderColumns();

// How many record fields come before the sensors in a row, and how many
// summary fields end it; the sensors chosen come between.
std::size_t DataLogEngineFieldCount();
std::size_t DataLogSummaryFieldCount();

struct DataLogRow {
    double wallMs = 0;  // DATE and TIME as a wall clock read as UTC; NaN when unreadable
    double pcMs = 0;    // PC TIME(ms); NaN when unreadable
    double count = 0;   // the running count (the second "Number")
    // Every field of the row, the prefix first; values from
    // kDataLogPrefixFields on. Views into the line read.
    std::vector<std::string_view> fields;
};

// One row with its line end (",\r\n"). False with `error` saying why it
// cannot be used (cut short, a wrong number of fields, no readable count or
// time). `row` keeps its room from row to row.
bool ReadDataLogRow(std::string_view line, DataLogRow& row, std::string& error);

}  // namespace zn84
