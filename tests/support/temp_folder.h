#pragma once
// A fresh folder under the system's temporary folder for one test or one
// benchmark run, removed with everything in it when the object goes. Tests
// that write logs, backups or CSV files use it so that no run sees another
// run's files and nothing is left behind.
#include <dirent.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zn84::test {

class TempFolder {
  public:
    explicit TempFolder(std::string_view prefix = "zn84-test") {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        if (ec) base = "/tmp";
        std::string pattern = (base / (std::string(prefix) + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a temporary folder from " + pattern);
        }
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }

    // The path of `name` inside the folder; nothing is created.
    std::string File(std::string_view name) const { return path_ + "/" + std::string(name); }

    // Writes `bytes` to `name` (replacing it, or appending) and returns its path.
    std::string Write(std::string_view name, std::string_view bytes, bool append = false) const {
        const std::string file = File(name);
        std::ofstream out(file, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + file);
        return file;
    }

    // The whole content of `name`; empty when it cannot be read.
    std::string Read(std::string_view name) const {
        std::ifstream in(File(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Every name in the folder now, leftovers included, sorted.
    std::vector<std::string> Names() const { return ListNames(path_); }

    static std::vector<std::string> ListNames(const std::string& folder) {
        std::vector<std::string> names;
        if (DIR* dir = ::opendir(folder.c_str())) {
            while (const dirent* entry = ::readdir(dir)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..") names.push_back(name);
            }
            ::closedir(dir);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

  private:
    std::string path_;
};

}  // namespace zn84::test
