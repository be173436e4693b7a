#pragma once
// The service record: one page a customer keeps with the unit. What the unit
// is (identification, totals), every setting it holds with its name and
// unit, marked where it differs from the profile of its last test and from
// the snapshot before, that test run step by step with charts of its
// monitor steps, the unit's history, and a checksum of the settings that a
// later `zn84ctl diff --checksum` holds the unit to. Pure: values in, the
// page's text out; the caller reads the history and the unit.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "history/unit_history.h"
#include "plans/test_run.h"
#include "settings/settings_file.h"

namespace zn84::pages {

struct ServiceRecord {
    // The unit's snapshots, newest first (HistoryStore::Snapshots). The
    // newest one that could be read is the settings the record shows.
    std::span<const history::Snapshot> history;
    // The unit's newest test run (plans::LastTestRun); nothing for a unit
    // never tested.
    std::optional<plans::TestRun> run;
    // The run's profile as read now; nothing when the run had none or it
    // could not be read (`profileProblem` says why).
    std::optional<SettingValues> profile;
    std::string profileProblem;
    // The four totals (kTotals keys, texts as the unit shows them) when the
    // unit was read just now; else the record takes them from the run's
    // measured values, where a totals step left them.
    std::vector<plans::Measured> totals;
    std::string totalsSource;  // "read from the unit on /dev/ttyUSB0 now"
    std::string maker;         // "zn84ctl 1.4.0"
    history::SnapshotTime written;
};

// The page. A record without any readable snapshot still says which unit
// and why there is nothing to show.
std::string ServiceRecordPage(const ServiceRecord& record);

// The checksum a record prints: that of the settings it shows.
std::optional<std::uint64_t> RecordChecksum(const ServiceRecord& record);

// One unit of a bench run in the batch summary.
struct BatchRow {
    std::string port;
    std::string serial;
    std::string result;        // "PASS", "FAIL", or what stopped the run
    std::string firstFailure;  // the first failing step's title; empty for none
    std::string recordFile;    // the record's file, relative to the summary page; empty: none
};

// The summary page of a bench run: one row per unit, each with a link to
// its service record.
std::string BatchSummaryPage(std::string_view title, std::span<const BatchRow> rows,
                             const history::SnapshotTime& written, std::string_view maker);

}  // namespace zn84::pages
