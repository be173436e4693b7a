// The simulator's side of the line: its frame reader on any byte stream,
// checked against a plain reading of the frame rules, and its controller
// model on every frame that comes out, checked against what the tool's own
// rules can read back. A simulator reply the tool cannot show would send
// whoever tests against it hunting for a fault in the tool.
//
// Input: a byte of options (1: blanks in MON; 2: the controller is switched
// off and on at every frame with a wrong check byte), then the bytes the
// tool would have written. A frame with a wrong check byte is ignored, as
// the simulator's server ignores it, and stands for time passing instead, as
// long as its last payload byte says.
#include <cstring>
#include <optional>

#include "link/frame.h"
#include "monitor/monitor_record.h"
#include "settings/catalogue.h"
#include "settings/text_rules.h"
#include "sim/controller_model.h"
#include "sim/frame_reader.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

using zn84::sim::ReceivedFrame;

std::vector<ReceivedFrame> ReferenceFrames(std::string_view bytes) {
    std::vector<ReceivedFrame> frames;
    std::optional<std::string> payload;  // set while inside a frame
    bool wantCheck = false;
    for (char c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        if (wantCheck) {
            frames.push_back({*payload, zn84::ComputeBcc(*payload) == b});
            payload.reset();
            wantCheck = false;
        } else if (!payload) {
            if (b == zn84::kStx) payload.emplace();
        } else if (b == zn84::kEtx) {
            wantCheck = true;
        } else if (payload->size() == zn84::sim::FrameReader::kMaxPayload) {
            payload.reset();  // too long to be a command: noise
        } else {
            payload->push_back(c);
        }
    }
    return frames;
}

bool IsDecimal(std::string_view text) {
    if (!text.empty() && text.front() == '-') text.remove_prefix(1);
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// What READ and the monitor make of the reply to a read command.
void CheckReadable(std::string_view command, const std::string& reply) {
    const std::string what = "reply \"" + fuzzcheck::Show(reply) + "\" to " + std::string(command);
    const auto value = [&](std::string_view read) { return command == read; };
    using namespace zn84;
    for (const ValueSetting* s :
         {&settings::kThrottleClosed, &settings::kThrottleIdle, &settings::kThrottleOpen,
          &settings::kThrottleStart, &settings::kIdlingSpeed, &settings::kMaxSpeed,
          &settings::kEndOfStartingMode, &settings::kFuelIncreaseRate, &settings::kTrimCenter}) {
        if (value(s->readCommand)) {
            FUZZ_CHECK(IsDecimal(reply) && reply.size() + 1 <= s->replyStore,
                       what + ": not a decimal that fits");
        }
    }
    for (const ChannelSetting& c : kChannels) {
        if (value(c.readCommand)) FUZZ_CHECK(ChannelItemIndex(reply) >= 0, what + ": no channel");
    }
    if (value(kInterfaceRead)) {
        const auto code = ParseInterfaceCode(reply);
        bool named = false;
        for (const InterfaceChoice& choice : kInterfaces) named = named || choice.code == code;
        FUZZ_CHECK(named, what + ": no interface");
    }
    for (const TableSetting* t :
         {&settings::kHeadTempCompensation, &settings::kAltitudeCorrection}) {
        if (!value(t->readCommand)) continue;
        for (const auto& field : TableFields(reply, t->fieldIds.size())) {
            FUZZ_CHECK(field && IsDecimal(*field), what + ": a table field that cannot be shown");
        }
        FUZZ_CHECK(reply.size() + 1 <= 150, what + ": longer than READ's store");
    }
    for (const TotalRecord& total : kTotals) {
        if (value(total.command)) FUZZ_CHECK(TotalsCount(reply).has_value(), what + ": no count");
    }
    if (value("MON")) {
        FUZZ_CHECK(DecodeMonitorReply(reply).complete && reply.size() + 1 <= 300,
                   what + ": not a whole record");
    }
}

// After a setting write the controller took, its read command gives the
// value written.
void CheckWriteReadBack(zn84::sim::ControllerModel& model, std::string_view payload,
                        const std::string& reply, std::uint32_t now) {
    if (reply != zn84::sim::kReplyOk) return;
    auto check = [&](std::string_view write, std::string_view read) {
        if (!payload.starts_with(write)) return;
        const std::string back = model.Handle(read, now);
        FUZZ_CHECK(zn84::ParseSignedDecimal(back) ==
                       zn84::ParseSignedDecimal(payload.substr(write.size())),
                   "\"" + fuzzcheck::Show(payload) + "\" was taken, but " + std::string(read) +
                       " gives \"" + fuzzcheck::Show(back) + "\"");
    };
    using namespace zn84;
    for (const ValueSetting* s :
         {&settings::kThrottleClosed, &settings::kThrottleIdle, &settings::kThrottleOpen,
          &settings::kThrottleStart, &settings::kIdlingSpeed, &settings::kMaxSpeed,
          &settings::kEndOfStartingMode, &settings::kFuelIncreaseRate, &settings::kTrimCenter}) {
        check(s->writeCommand, s->readCommand);
    }
    for (const ChannelSetting& c : kChannels) check(c.writeCommand, c.readCommand);
    check(kInterfaceWrite, kInterfaceRead);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzinput::Reader in(data, size);
    const std::uint8_t options = in.Byte();
    const fuzzinput::ExactCopy bytes(in.Bytes(in.RestSize()));

    // Byte by byte and all at once must give the same frames.
    zn84::sim::FrameReader reader;
    std::vector<ReceivedFrame> frames;
    reader.Feed(bytes.View(), frames);
    zn84::sim::FrameReader byByte;
    std::vector<ReceivedFrame> pushed;
    for (char c : bytes.View()) {
        if (auto frame = byByte.Push(static_cast<std::uint8_t>(c)))
            pushed.push_back(std::move(*frame));
    }
    const auto expected = ReferenceFrames(bytes.View());
    FUZZ_CHECK(frames == expected, "Feed found " + std::to_string(frames.size()) +
                                       " frames, expected " + std::to_string(expected.size()));
    FUZZ_CHECK(pushed == expected, "Push found " + std::to_string(pushed.size()) + " frames");

    std::uint32_t now = 0xFFFF0000u;  // the host clock wraps during the run
    zn84::sim::ControllerModel model(now);
    model.SetMonBlanks((options & 1u) != 0);
    int bigJumps = 0;
    for (const ReceivedFrame& frame : frames) {
        if (!frame.bccOk) {
            // Mostly seconds; from 0xF0 on, days or a clock that jumped back,
            // twice at most (the model catches up on an hour at a time, which
            // is slow enough to cost the fuzzer its speed).
            const auto b =
                static_cast<std::uint8_t>(frame.payload.empty() ? 0 : frame.payload.back());
            if (b < 0xF0) {
                now += b * 100u;
            } else if (bigJumps++ < 2) {
                now += (b - 0xEFu) * 0x10000000u;
            }
            if ((options & 2u) != 0) model.PowerCycle(now);
            continue;
        }
        now += 50;
        const std::string reply = model.Handle(frame.payload, now);
        FUZZ_CHECK(!reply.empty() && reply.find_first_of("\x02\x03") == std::string::npos,
                   "reply \"" + fuzzcheck::Show(reply) + "\" to \"" +
                       fuzzcheck::Show(frame.payload) + "\" cannot go in a frame");
        CheckReadable(frame.payload, reply);
        CheckWriteReadBack(model, frame.payload, reply, now);
    }
    return 0;
}
