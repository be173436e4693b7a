/*
 * Writes one history snapshot of the unit the dialog shows. It reads the unit's identity, copies
 * it into a fresh SnapshotInfo, renders the dialog as backup text and records that text in the
 * store at folder. recorded is true only when the store reports no error, and the store's path and
 * error are passed through as they are.
 */
#include "dialog/unit_recording.h"

#include "history/unit_history.h"
#include "platform/local_time.h"
#include "settings/unit_backup.h"
#include "settings/unit_identity.h"
#include "zn84/version.h"

namespace zn84 {

UnitRecording RecordDialogUnit(const DialogAccess& dlg, history::Event event,
                               const std::string& folder, std::string_view port) {
    UnitRecording out;
    const UnitIdentity id = IdentityFromDialog(dlg);
    if (id.serial.empty()) return out;

    history::SnapshotInfo info =
        history::NewSnapshotInfo(event, std::string(kDialogProgram), ZN84_VERSION);
    info.serial = id.serial;
    info.model = id.model;
    info.firmware = id.firmware;
    const UnitBackup backup = MakeUnitBackup(dlg, kDialogProgram, port, platform::NowLocalTime());
    const history::Recorded recorded = history::HistoryStore(folder).Record(info, backup.text);
    out.recorded = recorded.error.empty();
    out.path = recorded.path;
    out.error = recorded.error;
    return out;
}

}  // namespace zn84
