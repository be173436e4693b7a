// The units' history store against real folders: what its names guarantee,
// that a snapshot is whole or absent, that writers never overwrite each
// other, and that reading back gives each snapshot's changes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "history/store_names.h"
#include "history/unit_history.h"
#include "platform/folders.h"
#include "platform/user_environment.h"
#include "settings/settings_check.h"
#include "tests/support/temp_folder.h"

namespace zn84::history {
namespace {

using test::TempFolder;

// Factory settings text with 16 keys, one per line; later tests expect exactly 16 values back from
// a whole snapshot.
const char* const kFactory =
    "throttle_closed_us = 1100\n"
    "throttle_idle_us = 1250\n"
    "throttle_open_us = 1900\n"
    "throttle_start_pct = 30\n"
    "idling_speed_rpm = 2800\n"
    "max_speed_rpm = 7500\n"
    "end_of_starting_mode_rev = 1200\n"
    "fuel_increase_rate_pct = 20\n"
    "trim_center_us = 1500\n"
    "head_temp_compensation = [130, 126, 122, 118, 114, 110, 106, 103, 100, 100, 100, 98, 96, "
    "94, 92, 90]\n"
    "altitude_correction = [100, 97, 94, 91, 88, 85, 82, 79, 76, 73, 70, 67, 64]\n"
    "throttle_channel = 1\n"
    "starter_channel = 2\n"
    "fuel_trim_channel = 3\n"
    "ignition_switch_channel = 4\n"
    "comm_interface = 0\n";

// `base` (the factory text) with one line replaced ("key = value").
std::string With(const std::string& line, std::string text = kFactory) {
    // The key is everything before the first blank, so "idling_speed_rpm = 3000" gives
    // "idling_speed_rpm"; that key must already be in `text`.
    const std::string key = line.substr(0, line.find(' '));
    // Matching with " = " after the key finds the key's own line rather than some other occurrence
    // of the same letters.
    const auto at = text.find(key + " = ");
    // Replaces up to but not including the newline, so the text keeps one key per line.
    text.replace(at, text.find('\n', at) - at, line);
    return text;
}

// 2026-12-13T10:00:00Z plus `seconds`.
SnapshotTime At(int seconds, int offsetMinutes = 60) {
    // Only the UTC milliseconds depend on `seconds`; the offset only changes how the same instant
    // is written as local time.
    return {1797156000000LL + seconds * 1000LL, offsetMinutes};
}

// Fills every header field, so each test varies only the serial, event, time and host.
SnapshotInfo Info(std::string serial, Event event, SnapshotTime time, std::string host = "bench1") {
    SnapshotInfo info;
    info.event = event;
    info.time = time;
    info.serial = std::move(serial);
    info.model = "ZN84E";
    info.firmware = "V107";
    info.program = "zn84ctl";
    info.version = "1.0";
    info.user = "anna";
    info.host = std::move(host);
    return info;
}

// Turns the changed-key pointers into names so they can be compared with plain string vectors.
std::vector<std::string> KeyNames(const std::vector<const SettingKey*>& keys) {
    std::vector<std::string> names;
    for (const SettingKey* k : keys) names.emplace_back(k->key);
    return names;
}

TEST(HistoryNames, UnitFolderNeverSharedAndAlwaysAFileName) {
    const struct {
        std::string serial;
        std::string folder;
    } cases[] = {
        {"00412783", "00412783"},
        {"AB-12_x", "AB-12_%78"},  // lower case escaped: "ab" and "AB" differ on any disk
        {"ab", "%61%62"},
        {"../etc", "%2E%2E%2F%65%74%63"},  // no way out of the store
        {"a\\b:c", "%61%5C%62%3A%63"},
        {"CON", "%43ON"},  // Windows device names
        {"COM1", "%43OM1"},
        {"COM", "COM"},
        {"no-serial", "%6E%6F-%73%65%72%69%61%6C"},  // cannot pose as the folder below
        {"", "no-serial"},
        {"1234 5678", "no-serial"},  // a blank: the line was not split as it should be
        {"12\x01"
         "3",
         "no-serial"},
        {std::string(65, '1'), "no-serial"},
    };
    // Escapes use upper-case hex of the byte; an empty serial, a blank, a control byte or 65
    // characters all fall back to "no-serial".
    for (const auto& c : cases) EXPECT_EQ(UnitFolderName(c.serial), c.folder) << c.serial;
}

TEST(HistoryNames, SnapshotNamesSortByUtcWhateverTheOffset) {
    // 11:00 in Berlin is earlier than 10:30 in London.
    const SnapshotInfo berlin = Info("1", Event::kRead, At(0, 60), "bench.one/two");
    // This is one UTC second after `berlin`, even though its local clock reads earlier.
    const SnapshotInfo london = Info("1", Event::kSave, At(1, 0));
    // The last two arguments appear in the name as 4242 and the zero-padded counter 0007; the
    // host's '.' and '/' become '_'.
    const std::string a = SnapshotFileName(berlin, 4242, 7);
    const std::string b = SnapshotFileName(london, 4242, 8);
    EXPECT_EQ(a, "20261213T100000.000Z-read-bench_one_two-4242-0007.toml");
    // Names begin with the UTC stamp, so plain string order is time order.
    EXPECT_LT(a, b);
    EXPECT_TRUE(IsSnapshotFileName(a));
    // Rejected in turn: a writer's temporary suffix, no stamp, a stamp with no event, and a
    // non-digit inside the stamp.
    for (const char* other : {"20261213T100000.000Z-read-x-1-0001.toml.tmp-AbC123", "notes.toml",
                              "20261213T100000.000Z.toml", "2026121xT100000.000Z-read.toml"}) {
        EXPECT_FALSE(IsSnapshotFileName(other)) << other;
    }
}

TEST(HistoryTime, LocalTextCarriesTheOffsetBothWays) {
    const struct {
        SnapshotTime time;
        const char* text;
        const char* stamp;
    } cases[] = {
        {At(0, 60), "2026-12-13T11:00:00.000+01:00", "20261213T100000.000Z"},
        {At(0, -330), "2026-12-13T04:30:00.000-05:30", "20261213T100000.000Z"},
        {{1797156000000LL - 14 * 3600000LL + 1, 0},
         "2026-12-12T20:00:00.001+00:00",
         "20261212T200000.001Z"},
    };
    for (const auto& c : cases) {
        // At(0, -330) is UTC 10:00 minus 5 h 30 min, so the local clock reads 04:30 with offset
        // -05:30.
        EXPECT_EQ(LocalTimeText(c.time), c.text);
        EXPECT_EQ(UtcStamp(c.time), c.stamp);
        // Parsing the local text must give back both the UTC instant and the offset.
        const auto back = ParseLocalTimeText(c.text);
        ASSERT_TRUE(back) << c.text;
        EXPECT_EQ(back->utcMs, c.time.utcMs);
        EXPECT_EQ(back->offsetMinutes, c.time.offsetMinutes);
    }
    // Rejected in turn: no milliseconds, month 13, a blank instead of 'T', and empty text.
    for (const char* bad : {"2026-12-13T11:00:00+01:00", "2026-13-13T11:00:00.000+01:00",
                            "2026-12-13 11:00:00.000+01:00", ""}) {
        EXPECT_FALSE(ParseLocalTimeText(bad)) << bad;
    }
}

TEST(HistoryTime, NowKeepsTheZonesOffset) {
    // Copied into `saved` before setenv, which may invalidate the returned pointer.
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    ::setenv("TZ", "XYZ-02:30", 1);  // POSIX: 2 h 30 east of UTC
    ::tzset();
    // Taken right after tzset so NowTime sees the test zone; TZ is restored before any expectation
    // runs.
    const SnapshotTime now = NowTime();
    const auto utc = std::time(nullptr);
    if (old) {
        ::setenv("TZ", saved.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
    // POSIX TZ signs are reversed, so "-02:30" is 150 minutes east of UTC.
    EXPECT_EQ(now.offsetMinutes, 150);
    // The two clocks are read back to back; two seconds covers a tick between them.
    EXPECT_LE(std::abs(now.utcMs / 1000 - static_cast<long long>(utc)), 2);
}

TEST(HistoryHeader, ValuesStayOnTheirLineAndTheFileStillRestores) {
    SnapshotInfo info = Info("00412783", Event::kRestore, At(5));
    info.stage = "before";
    // The note hides a settings line behind a newline and adds a backslash, non-ASCII text, a
    // control byte and 0xff.
    info.note = "new pump\nthrottle_idle_us = 1\\x41 Jürgen\x01\xff";
    info.user = "Jürgen";
    const std::string text = InfoHeader(info) + kFactory;

    const auto back = ParseInfoHeader(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->event, Event::kRestore);
    EXPECT_EQ(back->stage, "before");
    EXPECT_EQ(back->note, info.note);
    EXPECT_EQ(back->user, "Jürgen");
    EXPECT_EQ(back->serial, "00412783");
    EXPECT_EQ(back->time.utcMs, info.time.utcMs);
    // The note's newline must not reach the file raw, or the hidden line would set
    // throttle_idle_us.
    EXPECT_EQ(text.find("\nthrottle_idle_us = 1\\"), std::string::npos);

    // The header must read as comments to the settings checker, so the factory value 1250
    // survives.
    const ParsedSettings parsed = CheckSettingsText(text);
    EXPECT_TRUE(parsed.problems.empty()) << parsed.problems.front();
    EXPECT_EQ(parsed.values.at("throttle_idle_us").items[0], "1250");

    // Plain settings text without a header parses as no header.
    EXPECT_FALSE(ParseInfoHeader(kFactory));
    // An unknown event name makes the whole header fail to parse.
    EXPECT_FALSE(
        ParseInfoHeader("# zn84 unit history snapshot\n# event: dance\n# time: "
                        "2026-12-13T11:00:00.000+01:00\n"));
}

class HistoryStoreTest : public ::testing::Test {
  protected:
    // Lists every file in the unit's folder, snapshot or not, so stray temporary files are caught.
    std::vector<std::string> UnitFiles(const std::string& serial) const {
        return TempFolder::ListNames(store_.UnitFolder(serial));
    }

    // Declared before `store_` so it is constructed first and its path exists when the store is
    // built.
    TempFolder dir_{"zn84-history"};
    HistoryStore store_{dir_.Path() + "/units"};
};

TEST_F(HistoryStoreTest, ListsUnitsAndEachSnapshotsChangesNewestFirst) {
    // Recorded out of order: the listing goes by the snapshots' time.
    ASSERT_EQ(
        store_.Record(Info("00412783", Event::kWrite, At(20)), With("idling_speed_rpm = 3000"))
            .error,
        "");
    // The oldest snapshot: it has nothing earlier to compare with.
    ASSERT_EQ(store_.Record(Info("00412783", Event::kRead, At(10)), kFactory).error, "");
    // A value the unit answered that no file can send back is kept as it
    // came, and counts as a change.
    ASSERT_EQ(store_
                  .Record(Info("00412783", Event::kRead, At(30)),
                          With("max_speed_rpm = \"7\\x01\"", With("idling_speed_rpm = 3000")))
                  .error,
              "");
    SnapshotInfo other = Info("00999999", Event::kBackup, At(40));
    other.firmware = "V108";
    ASSERT_EQ(store_.Record(other, kFactory).error, "");
    // An empty serial goes to the "no-serial" folder.
    ASSERT_EQ(store_.Record(Info("", Event::kRead, At(50)), kFactory).error, "");
    // Neither a writer's temporary file nor a user's notes count.
    dir_.Write("units/00412783/20261213T100000.000Z-read-x-1-0001.toml.tmp-AbC123", "half");
    dir_.Write("units/00412783/README.txt", "bench 4");

    std::vector<UnitSummary> units;
    ASSERT_EQ(store_.Units(units), "");
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(units[0].serial, "00412783");
    EXPECT_EQ(units[0].snapshots, 3u);
    // lastSeen is the newest snapshot's time.
    EXPECT_EQ(units[0].lastSeen.utcMs, At(30).utcMs);
    EXPECT_EQ(units[1].serial, "00999999");
    EXPECT_EQ(units[1].firmware, "V108");
    EXPECT_EQ(units[2].folder, "no-serial");
    EXPECT_EQ(units[2].snapshots, 1u);

    std::vector<Snapshot> snapshots;
    ASSERT_EQ(store_.Snapshots("00412783", snapshots), "");
    // Newest first: At(30), At(20), then At(10).
    ASSERT_EQ(snapshots.size(), 3u);
    EXPECT_EQ(snapshots[0].info.time.utcMs, At(30).utcMs);
    // At(20) already had idling_speed_rpm 3000, so only max_speed_rpm changed.
    EXPECT_EQ(KeyNames(snapshots[0].changed), std::vector<std::string>{"max_speed_rpm"});
    EXPECT_EQ(snapshots[1].info.event, Event::kWrite);
    EXPECT_EQ(KeyNames(snapshots[1].changed), std::vector<std::string>{"idling_speed_rpm"});
    // The oldest snapshot is marked first and has no changes.
    EXPECT_TRUE(snapshots[2].first);
    EXPECT_TRUE(snapshots[2].changed.empty());
    for (const Snapshot& s : snapshots) EXPECT_EQ(s.error, "") << s.name;
    // A whole snapshot restores as it is.
    std::string text;
    ASSERT_EQ(platform::ReadFileText(snapshots[1].path, text), "");
    EXPECT_TRUE(CheckSettingsText(text).problems.empty());

    // With the +01:00 offset only At(20) reads "11:00:2x" locally; the UTC stamp text matches all
    // three.
    EXPECT_EQ(MatchSnapshots(snapshots, "2026-12-13T11:00:2").size(), 1u);
    EXPECT_EQ(MatchSnapshots(snapshots, "20261213T1000").size(), 3u);
    EXPECT_TRUE(MatchSnapshots(snapshots, "2027").empty());
    // A serial with no folder gives an error.
    EXPECT_NE(store_.Snapshots("12345678", snapshots), "");
}

TEST_F(HistoryStoreTest, EmptyStoreListsNothing) {
    std::vector<UnitSummary> units;
    EXPECT_EQ(store_.Units(units), "");
    EXPECT_TRUE(units.empty());
}

TEST_F(HistoryStoreTest, AFolderThatCannotBeWrittenFailsWithAReasonAndLeavesNothing) {
    // The store's own folder where a file is.
    HistoryStore blocked(dir_.Write("file", "x") + "/units");
    EXPECT_NE(blocked.Record(Info("1", Event::kRead, At(0)), kFactory).error, "");
    // The failed Record created nothing beside the blocking file.
    EXPECT_EQ(dir_.Names(), std::vector<std::string>{"file"});

    // A unit folder the writer may not write into. Root writes anywhere, so
    // then the writer is the user "nobody", in a child.
    ASSERT_EQ(store_.Record(Info("00412783", Event::kRead, At(0)), kFactory).error, "");
    ::chmod(dir_.Path().c_str(), 0755);
    ::chmod(store_.UnitFolder("00412783").c_str(), 0555);
    // The user change happens only in the child, so the parent can still clean up.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Exit 2 marks a failed user change, apart from a wrong Record result (1).
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        // Passes only with no path and an error that names the denied permission.
        const Recorded r = store_.Record(Info("00412783", Event::kRead, At(1)), kFactory);
        ::_exit(r.path.empty() && r.error.find("ermission denied") != std::string::npos ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ::chmod(store_.UnitFolder("00412783").c_str(), 0755);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Only the first snapshot remains: no temporary file is left behind.
    EXPECT_EQ(UnitFiles("00412783").size(), 1u);
}

TEST_F(HistoryStoreTest, AFullDiskLeavesNoHalfSnapshot) {
    // The write crosses a file-size limit part way, as a full disk would
    // stop it; SIGXFSZ ignored so the write fails instead of killing.
    ASSERT_EQ(store_.Record(Info("00412783", Event::kRead, At(0)), kFactory).error, "");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        // Writing stops at 600 bytes; the child passes only on an error containing "large", as the
        // file-size error text does.
        limit.rlim_cur = 600;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const Recorded r = store_.Record(Info("00412783", Event::kRead, At(1)), kFactory);
        ::_exit(r.path.empty() && r.error.find("large") != std::string::npos ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const auto names = UnitFiles("00412783");
    // No half-written file or temporary remains after the failed write.
    ASSERT_EQ(names.size(), 1u) << names.back();
    std::vector<Snapshot> snapshots;
    ASSERT_EQ(store_.Snapshots("00412783", snapshots), "");
    // The surviving snapshot still reads back whole, with all 16 values.
    EXPECT_EQ(snapshots[0].values.size(), 16u);
}

TEST_F(HistoryStoreTest, TwoProcessesRecordingOneUnitKeepEverySnapshot) {
    // Both take the same millisecond, host and counters: only the process
    // id and the exclusive create keep them apart.
    constexpr int kEach = 40;
    std::vector<pid_t> children;
    for (int c = 0; c < 2; ++c) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // Each child makes 40 records with the same time, differing only in the note "c/i".
        if (child == 0) {
            int failed = 0;
            for (int i = 0; i < kEach; ++i) {
                SnapshotInfo info = Info("00412783", Event::kRead, At(0));
                info.note = std::to_string(c) + "/" + std::to_string(i);
                // Exit status is the number of failed records, so 0 means all succeeded.
                failed += store_.Record(info, kFactory).path.empty() ? 1 : 0;
            }
            ::_exit(failed);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    std::vector<Snapshot> snapshots;
    ASSERT_EQ(store_.Snapshots("00412783", snapshots), "");
    // 2 x 40 = 80: no record was lost.
    ASSERT_EQ(snapshots.size(), 2u * kEach);
    std::vector<std::string> notes;
    for (const Snapshot& s : snapshots) {
        EXPECT_EQ(s.error, "");
        EXPECT_EQ(s.values.size(), 16u);
        notes.push_back(s.info.note);
    }
    std::sort(notes.begin(), notes.end());
    // All notes are distinct, so no snapshot overwrote another.
    EXPECT_EQ(std::unique(notes.begin(), notes.end()), notes.end());
}

TEST_F(HistoryStoreTest, TwoHostsOfOneNameInASharedFolderNeverOverwrite) {
    // Two benches share the folder; a cloned machine even has the other's
    // name and, by chance, its process id: the next names this process
    // would pick are taken already.
    HistoryStore bench1(store_.Root());
    // Two stores on one root stand for the two benches.
    HistoryStore bench2(store_.Root());
    const Recorded first = bench1.Record(Info("00412783", Event::kRead, At(0), "bench1"), kFactory);
    ASSERT_EQ(first.error, "");
    ASSERT_EQ(bench2.Record(Info("00412783", Event::kSave, At(0), "bench2"), kFactory).error, "");

    const SnapshotInfo clone = Info("00412783", Event::kRead, At(0), "bench1");
    // The name ends in "NNNN.toml"; nine from the end is the start of the four counter digits.
    const std::string counterText = first.path.substr(first.path.size() - 9, 4);
    // Two past first's counter, since bench2 recorded once in between.
    const unsigned next = static_cast<unsigned>(std::stoul(counterText)) + 2;
    // Plants three files under the exact names this process would try next.
    for (unsigned c = next; c < next + 3; ++c) {
        dir_.Write("units/00412783/" + SnapshotFileName(clone, platform::ProcessId(), c),
                   "the other machine's");
    }
    // Record must step past every taken name instead of overwriting one.
    const Recorded mine = bench1.Record(clone, With("idling_speed_rpm = 3100"));
    ASSERT_EQ(mine.error, "");
    for (const std::string& name : UnitFiles("00412783")) {
        // Apart from mine, first and bench2's record, every file still holds the planted text.
        if (dir_.Path() + "/units/00412783/" + name != mine.path &&
            name != first.path.substr(first.path.rfind('/') + 1) &&
            name.find("bench2") == std::string::npos) {
            EXPECT_EQ(dir_.Read("units/00412783/" + name), "the other machine's");
        }
    }
    // Six files: first, bench2's, three planted, and mine.
    EXPECT_EQ(UnitFiles("00412783").size(), 6u);

    std::vector<UnitSummary> units;
    ASSERT_EQ(store_.Units(units), "");
    ASSERT_EQ(units.size(), 1u);
    // The planted files have valid names, so Units counts them as snapshots.
    EXPECT_EQ(units[0].snapshots, 6u);
    std::vector<Snapshot> snapshots;
    ASSERT_EQ(store_.Snapshots("00412783", snapshots), "");
    std::vector<std::string> hosts;
    for (const Snapshot& s : snapshots) {
        // The planted files' contents give errors, so only the three real snapshots give hosts.
        if (s.error.empty()) hosts.push_back(s.info.host);
    }
    std::sort(hosts.begin(), hosts.end());
    EXPECT_EQ(hosts, (std::vector<std::string>{"bench1", "bench1", "bench2"}));
}

}  // namespace
}  // namespace zn84::history
