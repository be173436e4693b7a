#include "history/unit_history.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "history/store_names.h"
#include "platform/atomic_file.h"
#include "platform/folders.h"
#include "platform/user_environment.h"
#include "settings/settings_check.h"

namespace zn84::history {
namespace {

// Names this process has used; a clash with another writer (a second
// process, or a machine of the same name on a shared folder) takes the next.
std::atomic<unsigned> g_counter{1};

// Attempts before a name clash counts as a failure: far more than two
// writers picking one millisecond, host and process id could ever need.
constexpr int kNameAttempts = 100;

// Enough of a snapshot file to hold its header.
constexpr std::size_t kHeaderBytes = 4096;

std::vector<std::string> SnapshotNames(const std::string& folder, std::string& error) {
    std::vector<platform::FolderEntry> entries;
    error = platform::ListFolder(folder, entries);
    std::vector<std::string> names;
    for (const auto& e : entries) {
        if (!e.folder && IsSnapshotFileName(e.name)) names.push_back(e.name);
    }
    // The UTC stamp leads the name: newest first by name is newest first
    // by time, whoever wrote them.
    std::sort(names.begin(), names.end(), std::greater<>());
    return names;
}

}  // namespace

std::string DefaultHistoryFolder() {
    if (const char* chosen = std::getenv("ZN84_HISTORY"); chosen && *chosen) return chosen;
    return platform::JoinPath(platform::UserStateFolder("zn84"), "units");
}

std::string HistoryStore::UnitFolder(std::string_view serial) const {
    return platform::JoinPath(root_, UnitFolderName(serial));
}

Recorded HistoryStore::Record(const SnapshotInfo& info, std::string_view settingsText) const {
    const std::string folder = UnitFolder(info.serial);
    if (std::string error = platform::MakeFolders(folder); !error.empty())
        return {{}, folder + ": " + error};
    std::string text = InfoHeader(info);
    text.append(settingsText);
    const unsigned long pid = platform::ProcessId();
    std::string path;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        path = platform::JoinPath(folder, SnapshotFileName(info, pid, g_counter++));
        const std::string error =
            platform::WriteFileAtomically(path, text, platform::Replace::kNever);
        if (error.empty()) return {path, {}};
        // Only a name taken by another writer is worth another try.
        if (!platform::FileExists(path)) return {{}, path + ": " + error};
    }
    return {{}, path + ": every name tried was taken"};
}

std::string HistoryStore::Units(std::vector<UnitSummary>& units) const {
    units.clear();
    std::vector<platform::FolderEntry> entries;
    if (!platform::FileExists(root_)) return {};
    if (std::string error = platform::ListFolder(root_, entries); !error.empty())
        return root_ + ": " + error;
    for (const auto& entry : entries) {
        if (!entry.folder) continue;
        const std::string folder = platform::JoinPath(root_, entry.name);
        std::string error;
        const std::vector<std::string> names = SnapshotNames(folder, error);
        if (names.empty()) continue;
        UnitSummary unit;
        unit.folder = entry.name;
        unit.serial = entry.name;
        unit.snapshots = names.size();
        // The newest snapshot that can be read names the unit.
        for (const std::string& name : names) {
            std::string head;
            platform::ReadFileText(platform::JoinPath(folder, name), head, kHeaderBytes);
            if (const auto info = ParseInfoHeader(head)) {
                if (!info->serial.empty()) unit.serial = info->serial;
                unit.model = info->model;
                unit.firmware = info->firmware;
                unit.lastSeen = info->time;
                break;
            }
        }
        units.push_back(std::move(unit));
    }
    std::sort(units.begin(), units.end(),
              [](const UnitSummary& a, const UnitSummary& b) { return a.folder < b.folder; });
    return {};
}

std::string HistoryStore::Snapshots(std::string_view serial,
                                    std::vector<Snapshot>& snapshots) const {
    snapshots.clear();
    const std::string folder = UnitFolder(serial);
    if (!platform::FileExists(folder)) {
        return "no snapshot of unit " + std::string(serial) + " in " + root_;
    }
    std::string error;
    const std::vector<std::string> names = SnapshotNames(folder, error);
    if (!error.empty()) return folder + ": " + error;
    for (const std::string& name : names)
        snapshots.push_back(LoadSnapshot(platform::JoinPath(folder, name)));
    for (std::size_t i = 0; i < snapshots.size(); ++i) {
        if (i + 1 == snapshots.size()) {
            snapshots[i].first = true;
        } else {
            snapshots[i].changed = ChangedKeys(snapshots[i + 1].values, snapshots[i].values);
        }
    }
    return {};
}

std::optional<Snapshot> HistoryStore::Newest(std::string_view serial) const {
    const std::string folder = UnitFolder(serial);
    std::string error;
    for (const std::string& name : SnapshotNames(folder, error)) {
        Snapshot snapshot = LoadSnapshot(platform::JoinPath(folder, name));
        if (snapshot.error.empty()) return snapshot;
    }
    return std::nullopt;
}

Snapshot LoadSnapshot(const std::string& path) {
    Snapshot snapshot;
    snapshot.path = path;
    const auto slash = path.find_last_of("/\\");
    snapshot.name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string text;
    if (std::string error = platform::ReadFileText(path, text); !error.empty()) {
        snapshot.error = error;
        return snapshot;
    }
    if (const auto info = ParseInfoHeader(text)) {
        snapshot.info = *info;
    } else {
        snapshot.error = "not a snapshot: its header is missing or damaged";
    }
    // What a restore would take; a value the unit answered that no file can
    // send back stays out of it and so counts as changed.
    snapshot.values = ParseSettingsText(text, false).values;
    return snapshot;
}

std::vector<const Snapshot*> MatchSnapshots(const std::vector<Snapshot>& snapshots,
                                            std::string_view time) {
    std::vector<const Snapshot*> found;
    if (time.empty()) return found;
    for (const Snapshot& s : snapshots) {
        if (LocalTimeText(s.info.time).starts_with(time) || s.name.starts_with(time))
            found.push_back(&s);
    }
    return found;
}

}  // namespace zn84::history
