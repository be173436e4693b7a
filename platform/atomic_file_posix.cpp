/*
 * Carries out atomic replacement on POSIX. CreateTempBeside makes an empty 0644 file next to the
 * target, and WriteFileAtomically writes it and fsyncs it. RenameOver then gives it the target's
 * name: rename() for kAlways, or link() then unlink() for kNever. Once the temporary exists, any
 * later failure unlinks it, so the target is either fully replaced or left as it was.
 * OpenForAppend and WriteBytes serve files grown row by row, with no temporary.
 */
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/atomic_file.h"

namespace platform {

bool FileExists(const std::string& path) {
    struct stat st {};
    // lstat rather than stat, so a dangling symbolic link still counts as existing and kNever will
    // not write through it.
    return ::lstat(path.c_str(), &st) == 0;
}

std::string CreateTempBeside(const std::string& path, std::string& error) {
    std::string name = path + ".tmp-XXXXXX";
    // mkstemp fills in the six X's in place and creates the file exclusively with mode 0600. The
    // fchmod below widens it to 0644 so the renamed target gets ordinary permissions.
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        error = std::strerror(errno);
        return {};
    }
    ::fchmod(fd, 0644);
    ::close(fd);
    error.clear();
    return name;
}

std::string RenameOver(const std::string& temp, const std::string& path, Replace replace) {
    if (replace == Replace::kAlways) {
        if (::rename(temp.c_str(), path.c_str()) == 0) return {};
        return std::strerror(errno);
    }
    // link() fails with EEXIST instead of replacing: no window in which a
    // file that appeared meanwhile could be lost.
    if (::link(temp.c_str(), path.c_str()) != 0) return std::strerror(errno);
    ::unlink(temp.c_str());
    return {};
}

std::string WriteFileAtomically(const std::string& path, std::string_view text, Replace replace) {
    // Checked here to fail early; the link() in RenameOver still refuses a target that appears
    // after this check.
    if (replace == Replace::kNever && FileExists(path)) return std::strerror(EEXIST);
    std::string error;
    const std::string temp = CreateTempBeside(path, error);
    if (temp.empty()) return error;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) error = std::strerror(errno);
    std::size_t done = 0;
    while (error.empty() && done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write that returns 0 with no error is reported as a full disk (ENOSPC).
        if (n <= 0) {
            error = n < 0 ? std::strerror(errno) : std::strerror(ENOSPC);
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (error.empty() && ::fsync(fd) != 0) error = std::strerror(errno);
    // Close runs even after an earlier error, so the descriptor is never kept open. Its own error
    // counts only when none came before.
    if (fd >= 0 && ::close(fd) != 0 && error.empty()) error = std::strerror(errno);
    if (error.empty()) error = RenameOver(temp, path, replace);
    // Any failure, including the rename, removes the temporary and leaves the target untouched.
    if (!error.empty()) ::unlink(temp.c_str());
    return error;
}

OpenedFile OpenForAppend(const std::string& path) {
    OpenedFile opened;
    opened.handle = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (opened.handle < 0) {
        opened.error = std::strerror(errno);
        return opened;
    }
    struct stat st {};
    if (::fstat(opened.handle, &st) == 0) opened.size = static_cast<std::uint64_t>(st.st_size);
    return opened;
}

std::string WriteBytes(FileHandle file, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(file, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return std::strerror(n < 0 ? errno : ENOSPC);
        }
    }
    return {};
}

}  // namespace platform
