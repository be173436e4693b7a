// The commands that read and write the settings: info, read, backup, diff,
// restore, write. The in-memory dialog carries the values; the core's READ
// and writes do the talking.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>

#include "ctl/commands.h"
#include "ctl/session.h"
#include "res/dialog_template.h"
#include "settings/catalogue.h"
#include "settings/settings_file.h"
#include "settings/store_commands.h"
#include "link/comm_port.h"

namespace zn84::ctl {
namespace {

std::string Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    return std::string(s);
}

// The identification line is "model  version  serial" (two blanks apart).
std::vector<std::string> IdentificationParts(const std::string& line) {
    std::vector<std::string> parts;
    const std::string whole = Trimmed(line);
    std::string_view rest = whole;
    while (!rest.empty()) {
        const auto gap = rest.find("  ");
        parts.push_back(Trimmed(rest.substr(0, gap)));
        if (gap == std::string_view::npos) break;
        rest = rest.substr(gap + 2);
    }
    return parts;
}

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What the writes would refuse, for every value given: too long for its
// command, Max Speed over its limit. Each problem names its line or key.
std::vector<std::string> PlanProblems(const SettingValues& values) {
    MemoryDialog dlg;
    for (const auto& [name, value] : values) ValueToDialog(dlg, *FindSettingKey(name), value);
    std::vector<std::string> problems;
    for (const auto& [name, value] : values) {
        const PlannedWrite write = PlanSettingWrite(dlg, *FindSettingKey(name));
        if (write.refusal.empty()) continue;
        problems.push_back((value.line > 0 ? "line " + std::to_string(value.line) + ": " : std::string()) +
                           name + ": " + write.refusal);
    }
    return problems;
}

// Reads and checks a settings file completely: its syntax, its keys, and
// every value as the write would check it. Problems go to standard error.
std::optional<SettingValues> LoadSettingsFile(const std::string& path) {
    const auto text = ReadFile(path);
    if (!text) {
        Fail(kBadInput, path + ": " + std::strerror(errno));
        return std::nullopt;
    }
    ParsedSettings parsed = ParseSettingsText(*text, true);
    for (const std::string& p : PlanProblems(parsed.values)) parsed.problems.push_back(p);
    if (parsed.problems.empty()) return std::move(parsed.values);
    for (const std::string& p : parsed.problems) std::fprintf(stderr, "zn84ctl: %s: %s\n", path.c_str(), p.c_str());
    std::fprintf(stderr, "zn84ctl: %s: nothing was sent\n", path.c_str());
    return std::nullopt;
}

// Each key whose values differ, in the file's key order.
std::vector<const SettingKey*> Differences(const SettingValues& a, const SettingValues& b) {
    std::vector<const SettingKey*> keys;
    for (const SettingKey& key : SettingKeys()) {
        const auto x = a.find(key.key);
        const auto y = b.find(key.key);
        if (x == a.end() || y == b.end()) continue;
        if (!SameSettingValue(x->second, y->second)) keys.push_back(&key);
    }
    return keys;
}

void PrintDifferences(std::FILE* out, const SettingValues& file, const SettingValues& unit,
                      const std::vector<const SettingKey*>& keys) {
    for (const SettingKey* key : keys) {
        const std::string name(key->key);
        std::fprintf(out, "%s: file %s, unit %s\n", name.c_str(), SettingValueText(file.at(name)).c_str(),
                     SettingValueText(unit.at(name)).c_str());
    }
}

nlohmann::ordered_json JsonValue(const SettingValue& value, bool list) {
    auto item = [](const std::string& text) -> nlohmann::ordered_json {
        long long n = 0;
        char* end = nullptr;
        errno = 0;
        n = std::strtoll(text.c_str(), &end, 10);
        if (!text.empty() && end && *end == '\0' && errno == 0) return n;
        return text;
    };
    if (!list) return item(value.items.empty() ? std::string() : value.items[0]);
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const std::string& text : value.items) array.push_back(item(text));
    return array;
}

int Opened(const std::string& port) { return OpenPort(port) ? kOk : kNoPort; }

}  // namespace

int InfoCommand(const std::string& port) {
    if (const int status = Opened(port)) return status;
    MemoryDialog dlg;
    if (!ReadUnit(dlg)) return kNoAnswer;
    const std::string line = Trimmed(dlg.Text(kIdentificationId));
    const auto parts = IdentificationParts(line);
    std::printf("identification: %s\n", line.c_str());
    if (parts.size() == 3) {
        std::printf("model: %s\nfirmware: %s\nserial: %s\n", parts[0].c_str(), parts[1].c_str(),
                    parts[2].c_str());
    }
    // The interface as the radio buttons show it: the code the write would send.
    const std::string code = ValueFromDialog(dlg, *FindSettingKey("comm_interface")).items[0];
    const std::pair<const char*, const char*> names[] = {{"0", "PWM"}, {"1", "S.BUS2"}, {"2", "RS485"}, {"5", "S.BUS"}};
    std::string shown = "none of the four (a code without a button)";
    for (const auto& [c, name] : names) {
        if (code == c) shown = std::string(name) + " (" + c + ")";
    }
    std::printf("interface: %s\n", shown.c_str());
    const std::pair<const char*, int> totals[] = {
        {"total_operation_time", ctl::kTotalTime},
        {"total_fuel_consumption_ml", ctl::kTotalFuel},
        {"generated_electricity_w", ctl::kGeneratedPower},
        {"power_consumption_w", ctl::kPowerConsumption},
    };
    for (const auto& [name, id] : totals) std::printf("%s: %s\n", name, Trimmed(dlg.Text(id)).c_str());
    return kOk;
}

int ReadCommand(const std::string& port, bool json) {
    if (const int status = Opened(port)) return status;
    MemoryDialog dlg;
    if (!ReadUnit(dlg)) return kNoAnswer;
    const SettingValues values = ValuesFromDialog(dlg);
    if (json) {
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        for (const SettingKey& key : SettingKeys()) {
            object[std::string(key.key)] = JsonValue(values.at(std::string(key.key)), key.kind == KeyKind::kTable);
        }
        std::printf("%s\n", object.dump(2).c_str());
    } else {
        std::fputs(FormatSettingsText(values, {}).c_str(), stdout);
    }
    return kOk;
}

int BackupCommand(const std::string& port, const std::string& file, bool force) {
    struct stat st {};
    if (!force && ::stat(file.c_str(), &st) == 0) {
        return Fail(kBadInput, file + " exists; give --force to overwrite it");
    }
    if (const int status = Opened(port)) return status;
    MemoryDialog dlg;
    if (!ReadUnit(dlg)) return kNoAnswer;

    const std::string id = Trimmed(dlg.Text(kIdentificationId));
    const auto parts = IdentificationParts(id);
    const std::vector<std::string> header = {
        "zn84ctl backup of the unit on " + CommPortDevice(),
        "identification: " + id,
        "serial: " + (parts.size() == 3 ? parts[2] : std::string("unknown")),
        "time: " + Timestamp(),
    };
    const std::string text = FormatSettingsText(ValuesFromDialog(dlg), header);

    // O_EXCL: a file that appeared since the check above is not overwritten.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (force ? O_TRUNC : O_EXCL), 0644);
    if (fd < 0) return Fail(kBadInput, file + ": " + std::strerror(errno));
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const std::string why = std::strerror(errno);
            ::close(fd);
            ::unlink(file.c_str());
            return Fail(kBadInput, file + ": " + why);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) return Fail(kBadInput, file + ": " + std::strerror(errno));
    return kOk;
}

int DiffCommand(const std::string& port, const std::string& file) {
    const auto fileValues = LoadSettingsFile(file);
    if (!fileValues) return kBadInput;
    if (const int status = Opened(port)) return status;
    MemoryDialog dlg;
    if (!ReadUnit(dlg)) return kNoAnswer;
    const SettingValues unit = ValuesFromDialog(dlg);
    const auto keys = Differences(*fileValues, unit);
    PrintDifferences(stdout, *fileValues, unit, keys);
    return keys.empty() ? kOk : kDifferent;
}

int RestoreCommand(const std::string& port, const std::string& file) {
    const auto fileValues = LoadSettingsFile(file);
    if (!fileValues) return kBadInput;
    if (const int status = Opened(port)) return status;

    MemoryDialog unitDlg;
    if (!ReadUnit(unitDlg)) return kNoAnswer;
    const auto before = Differences(*fileValues, ValuesFromDialog(unitDlg));
    if (before.empty()) {
        std::fprintf(stderr, "zn84ctl: the unit already holds the file's values\n");
    } else {
        PrintDifferences(stderr, *fileValues, ValuesFromDialog(unitDlg), before);
    }
    if (!Confirm("Write these settings to the unit and store them?")) {
        std::fprintf(stderr, "zn84ctl: nothing was written\n");
        return kOk;
    }

    MemoryDialog dlg;
    for (const SettingKey& key : SettingKeys()) ValueToDialog(dlg, key, fileValues->at(std::string(key.key)));
    Refusals refusals;
    const ReadOutcome outcome = SaveSettingsChecked(dlg, refusals);
    FlushMessages();
    for (const std::string& r : refusals) std::fprintf(stderr, "zn84ctl: not sent: %s\n", r.c_str());
    if (!outcome.complete) {
        return Fail(kNoAnswer, "reading back stopped at \"" + outcome.failedCommand + "\"" +
                                   (outcome.badCheck ? ": its reply failed the check byte twice" : ""));
    }
    const SettingValues after = ValuesFromDialog(dlg);
    const auto kept = Differences(*fileValues, after);
    if (kept.empty() && refusals.empty()) return kOk;
    for (const SettingKey* key : kept) {
        const std::string name(key->key);
        std::fprintf(stderr, "zn84ctl: %s: the unit holds %s, the file says %s\n", name.c_str(),
                     SettingValueText(after.at(name)).c_str(), SettingValueText(fileValues->at(name)).c_str());
    }
    return kNotKept;
}

int WriteCommand(const std::string& port, const std::vector<std::string>& assignments, bool store) {
    SettingValues wanted;
    std::vector<std::string> problems;
    for (const std::string& a : assignments) {
        ParsedSettings parsed = ParseSettingAssignment(a, a);
        for (auto& p : parsed.problems) problems.push_back(std::move(p));
        for (auto& [k, v] : parsed.values) {
            if (!wanted.emplace(k, v).second) problems.push_back(a + ": " + k + " is given twice");
        }
    }
    for (const std::string& p : PlanProblems(wanted)) problems.push_back(p);
    if (!problems.empty()) {
        for (const std::string& p : problems) std::fprintf(stderr, "zn84ctl: %s\n", p.c_str());
        std::fprintf(stderr, "zn84ctl: nothing was sent\n");
        return kBadInput;
    }

    if (const int status = Opened(port)) return status;
    MemoryDialog dlg;
    for (const auto& [k, v] : wanted) ValueToDialog(dlg, *FindSettingKey(k), v);
    Refusals refusals;
    // Save's order, whatever the order on the command line.
    for (const SettingKey& key : SettingKeys()) {
        if (wanted.contains(key.key)) WriteSetting(dlg, key, &refusals);
    }
    if (store) StoreSettings();
    FlushMessages();

    MemoryDialog after;
    if (!ReadUnit(after)) return kNoAnswer;
    const SettingValues unit = ValuesFromDialog(after);
    const auto kept = Differences(wanted, unit);
    for (const SettingKey* key : kept) {
        const std::string name(key->key);
        std::fprintf(stderr, "zn84ctl: %s: the unit holds %s, not %s\n", name.c_str(),
                     SettingValueText(unit.at(name)).c_str(), SettingValueText(wanted.at(name)).c_str());
    }
    return kept.empty() ? kOk : kNotKept;
}

}  // namespace zn84::ctl
