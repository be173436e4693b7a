// READ, Save Settings, Initialize, BUZZ OFF, the live throttle commands,
// the numbered values, and the READ and Save that repeat an exchange whose
// reply failed its check byte (for front ends that write back what they
// read), in any order, with box texts typed by the fuzzer and
// every controller reply taken from the fuzz input through the fake line. A
// reply READ shows in a box goes out again with the next Save, so a reply's
// bytes reach the frames the tool writes.
//
// Every frame written is checked as it is written (fake_line.cpp): no STX or
// ETX inside a payload, the right check byte. Each operation's frames are
// checked against what it must send: a value goes out whole or not at all,
// a value any rule accepts does go out, and READ asks in its fixed order.
//
// Input: a count of operations, the operations with their operands, then
// the line script (fake_line.h), one segment per command.
#include <algorithm>
#include <array>

#include "settings/catalogue.h"
#include "settings/read_settings.h"
#include "settings/setting_writes.h"
#include "settings/store_commands.h"
#include "settings/text_rules.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/link_session.h"
#include "tests/settings/fake_dialog.h"

namespace {

using zn84::test::FakeDialog;

constexpr std::size_t kMaxOperations = 12;
constexpr std::size_t kLongestCommand = 99;  // the largest command store, less its NUL

const zn84::ValueSetting* const kValues[] = {
    &zn84::settings::kThrottleClosed,    &zn84::settings::kThrottleIdle,
    &zn84::settings::kThrottleOpen,      &zn84::settings::kThrottleStart,
    &zn84::settings::kIdlingSpeed,       &zn84::settings::kMaxSpeed,
    &zn84::settings::kEndOfStartingMode, &zn84::settings::kFuelIncreaseRate,
    &zn84::settings::kTrimCenter,
};
const zn84::TableSetting* const kTables[] = {&zn84::settings::kHeadTempCompensation,
                                             &zn84::settings::kAltitudeCorrection};

// The commands READ sends, in its order.
const std::string_view kReadOrder[] = {
    "commr", "thrcr", "strcr",       "trmcr", "kilcr", "tlr",  "tir",  "thr",
    "tsr",   "isr",   "msr",         "ftr",   "fsir",  "fsrr", "htar", "har",
    "mr",    "vr",    "opidsnread1", "TOT",   "TFC",   "TGE",  "TPC",
};

std::vector<int> TextControls() {
    std::vector<int> ids;
    for (const auto* v : kValues) ids.push_back(v->editId);
    for (const auto* t : kTables) ids.insert(ids.end(), t->fieldIds.begin(), t->fieldIds.end());
    ids.push_back(zn84::kNumberEditId);
    ids.push_back(zn84::kNumberValueEditId);
    return ids;
}

// A value every reading of the rules sends: a short decimal number.
bool PlainNumber(std::string_view text) {
    if (!text.empty() && text.front() == '-') text.remove_prefix(1);
    return !text.empty() && text.size() <= 5 &&
           text.find_first_not_of("0123456789") == std::string_view::npos;
}

struct Write {
    std::string prefix;
    std::string payload;
    bool mustSend;
};

// The setting writes of Save, in order, from the boxes as they were.
std::vector<Write> SaveWrites(const FakeDialog& dlg) {
    std::vector<Write> writes;
    for (const auto* v : kValues) {
        const std::string text = dlg.ControlBytes(v->editId);
        const std::string payload = std::string(v->writeCommand) + text;
        const bool overMax = v->maxValue != 0 && zn84::ParseSignedDecimal(text) > v->maxValue;
        writes.push_back({std::string(v->writeCommand), payload,
                          PlainNumber(text) && !overMax && payload.size() < v->commandStore});
    }
    for (const auto* t : kTables) {
        std::string payload(t->writeCommand);
        bool plain = true;
        for (int id : t->fieldIds) {
            payload += dlg.ControlBytes(id) + " ";
            plain = plain && PlainNumber(dlg.ControlBytes(id));
        }
        writes.push_back(
            {std::string(t->writeCommand), payload, plain && payload.size() < t->commandStore});
    }
    for (const zn84::ChannelSetting& c : zn84::kChannels) {
        const std::string text = dlg.ControlBytes(c.comboId);
        writes.push_back(
            {std::string(c.writeCommand), std::string(c.writeCommand) + text, !text.empty()});
    }
    std::string code;
    for (const zn84::InterfaceChoice& choice : zn84::kInterfaceWriteOrder) {
        if (dlg.IsControlChecked(choice.radioId)) code = std::to_string(choice.code);
    }
    writes.push_back({std::string(zn84::kInterfaceWrite), std::string(zn84::kInterfaceWrite) + code,
                      !code.empty()});
    return writes;
}

// The operation's frames; none may be longer than the largest command
// store holds (a value too long to send is refused, never cut).
std::vector<std::string> Frames() {
    std::vector<std::string> frames = fuzzline::TakeFrames();
    for (const std::string& f : frames) {
        FUZZ_CHECK(f.size() <= kLongestCommand,
                   "a frame of " + std::to_string(f.size()) + " bytes");
    }
    return frames;
}

std::string Listed(const std::vector<std::string>& frames) {
    std::string text;
    for (const std::string& f : frames) text += " \"" + fuzzcheck::Show(f) + "\"";
    return text;
}

// Frames from `next` on must be READ's commands, in order, stopping
// anywhere (READ ends at the first exchange that fails).
void CheckRead(const std::vector<std::string>& frames, std::size_t next) {
    FUZZ_CHECK(frames.size() - next <= std::size(kReadOrder),
               "READ sent too much:" + Listed(frames));
    for (std::size_t k = 0; next + k < frames.size(); ++k) {
        FUZZ_CHECK(frames[next + k] == kReadOrder[k], "READ out of order:" + Listed(frames));
    }
}

// READ for a front end that writes back what it read: READ's commands,
// each once or, when its first reply failed its check byte, twice in a row;
// the outcome says whether READ got through and where it stopped.
void CheckCheckedRead(const std::vector<std::string>& frames, std::size_t next,
                      const zn84::ReadOutcome& outcome, bool lineLost) {
    std::vector<std::string> asked;
    bool lastRepeated = false;
    for (std::size_t i = next; i < frames.size(); ++i) {
        if (!asked.empty() && frames[i] == asked.back() && !lastRepeated) {
            lastRepeated = true;
        } else {
            asked.push_back(frames[i]);
            lastRepeated = false;
        }
    }
    CheckRead(asked, 0);
    if (outcome.complete) {
        FUZZ_CHECK(asked.size() == std::size(kReadOrder) && !outcome.badCheck,
                   "a complete READ sent" + Listed(frames));
    } else if (!lineLost) {
        FUZZ_CHECK(!asked.empty() && outcome.failedCommand == asked.back(),
                   "READ stopped at \"" + outcome.failedCommand + "\" after" + Listed(frames));
        FUZZ_CHECK(!outcome.badCheck || lastRepeated,
                   "READ stopped at a bad check byte without asking again:" + Listed(frames));
    }
}

// Sends nothing or exactly `payload`.
void CheckSingle(const std::vector<std::string>& frames, const std::string& payload, bool mustSend,
                 bool lineLost) {
    FUZZ_CHECK(frames.size() <= 1 && (frames.empty() || frames[0] == payload),
               "expected \"" + fuzzcheck::Show(payload) + "\", sent" + Listed(frames));
    FUZZ_CHECK(!frames.empty() || !mustSend || lineLost,
               "\"" + fuzzcheck::Show(payload) + "\" was not sent");
}

// The setting writes among `frames`: each sent whole or not at all, in
// order. Returns where the frames after them begin; `leftOut` counts the
// writes not sent.
std::size_t CheckWrites(const std::vector<std::string>& frames, const std::vector<Write>& writes,
                        bool lineLost, std::size_t* leftOut = nullptr) {
    std::size_t next = 0;
    for (const Write& w : writes) {
        if (next < frames.size() && frames[next] == w.payload) {
            ++next;
            continue;
        }
        if (leftOut) ++*leftOut;
        FUZZ_CHECK(next >= frames.size() || !frames[next].starts_with(w.prefix),
                   "sent \"" + fuzzcheck::Show(frames[next]) + "\" for \"" +
                       fuzzcheck::Show(w.payload) + "\"");
        FUZZ_CHECK(!w.mustSend || lineLost,
                   "left out \"" + fuzzcheck::Show(w.payload) + "\":" + Listed(frames));
    }
    return next;
}

// Save and Initialize: the writes, the store command, then READ.
void CheckStore(const std::vector<std::string>& frames, const std::vector<Write>& writes,
                bool lineLost, std::string_view storeCommand) {
    const std::size_t next = CheckWrites(frames, writes, lineLost);
    if (next == frames.size()) {
        FUZZ_CHECK(lineLost, std::string(storeCommand) + " was not sent:" + Listed(frames));
        return;
    }
    FUZZ_CHECK(frames[next] == storeCommand,
               "expected " + std::string(storeCommand) + ", sent" + Listed(frames));
    CheckRead(frames, next + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<int> kTextControls = TextControls();
    fuzzinput::Reader in(data, size);

    struct Operation {
        std::uint8_t code, a, b;
        std::string text;
    };
    std::vector<Operation> operations(std::min<std::size_t>(in.Byte(), kMaxOperations));
    for (Operation& op : operations) {
        op.code = in.Byte() % 15;
        if (op.code == 9) {
            op.a = in.Byte();
            op.text = in.Text();
        } else if (op.code == 4 || op.code == 8 || op.code == 10 || op.code == 11) {
            op.a = in.Byte();
            op.b = in.Byte();
        }
    }
    fuzzlink::Begin(in.Rest(), in.RestSize(), false);

    FakeDialog dlg(true);
    for (const Operation& op : operations) {
        // The user presses Open again after the adapter went away.
        if (zn84::g_hComm == platform::kInvalidPort) fuzzlink::OpenPort();
        // What an operation must send is taken from the boxes before it runs.
        auto lineLost = [] { return fuzzline::Gone() || zn84::g_hComm == platform::kInvalidPort; };

        switch (op.code) {
            case 0:
                zn84::ReadSettings(dlg);
                CheckRead(Frames(), 0);
                break;
            case 1: {
                const std::vector<Write> writes = SaveWrites(dlg);
                zn84::SaveSettings(dlg);
                CheckStore(Frames(), writes, lineLost(), zn84::kStoreSettings);
                break;
            }
            case 2:
                zn84::InitializeSettings(dlg);
                CheckStore(Frames(), {}, lineLost(), zn84::kInitializeSettings);
                break;
            case 3:
                zn84::BuzzOff();
                CheckSingle(Frames(), std::string(zn84::kBuzzerOff), true, lineLost());
                break;
            case 4: {
                const zn84::ValueSetting& s = *kValues[op.a % 4];  // the four with a live command
                const std::string text = dlg.ControlBytes(s.editId);
                const std::string payload = std::string(s.liveCommand) + text;
                if ((op.b & 1u) != 0) {
                    zn84::SendLiveValue(dlg, s);
                } else {
                    // The general form, as another front end may call it.
                    zn84::SendEditValue(dlg, s.liveCommand, s.editId, s.commandStore, s.replyStore,
                                        s.label);
                }
                CheckSingle(Frames(), payload, PlainNumber(text) && payload.size() < s.commandStore,
                            lineLost());
                break;
            }
            case 5:
                zn84::SendThrottleReturn();
                CheckSingle(Frames(), std::string(zn84::kThrottleReturn), true, lineLost());
                break;
            case 6: {
                const std::string payload = std::string(zn84::kNumberedWrite) +
                                            dlg.ControlBytes(zn84::kNumberEditId) + " " +
                                            dlg.ControlBytes(zn84::kNumberValueEditId);
                zn84::WriteNumberedValue(dlg);
                CheckSingle(Frames(), payload, false, lineLost());
                break;
            }
            case 7: {
                const std::string payload =
                    std::string(zn84::kNumberedRead) + dlg.ControlBytes(zn84::kNumberEditId);
                zn84::ReadNumberedValue(dlg);
                CheckSingle(Frames(), payload, false, lineLost());
                break;
            }
            case 8:
                zn84::SelectInterface(dlg, zn84::kInterfaces[op.a % 4].radioId);
                break;
            case 9:
                dlg.SetControlBytes(kTextControls[op.a % kTextControls.size()], op.text);
                break;
            case 10:
                dlg.SelectItem(zn84::kChannels[op.a % 4].comboId, static_cast<std::int8_t>(op.b));
                break;
            case 11:
                dlg.SetControlChecked(zn84::kInterfaces[op.a % 4].radioId, (op.b & 1u) != 0);
                break;
            case 12: {
                const std::vector<Write> writes = SaveWrites(dlg);
                zn84::WriteAllSettings(dlg);
                const std::vector<std::string> frames = Frames();
                FUZZ_CHECK(CheckWrites(frames, writes, lineLost()) == frames.size(),
                           "more than the setting writes:" + Listed(frames));
                break;
            }
            case 13: {
                const zn84::ReadOutcome outcome = zn84::ReadSettingsChecked(dlg);
                CheckCheckedRead(Frames(), 0, outcome, lineLost());
                break;
            }
            case 14: {
                const std::vector<Write> writes = SaveWrites(dlg);
                zn84::Refusals refusals;
                const zn84::ReadOutcome outcome = zn84::SaveSettingsChecked(dlg, refusals);
                const std::vector<std::string> frames = Frames();
                std::size_t leftOut = 0;
                const std::size_t next = CheckWrites(frames, writes, lineLost(), &leftOut);
                // Every setting left out is named, once.
                FUZZ_CHECK(lineLost() || refusals.size() == leftOut,
                           std::to_string(leftOut) + " settings left out, " +
                               std::to_string(refusals.size()) + " named:" + Listed(frames));
                if (next < frames.size()) {
                    FUZZ_CHECK(frames[next] == zn84::kStoreSettings,
                               "expected the store command, sent" + Listed(frames));
                    CheckCheckedRead(frames, next + 1, outcome, lineLost());
                } else {
                    FUZZ_CHECK(lineLost() && !outcome.complete,
                               "no store command:" + Listed(frames));
                }
                break;
            }
        }
        FUZZ_CHECK(Frames().empty(), "frames left over");
    }
    fuzzlink::End();
    return 0;
}
