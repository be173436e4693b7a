#pragma once
// The dialog's part in every unit's history: after a READ or a Save that
// brought the unit's whole settings into the dialog, one snapshot of them in
// the history store. Never a message box: the user came for the unit, not
// for the history, so a failure is only a line for whoever watches the logs.
#include <string>
#include <string_view>

#include "history/snapshot_info.h"
#include "settings/dialog_access.h"

namespace zn84 {

// The program's name in snapshots and in its quiet notes.
inline constexpr std::string_view kDialogProgram = "zn84-duze";

struct UnitRecording {
    bool recorded = false;
    std::string path;   // the snapshot written
    std::string error;  // why nothing was written, when recording failed
};

// Records what the dialog shows (filled by a READ) as a snapshot of `event`
// in the store at `folder`, in the backup form with `port` as the port
// shown. A unit without a serial number is not recorded (neither recorded
// nor an error): its snapshots could not be told from another unit's.
UnitRecording RecordDialogUnit(const DialogAccess& dlg, history::Event event,
                               const std::string& folder, std::string_view port);

}  // namespace zn84
