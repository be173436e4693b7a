/*
 * Carries out the raw data-log files on POSIX with plain descriptors. CreateNewFile opens
 * exclusively and keeps errno per thread for LastFileErrorText. WriteAll loops over write(), and
 * TruncateFile and CloseFile act on the descriptor it gave.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/files.h"

namespace platform {
namespace {

// Kept per thread, so one thread's failure never shows up in another thread's LastFileErrorText.
thread_local int t_lastFileError = 0;

}  // namespace

std::string ExecutableFolder() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "./";
    std::string full(path, static_cast<std::size_t>(n));
    // Keeps the trailing slash: "/opt/tool/app" gives "/opt/tool/".
    return full.substr(0, full.rfind('/') + 1);
}

CreateResult CreateNewFile(const std::string& path, FileHandle& handle) {
    handle = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (handle < 0) {
        t_lastFileError = errno;
        return errno == EEXIST ? CreateResult::kExists : CreateResult::kFailed;
    }
    ::flock(handle, LOCK_EX | LOCK_NB);  // advisory: keeps cooperating writers off
    return CreateResult::kCreated;
}

std::string LastFileErrorText() { return std::strerror(t_lastFileError); }

std::size_t WriteAll(FileHandle file, const void* bytes, std::size_t count) {
    const auto* p = static_cast<const char*>(bytes);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(file, p + done, count - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // A write of zero or any failure other than EINTR ends the loop; the caller then sees
            // a count short of `count`.
            break;  // ENOSPC, EIO, ...
        }
    }
    return done;
}

void TruncateFile(FileHandle file, std::uint64_t size) {
    // The write position moves only when the cut succeeded.
    if (::ftruncate(file, static_cast<off_t>(size)) == 0) {
        ::lseek(file, static_cast<off_t>(size), SEEK_SET);
    }
}

void CloseFile(FileHandle file) {
    if (file >= 0) ::close(file);
}

}  // namespace platform
