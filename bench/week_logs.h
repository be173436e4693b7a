#pragma once
// A week of the dialog's data logs at 2 rows a second: what zn84-plot and
// zn84ctl chart are measured on.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/plot/plot_files.h"

namespace zn84::test {

inline constexpr std::uint32_t kWeekRows = 7 * 24 * 3600 * 2;

// 33 full files and a last one of 21,600 rows, the running count going on
// across them as the dialog writes it.
inline std::vector<std::string> WriteWeek(const std::string& dir) {
    std::vector<std::string> files;
    for (std::uint32_t first = 0, f = 0; first < kWeekRows; first += 36000, ++f) {
        char name[64];
        std::snprintf(name, sizeof name, "log_week_%02u.CSV", f);
        const std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary)
            << DataLogFile(first, std::min(36000u, kWeekRows - first), 0b11, true);
        files.push_back(path);
    }
    std::printf("(a week: %zu files, %u rows)\n", files.size(), kWeekRows);
    return files;
}

}  // namespace zn84::test
