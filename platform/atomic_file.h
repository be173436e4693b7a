#pragma once
// Files a tool writes for its user (a backup, a log taken on the command
// line) replace what was there only when they are whole: the text goes to a
// temporary file in the same folder, is flushed to the disk, and only then
// takes the target's name. A failure at any step leaves the target exactly
// as it was.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace platform {

enum class Replace { kNever, kAlways };

// Empty on success, else the reason in the system's words. With
// Replace::kNever an existing target (also one that appeared meanwhile) is
// left alone and the result says so.
std::string WriteFileAtomically(const std::string& path, std::string_view text, Replace replace);

// The last step alone, for a file written piece by piece: `temp` takes the
// name `path`. Empty on success, else why not.
std::string RenameOver(const std::string& temp, const std::string& path, Replace replace);

// A fresh temporary name beside `path` ("path.tmp-XXXXXX"), created empty;
// empty text in `error` on success.
std::string CreateTempBeside(const std::string& path, std::string& error);

bool FileExists(const std::string& path);

// A file written row by row (a monitor log): opened for writing at its end,
// created when missing. `size` is its length at the start.
struct OpenedFile {
    FileHandle handle = kInvalidFile;
    std::uint64_t size = 0;
    std::string error;  // empty when opened
};
OpenedFile OpenForAppend(const std::string& path);

// Writes all of `bytes`; empty on success, else the reason.
std::string WriteBytes(FileHandle file, std::string_view bytes);

}  // namespace platform
