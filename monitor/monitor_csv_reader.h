#pragma once
// Reads the CSV that `zn84ctl monitor --csv` writes: a "time" column, then
// one "Name [unit]" column per field it was asked for. Each column is mapped
// to its field of the monitor record, so that a reader names the quantity as
// every front end does, whichever log it came from. Pure text work.
#include <string>
#include <string_view>
#include <vector>

namespace zn84 {

struct MonitorCsvColumn {
    int field = -1;    // index in kMonitorFields; -1 for a column the table does not know
    std::string name;  // the field's shown name, or the header's for an unknown column
    std::string unit;  // UTF-8
};

class MonitorCsvReader {
  public:
    // The first line, its line end removed; a UTF-8 byte order mark before
    // it (zn84ctl writes one on Windows) is read as nothing. False when it is
    // not a header zn84ctl writes: "time" first, and every other column
    // "Name [unit]".
    bool ReadHeader(std::string_view line);
    const std::vector<MonitorCsvColumn>& columns() const { return columns_; }

    // One row, its line end removed. `wallMs` gets the time column as a wall
    // clock (read as if it were UTC, so no time zone moves it), `values` one
    // number per column (seconds for h:m:s). False with `error` saying why.
    bool ReadRow(std::string_view line, double& wallMs, std::vector<double>& values,
                 std::string& error) const;

  private:
    std::vector<MonitorCsvColumn> columns_;
};

// Splits one CSV line; a quoted field may hold commas and doubled quotes.
std::vector<std::string> SplitCsvLine(std::string_view line);

// zn84ctl's "YYYY-MM-DDThh:mm:ss.mmm+hh:mm" as milliseconds of the wall
// clock since 1970 (the offset is not applied).
bool ParseMonitorCsvTime(std::string_view text, double& wallMs);

// Milliseconds since 1970 of a civil date and time; false if out of range.
bool WallClockMs(int year, int month, int day, int hour, int minute, int second, int ms,
                 double& out);

// Exactly `count` decimal digits, as in the logs' dates and times.
bool ParseDigits(std::string_view text, std::size_t count, int& value);

// Seconds of "h : m : s" (the dialog) or "h:m:s" (zn84ctl); false if it is not one.
bool ParseHms(std::string_view text, double& seconds);

// A decimal number with blanks around it, as both logs write values.
bool ParseLogNumber(std::string_view text, double& value);

}  // namespace zn84
