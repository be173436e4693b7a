/*
 * Writes the monitor's CSV log through shared globals. CreateDataLog picks a new file name from
 * the current second, creates the file and writes the header. WriteDataLogRow appends a
 * timestamped row and moves to a new file after kLogRowsPerFile rows, and CloseDataLog ends the
 * file. Append keeps g_logBytes equal to what the file holds, so a row written only in part can be
 * cut off again. A failed write closes the log with one message, and rows are then skipped until
 * CreateDataLog runs again.
 */
#include "monitor/data_log.h"

#include <cstdio>

#include "link/app_message.h"
#include "platform/clock.h"

namespace zn84 {

platform::FileHandle g_hLogFile = platform::kInvalidFile;
std::int32_t g_nLogRow = 0;
std::uint32_t g_nSampleCount = 0;

const std::string_view kLogHeader =
    "DATE,TIME,Number,Number,PC TIME(ms),Atmospheric pressure(hPa),Fuel pressure(kPa),"
    "Power supply voltage(V),3.3V voltage(mV),5V voltage(mV),12V voltage(mV),"
    "Head temperature(\x81\x8B"
    "C),Throttle signal input(%),Throttle signal output(%),"
    "Trim signal Width(us),Rotation speed(rpm),Fuel consumption(ml),Operating time(h:m:s),"
    "Current1(A),Current2(A),Generated electricity(W),Power consumption(W),"
    "Total operating time(h:m:s),Total fuel consumption(ml),\r\n";

namespace {

std::string g_logFolder;
std::uint64_t g_logBytes = 0;  // what the open file holds, to undo a torn row

constexpr int kNameAttempts = 100;

// The log is an aid, not the job: on a failed write the user hears once and
// monitoring carries on without it.
constexpr std::string_view kLogWriteError =
    "Data log write error: the log file has been closed. Monitoring goes on without it.";

// g_logBytes grows only on a whole write; after a partial one the file is cut back to the last
// whole length. With 5,000 bytes held, a 200-byte row that stops after 120 bytes leaves the file
// at 5,000.
bool Append(std::string_view bytes) {
    const std::size_t written = platform::WriteAll(g_hLogFile, bytes.data(), bytes.size());
    if (written == bytes.size()) {
        g_logBytes += written;
        return true;
    }
    // Take back a partial row so the file ends on a whole line.
    if (written > 0) platform::TruncateFile(g_hLogFile, g_logBytes);
    return false;
}

}  // namespace

std::string LogFileName(const platform::LocalTime& t, int attempt) {
    char name[64];
    if (attempt == 0) {
        std::snprintf(name, sizeof name, "log_%04d%02d%02d%02d%02d%02d.CSV", t.year, t.month, t.day,
                      t.hour, t.minute, t.second);
    } else {
        // Attempt 3 adds "_3" before the extension. snprintf stops at the 64-byte buffer rather
        // than write past it.
        std::snprintf(name, sizeof name, "log_%04d%02d%02d%02d%02d%02d_%d.CSV", t.year, t.month,
                      t.day, t.hour, t.minute, t.second, attempt);
    }
    return name;
}

std::string LogRowPrefix(const platform::LocalTime& t, std::int32_t row, std::uint32_t count,
                         std::uint32_t clockMs) {
    char prefix[100];
    // The fields are the date, then the time with its milliseconds run together, the row padded
    // with zeros to five digits, then the count and the clock each right-aligned in ten places.
    std::snprintf(prefix, sizeof prefix, "%04d%02d%02d,%02d%02d%02d%03d,%05d,%10lu,%10lu,", t.year,
                  t.month, t.day, t.hour, t.minute, t.second, t.millisecond, static_cast<int>(row),
                  static_cast<unsigned long>(count), static_cast<unsigned long>(clockMs));
    return prefix;
}

void SetDataLogFolder(std::string folder) { g_logFolder = std::move(folder); }

void CreateDataLog() {
    if (g_cLogSwitch != '1') return;
    // Each new file restarts the row number, while g_nSampleCount carries on.
    g_nLogRow = 0;
    const platform::LocalTime now = platform::NowLocalTime();
    std::string folder = g_logFolder.empty() ? platform::ExecutableFolder() : g_logFolder;
    // A "/" is added unless the folder already ends in either kind of separator; an empty folder
    // leaves a bare file name.
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';

    platform::CreateResult result = platform::CreateResult::kExists;
    std::string path;
    // The loop stops at the first result other than kExists, so at most 100 names are tried. If
    // all of them exist, the message names the last one tried.
    for (int attempt = 0; attempt < kNameAttempts && result == platform::CreateResult::kExists;
         ++attempt) {
        path = folder + LogFileName(now, attempt);
        result = platform::CreateNewFile(path, g_hLogFile);
    }
    if (result != platform::CreateResult::kCreated) {
        // While it is invalid, WriteDataLogRow and CloseDataLog do nothing.
        g_hLogFile = platform::kInvalidFile;
        const std::string reason = result == platform::CreateResult::kExists
                                       ? "a file of that name already exists"
                                       : platform::LastFileErrorText();
        AppMessageBox("Create File Error\n" + path + ": " + reason +
                      ".\nMonitoring goes on without a data log. Make the folder writable, or "
                      "free some space, and start the monitor again.");
        return;
    }
    // A new file holds nothing yet, so the count restarts before the header goes through Append.
    g_logBytes = 0;
    if (!Append(kLogHeader)) {
        CloseDataLog();
        AppMessageBox(kLogWriteError);
    }
}

void WriteDataLogRow(std::string_view sampleValues) {
    if (g_hLogFile == platform::kInvalidFile) return;
    const platform::LocalTime now = platform::NowLocalTime();
    const std::uint32_t clockMs = platform::MilliClock();
    // One write per row, so a crash never leaves half a row behind.
    std::string row = LogRowPrefix(now, g_nLogRow, g_nSampleCount, clockMs);
    row.append(sampleValues).append("\r\n");
    if (!Append(row)) {
        // Counted only when the whole row reached the file.
        CloseDataLog();
        AppMessageBox(kLogWriteError);
        return;
    }
    ++g_nSampleCount;
    ++g_nLogRow;
    // After 36,000 rows the file is closed and a new one opened, its name taken from the current
    // second and given a suffix if that name exists.
    if (g_nLogRow >= kLogRowsPerFile) {
        CloseDataLog();
        CreateDataLog();
    }
}

void CloseDataLog() {
    if (g_hLogFile == platform::kInvalidFile) return;
    const char end = '\0';
    // The closing NUL goes through WriteAll directly rather than Append, so its result is not
    // checked and g_logBytes does not count it.
    platform::WriteAll(g_hLogFile, &end, 1);
    platform::CloseFile(g_hLogFile);
    g_hLogFile = platform::kInvalidFile;
}

}  // namespace zn84
