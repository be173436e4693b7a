/*
 * Follows a log as it grows, by its size. Each Poll stats the file, reads the bytes past offset_
 * with pread in 64 KiB blocks and feeds them to a LogFileParser, which appends rows to the
 * caller's series and keeps a part-line between blocks and between polls. A file smaller than what
 * was read restarts parsing from byte zero. Once the parser has met the log's end mark, NextFile
 * names the following log, and the loop goes on reading there.
 */
#include "plot/core/log_follow.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace zn84::plot {

LogFollower::LogFollower(std::string path)
    : path_(std::move(path)), parser_(std::make_unique<LogFileParser>(path_)) {}

bool LogFollower::Poll(LogSeries& out) {
    for (;;) {
        struct stat st {};
        if (::stat(path_.c_str(), &st) != 0) {
            error_ = {path_, 0, std::strerror(errno)};
            return false;
        }
        const auto size = static_cast<std::uint64_t>(st.st_size);
        if (size < offset_) {
            // Written anew from the start (zn84ctl opens its CSV with "w").
            parser_ = std::make_unique<LogFileParser>(path_);
            offset_ = 0;
        }
        if (size > offset_) {
            const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) {
                error_ = {path_, 0, std::strerror(errno)};
                return false;
            }
            std::vector<char> block(1 << 16);
            // Reading stops at the size stat reported, so bytes written during this loop are left
            // for the next Poll.
            while (offset_ < size) {
                const auto want =
                    static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), size - offset_));
                const ssize_t got = ::pread(fd, block.data(), want, static_cast<off_t>(offset_));
                // On an error or an early end, offset_ stays where it is and the next Poll tries
                // again from there.
                if (got <= 0) break;
                offset_ += static_cast<std::uint64_t>(got);
                if (!parser_->Feed(std::string_view(block.data(), static_cast<std::size_t>(got)),
                                   out)) {
                    ::close(fd);
                    error_ = parser_->error();
                    return false;
                }
            }
            ::close(fd);
        }
        // Only a parser that has seen the end mark moves on; until a later log appears, Poll keeps
        // returning true on this one.
        if (!parser_->ended()) return true;
        const std::string next = NextFile();
        if (next.empty()) return true;
        out.files.push_back(next);
        path_ = next;
        parser_ = std::make_unique<LogFileParser>(path_);
        offset_ = 0;
    }
}

std::string LogFollower::NextFile() const {
    namespace fs = std::filesystem;
    // The dialog's names are its start times, "log_YYYYMMDDhhmmss[_N].CSV":
    // the next file of the folder by name is the next one it wrote.
    const fs::path current(path_);
    const std::string name = current.filename().string();
    std::string best;
    std::error_code ec;
    // A bare file name is looked for in the working directory; a folder that cannot be listed
    // gives no candidate.
    const fs::path folder = current.has_parent_path() ? current.parent_path() : fs::path(".");
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string candidate = entry.path().filename().string();
        // The prefix and the upper-case extension must match exactly.
        if (candidate.rfind("log_", 0) != 0 || entry.path().extension() != ".CSV") continue;
        // This picks the smallest name above the current one.
        if (candidate > name && (best.empty() || candidate < best)) best = candidate;
    }
    return best.empty() ? std::string() : (folder / best).string();
}

}  // namespace zn84::plot
