#include "plot/core/log_reader.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <thread>
#include <tuple>

#include "monitor/data_log_reader.h"
#include "monitor/monitor_record.h"
#include "settings/plain_text.h"

namespace zn84::plot {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// No line either format writes comes near this; a file without line ends
// (a binary one) is refused here instead of being held in memory whole.
constexpr std::size_t kLongestLine = 64 * 1024;
// Notes about single rows stop here, so a damaged file cannot flood the list.
constexpr std::size_t kRowNotes = 5;

bool IsHmsUnit(std::string_view unit) { return unit == "h:m:s"; }

// The column of a field (or, for one the table does not know, of a name
// and unit), made when the first row needs it.
int ColumnFor(LogSeries& out, int field, const std::string& name, const std::string& unit,
              bool named) {
    LogColumn column;
    column.field = field;
    if (field >= 0) {
        const MonitorField& f = kMonitorFields[static_cast<std::size_t>(field)];
        column.name = f.name;
        column.unit = f.unit;
    } else {
        column.name = name;
        column.unit = unit;
    }
    for (std::size_t i = 0; i < out.columns.size(); ++i) {
        const LogColumn& c = out.columns[i];
        if (field >= 0 ? c.field == field
                       : (c.field < 0 && c.name == column.name && c.unit == column.unit)) {
            return static_cast<int>(i);
        }
    }
    column.named = named;
    column.values.reserve(std::max(out.reserved, out.rows));
    column.values.AppendMissing(out.rows);
    out.columns.push_back(std::move(column));
    return static_cast<int>(out.columns.size() - 1);
}

}  // namespace

std::string LogError::Text() const {
    return line == 0 ? file + ": " + message : file + ":" + std::to_string(line) + ": " + message;
}

void LogSeries::Reserve(std::size_t n) {
    reserved = n;
    timeMs.reserve(n);
    pcTimeMs.reserve(n);
    for (auto& c : columns) c.values.reserve(n);
}

int LogSeries::Find(std::string_view title) const {
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].Title() == title || columns[i].name == title) return static_cast<int>(i);
    }
    return -1;
}

void AppendRow(LogSeries& out, double wallMs, double pcMs, const std::vector<int>& columns,
               const std::vector<double>& values) {
    // Each value to its column; a column named twice keeps the later value,
    // a column not named gets a NaN.
    const std::size_t row = out.rows;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        auto& column = out.columns[static_cast<std::size_t>(columns[i])].values;
        if (column.size() > row) {
            column.Set(row, values[i]);
        } else {
            column.push_back(values[i]);
        }
    }
    for (auto& column : out.columns) {
        if (column.values.size() == row) column.values.push_back(kNaN);
    }
    // The wall clock as long as every row has one; the first row without it
    // turns the whole series over to the PC clock.
    out.pcTimeMs.push_back(pcMs);
    if (out.clockIsWallTime && std::isnan(wallMs) && !std::isnan(pcMs)) {
        out.clockIsWallTime = false;
        out.timeMs = out.pcTimeMs;
        out.timeMs.pop_back();
    }
    out.timeMs.push_back(out.clockIsWallTime ? wallMs : pcMs);
    ++out.rows;
}

LogFileParser::LogFileParser(std::string path) : path_(std::move(path)) {
    name_ = std::filesystem::path(path_).filename().string();
    error_.file = name_;
}

bool LogFileParser::Fail(std::string message) {
    error_ = {name_, line_, std::move(message)};
    return false;
}

void LogFileParser::Skip(LogSeries& out, std::string message) {
    ++out.skippedRows;
    if (out.skippedRows <= kRowNotes) out.notes.push_back({name_, line_, std::move(message)});
}

bool LogFileParser::Feed(std::string_view bytes, LogSeries& out) {
    if (ended_) {
        if (!bytes.empty() && !trailingNoted_) {
            out.notes.push_back({name_, line_, "bytes after the end of the closed log ignored"});
            trailingNoted_ = true;
        }
        return true;
    }
    // Looked for once per block, not once per line: a block holds hundreds
    // of lines.
    std::size_t nul = bytes.find('\0');
    while (!bytes.empty()) {
        const std::size_t nl = bytes.find('\n');
        if (nul != std::string_view::npos && (nl == std::string_view::npos || nul < nl)) {
            // The data log's end mark: what comes before it on its line was
            // cut short by whatever stopped the writer.
            pending_.append(bytes.substr(0, nul));
            if (format_ == LogFormat::kUnknown && line_ == 0 && pending_.empty()) {
                ++line_;
                return Fail("not a monitor log: it starts with a NUL byte (a binary file?)");
            }
            if (!EndPendingLine(out)) return false;
            ended_ = true;
            return Feed(bytes.substr(nul + 1), out);
        }
        if (nl == std::string_view::npos) {
            pending_.append(bytes);
            if (pending_.size() > kLongestLine) {
                ++line_;
                return Fail("not a monitor log: a line longer than " +
                            std::to_string(kLongestLine) + " bytes (a binary file?)");
            }
            return true;
        }
        ++line_;
        bool ok;
        if (pending_.empty()) {
            ok = Line(bytes.substr(0, nl + 1), out);
        } else {
            pending_.append(bytes.substr(0, nl + 1));
            ok = Line(pending_, out);
            pending_.clear();
        }
        if (!ok) return false;
        bytes.remove_prefix(nl + 1);
        if (nul != std::string_view::npos) nul -= nl + 1;
    }
    return true;
}

// A line without its end (the file stops, or the data log's closing NUL
// comes): a header still, or a row cut short.
bool LogFileParser::EndPendingLine(LogSeries& out) {
    if (pending_.empty()) return true;
    ++line_;
    if (format_ == LogFormat::kUnknown) {
        if (!Header(pending_)) return false;
    } else {
        Skip(out, "row cut short, skipped");
    }
    pending_.clear();
    return true;
}

bool LogFileParser::Finish(LogSeries& out) {
    if (!EndPendingLine(out)) return false;
    if (format_ == LogFormat::kUnknown) {
        line_ = std::max<std::size_t>(line_, 1);
        return Fail("empty file, not a monitor log");
    }
    if (rowsRead_ == 0) {
        ++line_;
        return Fail(line_ == 2 ? "no rows after the header" : "no readable rows after the header");
    }
    return true;
}

bool LogFileParser::Line(std::string_view line, LogSeries& out) {
    if (format_ == LogFormat::kUnknown) return Header(line);
    if (format_ == LogFormat::kDataLog) {
        DataLogRow(line, out);
    } else {
        MonitorCsvRow(line, out);
    }
    return true;
}

bool LogFileParser::Header(std::string_view line) {
    // zn84ctl.exe's CSV, and a log saved again by a Windows spreadsheet
    // program, begin with a UTF-8 byte order mark.
    line = WithoutUtf8Bom(line);
    if (IsDataLogHeader(line)) {
        format_ = LogFormat::kDataLog;
        return true;
    }
    std::string_view text = line;
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (csv_.ReadHeader(text)) {
        format_ = LogFormat::kMonitorCsv;
        return true;
    }
    if (text.empty()) return Fail("empty first line, not a monitor log");
    if (std::count_if(text.begin(), text.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x20 && c != '\t';
        }) > 0) {
        return Fail("not a monitor log: binary bytes where the header should be");
    }
    return Fail(
        "not a monitor log: the first line is neither the data log's header nor that of "
        "`zn84ctl monitor --csv`");
}

int LogFileParser::Column(LogSeries& out, std::size_t headerIndex, int field) {
    const DataLogColumn& column = DataLogHeaderColumns()[headerIndex];
    return ColumnFor(out, field, column.name, column.unit, true);
}

const std::vector<int>& LogFileParser::DataLogLayout(std::size_t values, LogSeries& out) {
    auto it = layouts_.find(values);
    if (it != layouts_.end()) return it->second;
    std::vector<int> columns;
    const std::vector<DataLogColumn>& header = DataLogHeaderColumns();
    const std::size_t engine = DataLogEngineFieldCount();
    const std::size_t summary = DataLogSummaryFieldCount();
    if (values == header.size()) {
        for (std::size_t i = 0; i < values; ++i) columns.push_back(Column(out, i, header[i].field));
    } else {
        // The header always names the sensors Current1 and Current2; another
        // selection moves the values under it. Those before and after the
        // sensors keep their names, the sensors themselves get none.
        const std::size_t sensors = values - engine - summary;
        std::string unnamed;
        for (std::size_t i = 0; i < engine; ++i) columns.push_back(Column(out, i, header[i].field));
        for (std::size_t k = 0; k < sensors; ++k) {
            const std::size_t position = kDataLogPrefixFields + engine + k + 1;
            columns.push_back(
                ColumnFor(out, -1, "Unnamed column " + std::to_string(position), "", false));
            unnamed += (k ? ", " : "") + std::to_string(position);
        }
        for (std::size_t i = header.size() - summary; i < header.size(); ++i) {
            columns.push_back(Column(out, i, header[i].field));
        }
        std::string message = "rows of " + std::to_string(values) +
                              " values where the header names " + std::to_string(header.size()) +
                              ": a sensor selection other than " + "the header's; ";
        message += sensors == 0
                       ? std::string("no sensor values, the header's sensor columns stay empty")
                       : "column" + std::string(sensors > 1 ? "s " : " ") + unnamed + " not named";
        out.notes.push_back({name_, line_, message});
    }
    return layouts_.emplace(values, std::move(columns)).first->second;
}

void LogFileParser::DataLogRow(std::string_view line, LogSeries& out) {
    std::string error;
    if (!ReadDataLogRow(line, row_, error)) {
        Skip(out, error + ", skipped");
        return;
    }
    const std::size_t n = row_.fields.size() - kDataLogPrefixFields;
    const std::vector<int>& columns = DataLogLayout(n, out);
    values_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::string_view text = row_.fields[kDataLogPrefixFields + i];
        const LogColumn& column = out.columns[static_cast<std::size_t>(columns[i])];
        const bool ok =
            IsHmsUnit(column.unit) ? ParseHms(text, values_[i]) : ParseLogNumber(text, values_[i]);
        if (!ok) {
            Skip(out, "unreadable value \"" + std::string(Trim(text)) + "\" in column " +
                          std::to_string(kDataLogPrefixFields + i + 1) + ", row skipped");
            return;
        }
    }
    if (rowsRead_ == 0) firstCount_ = row_.count;
    AppendRow(out, row_.wallMs, row_.pcMs, columns, values_);
    ++rowsRead_;
}

void LogFileParser::MonitorCsvRow(std::string_view line, LogSeries& out) {
    if (line.size() < 2 || line.substr(line.size() - 2) != "\r\n") {
        Skip(out, "row cut short, skipped");
        return;
    }
    if (csvColumns_.empty()) {
        for (const MonitorCsvColumn& c : csv_.columns()) {
            csvColumns_.push_back(ColumnFor(out, c.field, c.name, c.unit, true));
        }
    }
    double wall;
    std::string error;
    if (!csv_.ReadRow(line.substr(0, line.size() - 2), wall, values_, error)) {
        Skip(out, error + ", row skipped");
        return;
    }
    AppendRow(out, wall, kNaN, csvColumns_, values_);
    ++rowsRead_;
}

std::size_t GroupIndexOf(const LogColumn& column) {
    if (column.field >= 0)
        return static_cast<std::size_t>(
            kMonitorFields[static_cast<std::size_t>(column.field)].group);
    // A column the table does not know goes with the quantities of its unit.
    for (const MonitorField& f : kMonitorFields) {
        if (!column.unit.empty() && f.unit == column.unit &&
            f.group < MonitorGroup::kLifetimeTime) {
            return static_cast<std::size_t>(f.group);
        }
    }
    return kMonitorGroupCount;
}

std::string_view GroupName(std::size_t group) {
    return group < kMonitorGroupCount ? MonitorGroupName(static_cast<MonitorGroup>(group))
                                      : "Unnamed";
}

std::string_view GroupOf(const LogColumn& column) { return GroupName(GroupIndexOf(column)); }

bool IsLifetimeTotal(const LogColumn& column) {
    return GroupIndexOf(column) >= static_cast<std::size_t>(MonitorGroup::kLifetimeTime) &&
           GroupIndexOf(column) < kMonitorGroupCount;
}

std::set<std::string> DefaultHiddenTitles() {
    std::set<std::string> titles;
    for (std::size_t i = 0; i < kMonitorFields.size(); ++i) {
        LogColumn c;
        c.field = static_cast<int>(i);
        c.name = kMonitorFields[i].name;
        c.unit = kMonitorFields[i].unit;
        if (IsLifetimeTotal(c)) titles.insert(c.Title());
    }
    return titles;
}

bool IsWholeNumber(const LogColumn& column) {
    return column.field >= 0 &&
           kMonitorFields[static_cast<std::size_t>(column.field)].form != ValueForm::kTenths;
}

std::vector<std::string> ExpandPaths(const std::vector<std::string>& paths,
                                     std::vector<LogError>& errors) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    for (const auto& path : paths) {
        std::error_code ec;
        if (fs::is_directory(path, ec)) {
            std::vector<std::string> inFolder;
            for (const auto& entry : fs::directory_iterator(path, ec)) {
                const std::string ext = entry.path().extension().string();
                if (entry.is_regular_file(ec) && (ext == ".CSV" || ext == ".csv")) {
                    inFolder.push_back(entry.path().string());
                }
            }
            if (ec) errors.push_back({path, 0, ec.message()});
            if (inFolder.empty() && !ec)
                errors.push_back({path, 0, "no .CSV files in this folder"});
            std::sort(inFolder.begin(), inFolder.end());
            files.insert(files.end(), inFolder.begin(), inFolder.end());
        } else {
            files.push_back(path);
        }
    }
    return files;
}

namespace {

// Reads the whole file through `parser` in blocks.
bool ReadFile(const std::string& path, LogFileParser& parser, LogSeries& out, LogError& error,
              std::size_t limit = std::numeric_limits<std::size_t>::max()) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = {path, 0, std::string("cannot open: ") + std::strerror(errno)};
        return false;
    }
    std::vector<char> block(1 << 16);
    std::size_t total = 0;
    while (in && total < limit) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got == 0) break;
        total += got;
        if (!parser.Feed(std::string_view(block.data(), got), out)) {
            error = parser.error();
            return false;
        }
    }
    if (total < limit && !parser.Finish(out)) {
        error = parser.error();
        return false;
    }
    return true;
}

struct FileKey {
    std::string path;
    double time = 0;
    double count = 0;
    std::size_t rows = 0;  // expected
};

// Appends the rows of `in` (one file's) to `out`, column by column as the
// quantities match, as if they had been read into `out` row by row.
void JoinSeries(LogSeries& out, LogSeries& in) {
    std::vector<int> map;
    for (const LogColumn& c : in.columns)
        map.push_back(ColumnFor(out, c.field, c.name, c.unit, c.named));
    std::vector<bool> filled(out.columns.size(), false);
    for (std::size_t i = 0; i < in.columns.size(); ++i) {
        out.columns[static_cast<std::size_t>(map[i])].values.Append(in.columns[i].values);
        filled[static_cast<std::size_t>(map[i])] = true;
        in.columns[i].values.Release();
    }
    for (std::size_t c = 0; c < out.columns.size(); ++c) {
        if (!filled[c]) out.columns[c].values.AppendMissing(in.rows);
    }
    out.pcTimeMs.insert(out.pcTimeMs.end(), in.pcTimeMs.begin(), in.pcTimeMs.end());
    if (out.clockIsWallTime && !in.clockIsWallTime) {
        out.clockIsWallTime = false;
        out.timeMs = out.pcTimeMs;
    } else {
        const auto& times = out.clockIsWallTime ? in.timeMs : in.pcTimeMs;
        out.timeMs.insert(out.timeMs.end(), times.begin(), times.end());
    }
    out.rows += in.rows;
    out.skippedRows += in.skippedRows;
    out.notes.insert(out.notes.end(), in.notes.begin(), in.notes.end());
}

}  // namespace

LoadResult LoadLogs(const std::vector<std::string>& paths) {
    LoadResult result;
    const std::vector<std::string> files = ExpandPaths(paths, result.errors);
    // The first rows decide the order; reading them apart keeps only one
    // copy of the data in memory while the files are joined.
    std::vector<FileKey> keys;
    double expectedRows = 0;
    constexpr std::size_t kProbe = 1 << 16;
    for (const auto& path : files) {
        LogFileParser probe(path);
        LogSeries first;
        LogError error;
        ReadFile(path, probe, first, error, kProbe);
        FileKey key{path, 0, 0, 0};
        if (first.rows > 0) key.time = first.clockIsWallTime ? first.timeMs.front() : 0;
        key.count = probe.firstCount();
        // The rows of the first block, scaled to the file's size.
        std::error_code ec;
        const auto size = static_cast<double>(std::filesystem::file_size(path, ec));
        if (!ec && size > 0)
            key.rows =
                static_cast<std::size_t>(first.rows * std::max(1.0, size / kProbe) * 1.02) + 64;
        expectedRows += static_cast<double>(key.rows);
        keys.push_back(key);
    }
    result.series.Reserve(static_cast<std::size_t>(expectedRows));
    std::stable_sort(keys.begin(), keys.end(), [](const FileKey& a, const FileKey& b) {
        return std::tie(a.time, a.count) < std::tie(b.time, b.count);
    });
    // The files are read a few at a time, each into a series of its own,
    // and joined in order as soon as each is ready: a week of 34 files uses
    // every core, and memory holds the joined run and a few files.
    struct FileResult {
        LogSeries series;
        LogError error;
        bool ok = false;
        bool done = false;
    };
    std::vector<FileResult> results(keys.size());
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t next = 0, joined = 0;
    const std::size_t workers = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
    const auto work = [&] {
        for (;;) {
            std::size_t k;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return next >= keys.size() || next < joined + workers; });
                if (next >= keys.size()) return;
                k = next++;
            }
            FileResult r;
            r.series.Reserve(keys[k].rows);
            LogFileParser parser(keys[k].path);
            r.ok = ReadFile(keys[k].path, parser, r.series, r.error);
            r.done = true;
            {
                std::lock_guard lock(mutex);
                results[k] = std::move(r);
            }
            changed.notify_all();
        }
    };
    std::vector<std::thread> threads;
    for (std::size_t w = 0; w < std::min(workers, keys.size()); ++w) threads.emplace_back(work);
    for (std::size_t k = 0; k < keys.size(); ++k) {
        FileResult r;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return results[k].done; });
            r = std::move(results[k]);
            results[k] = FileResult{};
        }
        JoinSeries(result.series, r.series);
        if (!r.ok) {
            if (r.error.file.empty()) r.error.file = keys[k].path;
            result.errors.push_back(r.error);
        }
        if (r.ok || r.series.rows != 0) result.series.files.push_back(keys[k].path);
        {
            std::lock_guard lock(mutex);
            joined = k + 1;
        }
        changed.notify_all();
    }
    for (auto& t : threads) t.join();
    // An estimate far off (rows skipped, a file of another format) gives
    // its room back; one vector at a time, so the copy costs little.
    LogSeries& s = result.series;
    if (s.timeMs.capacity() > s.rows + s.rows / 8 + 1024) {
        s.timeMs.shrink_to_fit();
        s.pcTimeMs.shrink_to_fit();
        for (auto& c : s.columns) c.values.shrink_to_fit();
    }
    s.reserved = 0;
    return result;
}

}  // namespace zn84::plot
