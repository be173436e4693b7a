/*
 * Carries out folder work with Win32 calls on UTF-16 paths widened from UTF-8. MakeFolders creates
 * each prefix with CreateDirectoryW. ListFolder walks a "*" search with FindFirstFileW and
 * FindNextFileW, taking each entry's kind from its attributes. ReadFileText reads in 8 KiB pieces
 * up to a limit.
 */
#include <windows.h>

#include <algorithm>

#include "platform/folders.h"
#include "platform/system_error_win32.h"
#include "platform/widen_win32.h"

namespace platform {
namespace {

bool IsFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, including the directory bit, so it is ruled out
    // first.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    // Either slash counts as already ending the folder; otherwise a backslash is added: "C:\logs"
    // and "a" give "C:\logs\a".
    return folder.back() == '\\' || folder.back() == '/' ? folder + name : folder + "\\" + name;
}

std::string MakeFolders(const std::string& path) {
    // Each prefix in turn; a drive ("C:") or a share ("\\server") fails to
    // be made and is simply passed, only the last step counts.
    for (std::size_t i = 1; i < path.size(); ++i) {
        // Starting at index 1 means a leading separator never yields an empty prefix; each
        // separator of either kind ends a prefix to try.
        if (path[i] == '\\' || path[i] == '/')
            CreateDirectoryW(Widen(path.substr(0, i)).c_str(), nullptr);
    }
    if (CreateDirectoryW(Widen(path).c_str(), nullptr)) return {};
    const DWORD error = GetLastError();
    // An existing name counts as success only when it is a folder; otherwise the system's error is
    // returned.
    if (error == ERROR_ALREADY_EXISTS && IsFolder(path)) return {};
    return SystemErrorText(error);
}

std::string ListFolder(const std::string& path, std::vector<FolderEntry>& entries) {
    entries.clear();
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(Widen(JoinPath(path, "*")).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // A folder with nothing in it can answer ERROR_FILE_NOT_FOUND; that gives an empty listing
        // when the path is a folder.
        return error == ERROR_FILE_NOT_FOUND && IsFolder(path) ? std::string()
                                                               : SystemErrorText(error);
    }
    do {
        const std::string name = Narrow(found.cFileName);
        // FindFirstFileW reports "." and ".." like any other entry; continue still reaches the
        // FindNextFileW test.
        if (name == "." || name == "..") continue;
        entries.push_back({name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return {};
}

std::string ReadFileText(const std::string& path, std::string& text, std::size_t limit) {
    text.clear();
    // Sharing read, write and delete lets a file that another program holds open, even for
    // writing, still be read.
    const HANDLE file = CreateFileW(Widen(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return SystemErrorText(GetLastError());
    char buffer[8192];
    std::string error;
    while (text.size() < limit) {
        const DWORD want = static_cast<DWORD>(std::min(sizeof buffer, limit - text.size()));
        DWORD n = 0;
        if (!ReadFile(file, buffer, want, &n, nullptr)) {
            error = SystemErrorText(GetLastError());
            break;
        }
        // A successful read of 0 bytes is the end of the file.
        if (n == 0) break;
        text.append(buffer, n);
    }
    CloseHandle(file);
    return error;
}

}  // namespace platform
