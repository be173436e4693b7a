#pragma once
// The CSV data log: one row per monitor sample, in a file beside the
// executable, a new file at every Start of the monitor and after every
// 36,000 rows. Logging is fixed when the program is built.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/local_time.h"

namespace zn84 {

// '1' turns logging on; anything else (the standard NUL) leaves it off.
#if defined(ZN84_DATA_LOG) && ZN84_DATA_LOG
inline constexpr char g_cLogSwitch = '1';
#else
inline constexpr char g_cLogSwitch = '\0';
#endif

extern platform::FileHandle g_hLogFile;
extern std::int32_t g_nLogRow;        // row within the current file, 0 to 35999
extern std::uint32_t g_nSampleCount;  // rows since the last Start, across files

inline constexpr std::int32_t kLogRowsPerFile = 36000;

// The header line every file starts with, CR LF included. The degree sign is
// the two bytes 0x81 0x8B that spreadsheet tools of the controller's market
// expect.
extern const std::string_view kLogHeader;

// "log_YYYYMMDDhhmmss.CSV"; from the second attempt on, "_N" before the
// extension, so a Start within the same second never reuses a name.
std::string LogFileName(const platform::LocalTime& time, int attempt);

// "YYYYMMDD,hhmmssmmm,rrrrr,      count,       ms," for one row.
std::string LogRowPrefix(const platform::LocalTime& time, std::int32_t row, std::uint32_t count,
                         std::uint32_t clockMs);

// Opens a new log file with its header; "Create File Error" when it cannot.
// Does nothing when logging is off.
void CreateDataLog();

// Appends one row (prefix, sample values, CR LF) and starts the next file
// after the last row one may hold. A row the disk does not take is removed
// again, the user is told once and the log is closed; monitoring goes on.
void WriteDataLogRow(std::string_view sampleValues);

// Ends the file with one NUL byte and closes it; nothing when none is open.
void CloseDataLog();

// Where the log files go; empty (the default) means the executable's folder.
// Tests point it at a folder of their own.
void SetDataLogFolder(std::string folder);

}  // namespace zn84
