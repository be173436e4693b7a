#pragma once
// Raw files for the data log: every write goes straight to the operating
// system, so nothing already written is lost if the tool or the machine dies.
#include <cstddef>
#include <cstdint>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace platform {

#ifdef _WIN32
using FileHandle = HANDLE;
inline const FileHandle kInvalidFile = INVALID_HANDLE_VALUE;
#else
using FileHandle = int;
inline constexpr FileHandle kInvalidFile = -1;
#endif

// The folder of the running executable, ending in its separator.
std::string ExecutableFolder();

enum class CreateResult { kCreated, kExists, kFailed };

// Creates a new file for writing, never touching an existing one of that
// name (that gives kExists). Other programs may not write to it meanwhile.
// After kFailed, LastFileErrorText() says why in the system's words.
CreateResult CreateNewFile(const std::string& path, FileHandle& handle);
std::string LastFileErrorText();

// Writes all bytes, or as many as the system takes before failing (disk
// full, device gone). Returns the count written.
std::size_t WriteAll(FileHandle file, const void* bytes, std::size_t count);

// Cuts the file back to `size` bytes and puts the write position there.
void TruncateFile(FileHandle file, std::uint64_t size);

void CloseFile(FileHandle file);

}  // namespace platform
