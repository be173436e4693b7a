// The settings-file parser of zn84ctl, on any text: it never crashes, every
// problem names a line inside the text, and what it accepts survives being
// written out and read again unchanged (a backup that restores differently
// would put other values into a unit).
#include <string>
#include <string_view>

#include "settings/settings_file.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool requireAll = (data[0] & 1u) != 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    std::size_t lines = 1;
    for (char c : text) lines += c == '\n';

    const zn84::ParsedSettings parsed = zn84::ParseSettingsText(text, requireAll);
    for (const auto& [key, value] : parsed.values) {
        FUZZ_CHECK(zn84::FindSettingKey(key) != nullptr, "accepted unknown key " + key);
        FUZZ_CHECK(value.line >= 1 && static_cast<std::size_t>(value.line) <= lines,
                   key + " from line " + std::to_string(value.line));
    }
    if (!parsed.problems.empty()) return 0;

    const std::string written = zn84::FormatSettingsText(parsed.values, {});
    const zn84::ParsedSettings again = zn84::ParseSettingsText(written, requireAll);
    FUZZ_CHECK(again.problems.empty(), "its own output is refused: " + again.problems.front() +
                                           "\n" + fuzzcheck::Show(written));
    FUZZ_CHECK(again.values.size() == parsed.values.size(), "keys lost in the round trip");
    for (const auto& [key, value] : parsed.values) {
        const auto other = again.values.find(key);
        FUZZ_CHECK(other != again.values.end() && other->second.items == value.items,
                   key + " changed in the round trip: " + fuzzcheck::Show(written));
    }
    return 0;
}
