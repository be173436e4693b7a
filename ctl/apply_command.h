#pragma once
// Writing settings from a file or the command line, never blind: the file
// checked whole, the rows --only picks, the plan of what will change shown
// (and, with --dry-run, the end), the question asked, then the writes. The
// apply command, and what restore and write share with it.
#include <optional>
#include <string>
#include <vector>

#include "settings/change_plan.h"
#include "settings/memory_dialog.h"
#include "settings/profile.h"

namespace zn84::cli {

struct PlanOptions {
    std::string only;              // --only KEY|GROUP,...; empty for every row
    bool withCalibration = false;  // write another unit's throttle positions too
    bool otherUnit = false;        // restore may write another unit's file
    bool dryRun = false;           // show the plan, send no write
};

// Which command plans: a restore makes the unit hold a whole file and asks
// wherever its answer comes from (as it always did); apply and write ask
// only a person at a terminal, so that scripts keep working.
enum class Writer { kRestore, kApply, kWrite };

// A settings file read and checked whole, with the rows --only picks.
// Problems go to standard error; nullopt with `status` set then.
struct WriteSource {
    SettingsSource file;
    std::optional<KeySelection> only;
};
std::optional<WriteSource> LoadWriteSource(const std::string& path, bool whole,
                                           const PlanOptions& options, int& status);

// The plan for writing `source` to the unit READ into `unit`, shown on
// standard error (on standard output with --dry-run) and agreed to. The
// values to write, or the exit status to end with: --dry-run's 0 or 1, 2
// for another unit's file without --other-unit, 0 when declined or when
// nothing is to be written.
struct PlanOutcome {
    ChangePlan plan;
    std::optional<int> stop;
};
// The plan alone, shown nowhere (what zn84ctl test writes without asking).
ChangePlan PlanFor(Writer writer, const WriteSource& source, const MemoryDialog& unit,
                   const PlanOptions& options);
PlanOutcome PlanAndAsk(Writer writer, const WriteSource& source, const MemoryDialog& unit,
                       const PlanOptions& options, bool store);

// The writes of `wanted` in Save's order, then the store command when
// `store`; stops at the first failure, saying what had been written by
// then. True when all went through.
// Each setting of `wanted` the unit read back into `after` does not hold,
// one line each on standard error ("the unit holds X" and `wantedWords`
// before the wanted value: "the file says", "not"). True when it holds all.
bool UnitHoldsAll(const MemoryDialog& after, const SettingValues& wanted, const char* wantedWords);

bool SendWrites(MemoryDialog& dlg, const SettingValues& wanted, bool store,
                std::vector<std::string>& written);

// apply PROFILE: the profile's settings (those --only picks), checked,
// planned, written, stored, read back and verified; the unit's settings
// are saved first unless `noBackup`. PROFILE is a path or SERIAL@TIME.
int ApplyCommand(const std::string& port, const std::string& argument, bool noBackup,
                 const PlanOptions& options);

}  // namespace zn84::cli
