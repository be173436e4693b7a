/*
 * Carries out folder work on POSIX. MakeFolders builds a path one mkdir at a time. ListFolder
 * reads entries with readdir and settles their kind with stat when the entry does not say.
 * ReadFileText reads a file in 8 KiB pieces up to a limit.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/folders.h"

namespace platform {

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    // "logs" and "a" give "logs/a", as do "logs/" and "a"; an empty folder gives just "a".
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string MakeFolders(const std::string& path) {
    // Each folder on the way in turn; one that exists (or that another
    // process makes meanwhile) is no failure, only the last step counts.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        ::mkdir(path.substr(0, slash).c_str(), 0755);
    }
    // The search starts at index 1 to skip a leading slash, so "/a/b/c" tries "/a" and "/a/b"
    // before this. EEXIST counts as success only when stat shows a folder; a file of that name
    // reports ENOTDIR.
    if (::mkdir(path.c_str(), 0755) == 0) return {};
    const int error = errno;
    struct stat st {};
    if (error == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return {};
    return std::strerror(error == EEXIST ? ENOTDIR : error);
}

std::string ListFolder(const std::string& path, std::vector<FolderEntry>& entries) {
    entries.clear();
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return std::strerror(errno);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        bool folder = false;
        if (entry->d_type == DT_DIR) {
            folder = true;
        } else if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            // Some file systems leave d_type unknown, and a link takes its target's kind, so stat
            // (which follows links) decides. A dangling link counts as no folder.
            struct stat st {};
            folder = ::stat(JoinPath(path, name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        entries.push_back({name, folder});
    }
    ::closedir(dir);
    return {};
}

std::string ReadFileText(const std::string& path, std::string& text, std::size_t limit) {
    text.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    char buffer[8192];
    std::string error;
    while (text.size() < limit) {
        // Never asks for more than the limit leaves: with a limit of 10000, the reads ask for 8192
        // and then 1808 bytes.
        const std::size_t want = std::min(sizeof buffer, limit - text.size());
        const ssize_t n = ::read(fd, buffer, want);
        if (n < 0 && errno == EINTR) continue;
        // A read error returns the reason but keeps what was read so far in `text`; a read of 0 is
        // the end of the file.
        if (n < 0) error = std::strerror(errno);
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return error;
}

}  // namespace platform
