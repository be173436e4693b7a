#pragma once
// Reads the monitor logs this project writes -- the dialog's data log and the
// CSV of `zn84ctl monitor` -- into one series of rows for plotting. No Qt:
// the plot window, the PNG export and the tests share it.
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "monitor/data_log_reader.h"
#include "monitor/monitor_csv_reader.h"
#include "monitor/monitor_record.h"
#include "plot/core/column_values.h"

namespace zn84::plot {

enum class LogFormat { kUnknown, kDataLog, kMonitorCsv };

struct LogColumn {
    int field = -1;    // the monitor record's field (kMonitorFields), -1 when the file does not say
    std::string name;  // UTF-8, without its unit: the field's one shown name when it is known
    std::string unit;  // UTF-8 as the file gives it ("°C", "h:m:s"); empty when unnamed
    bool named = true;    // false: the file's header has no name for these values
    ColumnValues values;  // one per row; NaN where a row had no such value

    std::string Title() const { return unit.empty() ? name : name + " (" + unit + ")"; }
};

struct LogError {
    std::string file;
    std::size_t line = 0;  // 1-based; 0 when it concerns the whole file
    std::string message;

    std::string Text() const;
};

struct LogSeries {
    // Milliseconds of each row: the wall clock of DATE and TIME (as if it
    // were UTC, so no time zone moves it), or PC TIME(ms) when a file lacks
    // a readable date. Which one is `clockIsWallTime`.
    std::vector<double> timeMs;
    bool clockIsWallTime = true;
    std::vector<double> pcTimeMs;  // PC TIME(ms) of each row, NaN where a file has none
    std::vector<LogColumn> columns;
    std::size_t rows = 0;
    std::size_t skippedRows = 0;     // cut short or unreadable
    std::vector<LogError> notes;     // what a reader should know but that did not stop it
    std::vector<std::string> files;  // in the order their rows were joined

    // Index of the column with this title (or name), or -1.
    int Find(std::string_view title) const;
    // Room for `rows` rows in every column, present and to come: a week of
    // logging grown by doubling would hold twice its size for a moment.
    void Reserve(std::size_t rows);
    std::size_t reserved = 0;
};

// Reads one file as it grows: bytes go in as they arrive, whole lines come
// out as rows. Follow mode and whole-file reads use the same code.
class LogFileParser {
  public:
    explicit LogFileParser(std::string path);

    // Takes the next bytes of the file. False on a fault that ends reading
    // (error() says which); rows before it stay in `out`.
    bool Feed(std::string_view bytes, LogSeries& out);
    // No more bytes will come: a line without its end is a row cut short.
    bool Finish(LogSeries& out);

    bool ended() const { return ended_; }  // the data log's closing NUL was seen
    LogFormat format() const { return format_; }
    std::size_t rowsRead() const { return rowsRead_; }
    // The data log's running count (its second "Number") of the first row.
    double firstCount() const { return firstCount_; }
    const LogError& error() const { return error_; }
    const std::string& path() const { return path_; }

  private:
    bool Line(std::string_view line, LogSeries& out);
    bool EndPendingLine(LogSeries& out);
    bool Header(std::string_view line);
    void DataLogRow(std::string_view line, LogSeries& out);
    void MonitorCsvRow(std::string_view line, LogSeries& out);
    void Skip(LogSeries& out, std::string message);
    int Column(LogSeries& out, std::size_t headerIndex, int field);
    bool Fail(std::string message);
    // Column indexes in `out` for a data-log row of `values` values.
    const std::vector<int>& DataLogLayout(std::size_t values, LogSeries& out);

    std::string path_;
    std::string name_;  // the file's name without its folder, for messages
    LogFormat format_ = LogFormat::kUnknown;
    std::string pending_;  // a line whose end has not arrived yet
    std::size_t line_ = 0;
    std::size_t rowsRead_ = 0;
    bool ended_ = false;
    bool trailingNoted_ = false;
    double firstCount_ = 0;
    LogError error_;
    MonitorCsvReader csv_;
    std::vector<int> csvColumns_;  // zn84ctl CSV: column index per field after "time"
    std::map<std::size_t, std::vector<int>> layouts_;
    // Kept between rows, so a row costs no allocation.
    zn84::DataLogRow row_;
    std::vector<double> values_;
};

// Adds one row to `out`: `values[i]` goes to column `columns[i]`.
void AppendRow(LogSeries& out, double wallMs, double pcMs, const std::vector<int>& columns,
               const std::vector<double>& values);

// Where a column is drawn: its field's group ("Temperatures", "Speeds",
// ...); a column the table does not know goes with the fields of its unit,
// or last, to "Unnamed". The index is the chart's place, top to bottom.
std::size_t GroupIndexOf(const LogColumn& column);
inline constexpr std::size_t kGroupCount = kMonitorGroupCount + 1;
std::string_view GroupName(std::size_t group);
std::string_view GroupOf(const LogColumn& column);
// Lifetime totals dwarf what one run changes: not drawn unless asked for.
bool IsLifetimeTotal(const LogColumn& column);
// The titles of the columns a new view leaves out: the lifetime totals.
std::set<std::string> DefaultHiddenTitles();
// Whether every value of the column is a whole number (counts, int fields).
bool IsWholeNumber(const LogColumn& column);

// Every file in `paths` (a folder stands for its *.CSV and *.csv files),
// joined in the order of their first rows: by time, then by the running
// count (the data log's second "Number"). Files that cannot be read are left
// out and named in `errors`.
struct LoadResult {
    LogSeries series;
    std::vector<LogError> errors;
};
LoadResult LoadLogs(const std::vector<std::string>& paths);

// The files a path stands for, sorted by name; a file stands for itself.
std::vector<std::string> ExpandPaths(const std::vector<std::string>& paths,
                                     std::vector<LogError>& errors);

using zn84::ParseHms;

}  // namespace zn84::plot
