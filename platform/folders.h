#pragma once
// Folders a tool keeps for its user (the units' history): made on demand,
// listed, and their small text files read whole. Paths are UTF-8 on every
// system, as everywhere else in the tool.
#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// The separator this system writes between a folder and a name.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// `folder` and `name` joined by the system's separator.
std::string JoinPath(const std::string& folder, const std::string& name);

// Makes `path` and every missing folder above it. Empty on success (also
// when it was there already), else the reason in the system's words.
std::string MakeFolders(const std::string& path);

struct FolderEntry {
    std::string name;
    bool folder = false;
};
// The entries of `path` ("." and ".." left out), in no particular order.
// Empty on success, else the reason.
std::string ListFolder(const std::string& path, std::vector<FolderEntry>& entries);

// The first `limit` bytes of a file (all of it when shorter) into `text`.
// Empty on success, else the reason.
std::string ReadFileText(const std::string& path, std::string& text,
                         std::size_t limit = static_cast<std::size_t>(-1));

}  // namespace platform
