/*
 * Sends chosen settings one checked command at a time: WriteSettingsChecked walks SettingKeys in
 * order, builds each payload from the dialog with PlanSettingWrite and hands it to SendOne, which
 * shows every reply to the observer and records where it stopped when a reply is not kDone.
 */
#include "settings/checked_writes.h"

#include "settings/catalogue.h"

namespace zn84 {
namespace {

// Sends one command; false, with where it stopped in `out`, unless done.
bool SendOne(std::string_view payload, std::uint16_t replyStore, const SettingKey* key,
             const WriteObserver& observer, CheckedWrites& out) {
    const AcknowledgedReply reply = SendAcknowledged(payload, replyStore);
    if (observer.after) observer.after(payload, reply);
    if (reply.outcome == Acknowledgement::kDone) return true;
    out.stoppedAt = key;
    out.stoppedPayload = std::string(payload);
    out.reply = reply;
    return false;
}

}  // namespace

CheckedWrites WriteSettingsChecked(DialogAccess& dlg, const SettingValues& wanted, bool store,
                                   const WriteObserver& observer) {
    CheckedWrites out;
    std::size_t total = 0;
    // Counted first so before can report a total; the index passed is the number of writes already
    // done.
    for (const SettingKey& key : SettingKeys()) total += wanted.contains(key.key) ? 1 : 0;
    for (const SettingKey& key : SettingKeys()) {
        if (!wanted.contains(key.key)) continue;
        if (observer.before) observer.before(&key, out.written.size(), total);
        const PlannedWrite write = PlanSettingWrite(dlg, key);
        if (!SendOne(write.payload, write.replyStore, &key, observer, out)) return out;
        out.written.emplace_back(key.key);
    }
    if (store) {
        // The store command reports index and total both equal to the write count. With nothing
        // wanted and no store, nothing is sent and the result is still complete.
        if (observer.before) observer.before(nullptr, total, total);
        if (!SendOne(kStoreSettings, kOneShotReplyStore, nullptr, observer, out)) return out;
    }
    out.complete = true;
    return out;
}

}  // namespace zn84
