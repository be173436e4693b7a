/*
 * Carries out the same atomic replacement with Win32 calls. CreateTempBeside finds a free name and
 * creates it. WriteFileAtomically reopens it, writes it in chunks and flushes it, then hands it to
 * RenameOver, which moves it over the target with MoveFileExW. Any failure after the temporary
 * exists deletes it. OpenForAppend and WriteBytes serve files grown row by row.
 */
#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/atomic_file.h"
#include "platform/system_error_win32.h"
#include "platform/widen_win32.h"

namespace platform {

bool FileExists(const std::string& path) {
    return GetFileAttributesW(Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string CreateTempBeside(const std::string& path, std::string& error) {
    // Names are the path plus the process id and the tick count plus the attempt number. A clash
    // (ERROR_FILE_EXISTS) tries the next value, up to 100 times, while any other error stops at
    // once. For example, process 4120 at tick 900 tries "log.csv.tmp-4120-900", then
    // "log.csv.tmp-4120-901".
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const std::string name = path + ".tmp-" + std::to_string(GetCurrentProcessId()) + "-" +
                                 std::to_string(GetTickCount() + attempt);
        // CREATE_NEW creates the file only when no such name exists, so two writers never share a
        // temporary.
        const HANDLE h = CreateFileW(Widen(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
            error.clear();
            return name;
        }
        if (GetLastError() != ERROR_FILE_EXISTS) break;
    }
    error = SystemErrorText(GetLastError());
    return {};
}

std::string RenameOver(const std::string& temp, const std::string& path, Replace replace) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the target exists, which is what
    // kNever relies on. MOVEFILE_WRITE_THROUGH returns only once the move has reached the disk.
    const DWORD flags =
        MOVEFILE_WRITE_THROUGH | (replace == Replace::kAlways ? MOVEFILE_REPLACE_EXISTING : 0);
    if (MoveFileExW(Widen(temp).c_str(), Widen(path).c_str(), flags)) return {};
    return SystemErrorText(GetLastError());
}

std::string WriteFileAtomically(const std::string& path, std::string_view text, Replace replace) {
    if (replace == Replace::kNever && FileExists(path)) return SystemErrorText(ERROR_FILE_EXISTS);
    std::string error;
    const std::string temp = CreateTempBeside(path, error);
    if (temp.empty()) return error;
    // TRUNCATE_EXISTING opens only the file CreateTempBeside made; if it vanished meanwhile this
    // fails rather than creating it anew.
    const HANDLE h = CreateFileW(Widen(temp).c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) error = SystemErrorText(GetLastError());
    std::size_t done = 0;
    while (error.empty() && done < text.size()) {
        DWORD n = 0;
        // WriteFile takes a DWORD count, so each call writes at most 1 MiB (1 << 20 bytes); a 3
        // MiB text takes three calls.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1u << 20));
        // A call that succeeds but writes nothing ends the loop as a failure.
        if (!WriteFile(h, text.data() + done, chunk, &n, nullptr) || n == 0) {
            error = SystemErrorText(GetLastError());
            break;
        }
        done += n;
    }
    // The data is flushed to disk before the rename, so the target never names a file whose
    // contents are still only cached.
    if (error.empty() && !FlushFileBuffers(h)) error = SystemErrorText(GetLastError());
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    if (error.empty()) error = RenameOver(temp, path, replace);
    if (!error.empty()) DeleteFileW(Widen(temp).c_str());
    return error;
}

OpenedFile OpenForAppend(const std::string& path) {
    OpenedFile opened;
    // FILE_APPEND_DATA without plain write access makes every write land at the end.
    // FILE_SHARE_READ lets others read the log while it grows.
    opened.handle = CreateFileW(Widen(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened.handle == INVALID_HANDLE_VALUE) {
        opened.error = SystemErrorText(GetLastError());
        return opened;
    }
    LARGE_INTEGER size{};
    // When the size cannot be read, it stays 0.
    if (GetFileSizeEx(opened.handle, &size))
        opened.size = static_cast<std::uint64_t>(size.QuadPart);
    return opened;
}

std::string WriteBytes(FileHandle file, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD n = 0;
        const DWORD chunk =
            static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
        // Same 1 MiB chunking as above; a zero-byte write stops with the system's last error.
        if (!WriteFile(file, bytes.data() + done, chunk, &n, nullptr) || n == 0) {
            return SystemErrorText(GetLastError());
        }
        done += n;
    }
    return {};
}

}  // namespace platform
