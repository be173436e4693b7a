#pragma once
// What a snapshot in a unit's history says about itself: which unit, what
// happened (a READ, a Save, a restore...), when, by which program, user and
// machine, and the user's note. It heads the snapshot file as comment lines,
// so the file stays a settings file that restores as it is.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/local_time.h"

namespace zn84::history {

enum class Event { kRead, kSave, kBackup, kRestore, kWrite, kInit, kTest };

// "read", "save", ...: the word files and the command line use.
std::string_view EventName(Event event);
std::optional<Event> EventFromName(std::string_view name);

// A moment as UTC to the millisecond plus the offset of the writer's wall
// clock, so that snapshots from benches in other time zones sort by time
// and still show the local time their user saw.
struct SnapshotTime {
    std::int64_t utcMs = 0;  // since 1970-01-01T00:00:00Z
    int offsetMinutes = 0;   // local time minus UTC
};
SnapshotTime NowTime();
// The same moment as the wall clock gave it (a backup's header time).
SnapshotTime FromLocalTime(const platform::LocalTime& local);

// "2026-12-13T04:15:02.123+01:00" (local time and its offset) and back.
std::string LocalTimeText(const SnapshotTime& time);
std::optional<SnapshotTime> ParseLocalTimeText(std::string_view text);
// "20261213T031502.123Z": UTC, usable in a file name on every system, and
// sorting as the time does.
std::string UtcStamp(const SnapshotTime& time);

struct SnapshotInfo {
    Event event = Event::kRead;
    std::string stage;  // "before" or "after" a change the program made; empty otherwise
    SnapshotTime time;
    std::string serial;  // empty when the unit gave none that can be read
    std::string model;
    std::string firmware;
    std::string program;
    std::string version;
    std::string user;
    std::string host;
    std::string note;
};

// An info for `event` now, by this user on this machine; the unit's
// identity and a note are the caller's to add.
SnapshotInfo NewSnapshotInfo(Event event, std::string program, std::string version);

// Bytes as a header line keeps them, fit for a terminal too: UTF-8 as it
// is; control bytes, the backslash and bytes that are not UTF-8 as \xNN.
std::string ShownText(std::string_view bytes);
// The bytes ShownText was given, from what it made.
std::string UnshownText(std::string_view text);

// The comment lines that start a snapshot file, ending with an empty line.
// Every value is kept on its line: control bytes, the backslash and bytes
// that are not UTF-8 are written as \xNN.
std::string InfoHeader(const SnapshotInfo& info);

// The info from the start of a snapshot file; nothing when the text does
// not start with a snapshot's header or its event or time cannot be read.
std::optional<SnapshotInfo> ParseInfoHeader(std::string_view text);

}  // namespace zn84::history
