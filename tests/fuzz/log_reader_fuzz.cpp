// zn84-plot's log reader on any bytes: it never crashes, every column has a
// value for every row, and the same file gives the same series whether it
// arrives in one piece or in the pieces a growing file is read in (follow
// mode reads what was appended since the last look).
#include <cmath>
#include <string>
#include <string_view>

#include "plot/core/log_reader.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using zn84::plot::LogFileParser;
using zn84::plot::LogSeries;

void CheckShape(const LogSeries& s) {
    FUZZ_CHECK(s.timeMs.size() == s.rows, "time axis of " + std::to_string(s.timeMs.size()) +
                                              " for " + std::to_string(s.rows) + " rows");
    for (const auto& column : s.columns) {
        FUZZ_CHECK(column.values.size() == s.rows,
                   "column " + column.name + " has " + std::to_string(column.values.size()) +
                       " values for " + std::to_string(s.rows) + " rows");
    }
}

bool Same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = 1u + data[0] % 64u;  // how much each look finds appended
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    LogSeries whole;
    LogFileParser one("log_20240131235959.CSV");
    if (one.Feed(bytes, whole)) one.Finish(whole);
    CheckShape(whole);

    LogSeries pieces;
    LogFileParser many("log_20240131235959.CSV");
    bool going = true;
    for (std::size_t at = 0; going && at < bytes.size(); at += piece) {
        going = many.Feed(bytes.substr(at, piece), pieces);
    }
    if (going) many.Finish(pieces);
    CheckShape(pieces);

    FUZZ_CHECK(whole.rows == pieces.rows, std::to_string(whole.rows) + " rows whole, " +
                                              std::to_string(pieces.rows) + " in pieces of " +
                                              std::to_string(piece));
    FUZZ_CHECK(whole.skippedRows == pieces.skippedRows, "skipped rows differ in pieces");
    FUZZ_CHECK(whole.columns.size() == pieces.columns.size(), "columns differ in pieces");
    for (std::size_t c = 0; c < whole.columns.size(); ++c) {
        FUZZ_CHECK(whole.columns[c].name == pieces.columns[c].name,
                   "column names differ in pieces");
        for (std::size_t r = 0; r < whole.rows; ++r) {
            FUZZ_CHECK(Same(whole.columns[c].values[r], pieces.columns[c].values[r]),
                       "value differs in pieces: column " + whole.columns[c].name + " row " +
                           std::to_string(r));
        }
    }
    return 0;
}
