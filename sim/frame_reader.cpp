/*
 * Implements the reader's three states: Push moves one byte through them, Feed runs Push over a
 * string and collects every finished frame, and Reset returns to hunting with an empty buffer. The
 * payload buffer and the state are all that carries over between calls, so a frame may arrive
 * split across any number of Feed calls.
 */
#include "sim/frame_reader.h"

#include "link/frame.h"

namespace zn84::sim {

std::optional<ReceivedFrame> FrameReader::Push(std::uint8_t byte) {
    switch (state_) {
        case State::kHunting:
            // Everything before an STX is noise, an ETX included.
            if (byte == kStx) {
                payload_.clear();
                state_ = State::kPayload;
            }
            return std::nullopt;
        case State::kPayload:
            if (byte == kEtx) {
                state_ = State::kBcc;
            } else if (payload_.size() >= kMaxPayload) {
                // The byte that would exceed the limit is not kept, and the partial payload is
                // dropped without producing a frame. Even an STX here does not start a new frame;
                // the reader hunts for the next one.
                Reset();
            } else {
                // A second STX is ordinary payload: the frame has no escaping.
                payload_.push_back(static_cast<char>(byte));
            }
            return std::nullopt;
        case State::kBcc: {
            ReceivedFrame frame;
            // The frame is returned even when the check byte does not match, with bccOk false, so
            // the caller decides what a bad frame gets.
            frame.bccOk = ComputeBcc(payload_) == byte;
            frame.payload = std::move(payload_);
            Reset();
            return frame;
        }
    }
    return std::nullopt;
}

void FrameReader::Feed(std::string_view bytes, std::vector<ReceivedFrame>& out) {
    for (char c : bytes) {
        if (auto frame = Push(static_cast<std::uint8_t>(c))) out.push_back(std::move(*frame));
    }
}

void FrameReader::Reset() {
    state_ = State::kHunting;
    payload_.clear();
}

}  // namespace zn84::sim
