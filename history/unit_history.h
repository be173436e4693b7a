#pragma once
// Every unit's history, kept by serial number in plain files: one folder per
// unit, one complete settings file per snapshot, headed by what happened.
// Any snapshot restores as it is, and diff, grep or version control work on
// the folder. Several benches may share it (a network drive, a sync tool):
// names never clash and a snapshot appears only whole.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/snapshot_info.h"
#include "settings/settings_file.h"

namespace zn84::history {

// $ZN84_HISTORY when set, else $XDG_STATE_HOME/zn84/units
// (~/.local/state/zn84/units) on Unix and %LOCALAPPDATA%\zn84\units on
// Windows. Not created.
std::string DefaultHistoryFolder();

struct Recorded {
    std::string path;   // the snapshot's file, when it was written
    std::string error;  // else why not (the path and the system's words)
};

struct UnitSummary {
    std::string folder;  // the unit's folder name
    std::string serial;  // as its newest snapshot gives it
    std::string model;
    std::string firmware;
    SnapshotTime lastSeen;  // its newest snapshot's time
    std::size_t snapshots = 0;
};

struct Snapshot {
    std::string path;
    std::string name;  // the file's name
    SnapshotInfo info;
    SettingValues values;  // the settings the file holds in a form a restore takes
    // The settings changed since the snapshot before it (in Save's order);
    // empty for the first one.
    std::vector<const SettingKey*> changed;
    bool first = false;  // the unit's oldest snapshot
    std::string error;   // when the file could not be read as a snapshot
};

class HistoryStore {
  public:
    explicit HistoryStore(std::string root) : root_(std::move(root)) {}
    const std::string& Root() const { return root_; }

    // The unit's folder in this store; `serial` empty or unreadable gives
    // the folder for units without a serial number.
    std::string UnitFolder(std::string_view serial) const;

    // Writes one snapshot: `info`'s header, then `settingsText` (a settings
    // file in the backup form, made by the caller from what the unit
    // answered) as it is. The file appears under its final name only when
    // whole; on any failure nothing is left behind.
    Recorded Record(const SnapshotInfo& info, std::string_view settingsText) const;

    // Every unit with at least one snapshot, by folder name. Empty on
    // success (also when the store does not exist yet), else the reason.
    std::string Units(std::vector<UnitSummary>& units) const;

    // The unit's snapshots, newest first, each with the settings changed
    // since the one before it. Empty on success, else the reason (a unit
    // never recorded says so).
    std::string Snapshots(std::string_view serial, std::vector<Snapshot>& snapshots) const;

    // The unit's newest snapshot that can be read, without reading the
    // others; nothing when there is none.
    std::optional<Snapshot> Newest(std::string_view serial) const;

  private:
    std::string root_;
};

// One snapshot file read: header and settings.
Snapshot LoadSnapshot(const std::string& path);

// The snapshots whose time starts with `time`, as the local time the
// history shows ("2026-12-13T04:15") or as the file name's UTC stamp
// ("20261213T0315"). Newest first, as given.
std::vector<const Snapshot*> MatchSnapshots(const std::vector<Snapshot>& snapshots,
                                            std::string_view time);

}  // namespace zn84::history
