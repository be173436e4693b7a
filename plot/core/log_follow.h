#pragma once
// Follows a log while it is written: reads only what was appended since the
// last look, and moves on to the next file when the dialog renews its log.
#include <cstdint>
#include <memory>
#include <string>

#include "plot/core/log_reader.h"

namespace zn84::plot {

class LogFollower {
  public:
    explicit LogFollower(std::string path);

    // Reads what has been appended since the last call into `out`; false
    // when the file cannot be read any more (error() says why).
    bool Poll(LogSeries& out);

    const std::string& path() const { return path_; }
    std::uint64_t offset() const { return offset_; }
    const LogError& error() const { return error_; }

  private:
    // The data log's next file in the same folder, once this one is closed.
    std::string NextFile() const;

    std::string path_;
    std::unique_ptr<LogFileParser> parser_;
    std::uint64_t offset_ = 0;
    LogError error_;
};

}  // namespace zn84::plot
