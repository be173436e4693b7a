#pragma once
// The controller's line as a script in the fuzz input, behind the real
// declarations of platform/serial_port.h and platform/clock.h (fake_line.cpp
// defines them, so the link code is built unchanged against it). Time is
// virtual: it moves only when the link waits, sleeps or writes, so a reply
// window of a second costs nothing and every timing case is reproducible.
//
// The script is the controller's side of the conversation, one segment per
// reply. Bytes stand for themselves, except after 0xFF:
//   FF FF   a data byte 0xFF
//   FF 00   end of this segment: the rest answers the next command
//   FF 01   the device goes away here (adapter unplugged)
//   FF nn   a pause before the next byte: nn - 1 ms for nn up to 0x7F,
//           (nn - 0x7F) * 50 ms above (so FF 93 is one second)
// A segment starts arriving when the link purges the port before a command,
// its bytes spaced by their pauses. What has not arrived by the next purge
// stays on its way and turns up late, as a slow controller's bytes would.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fuzzline {

// Starts a new line: clock back at its start (just before the 32-bit wrap,
// so every exchange is timed across it), the script parsed, nothing open.
// With `replyWaiting`, the first segment is already arriving, as for a
// receive without a command before it.
void Reset(const std::uint8_t* script, std::size_t size, bool replyWaiting);

// Frees what the line holds. libFuzzer looks for leaks whenever an input
// ends with more allocations than it began with, which is slow; a line
// freed at the end of its input never makes it look.
void Release();

// Virtual microseconds since Reset.
std::uint64_t NowUs();
void AdvanceMs(std::uint32_t ms);

// When the next byte or hang-up still on its way arrives, if any is.
std::optional<std::uint64_t> NextArrivalUs();
// Nothing on its way and no segment left to answer with.
bool Idle();

// A byte the link read, with the virtual time it read it at.
struct Delivery {
    std::uint8_t byte;
    std::uint64_t atUs;
};
// Everything read since the last call.
std::vector<Delivery> TakeDelivered();

// Payloads of the complete frames the link wrote since the last call.
// Writes are checked as they happen: every frame must be STX, a payload
// without STX or ETX, ETX and its check byte, each a write of its own, or
// the process aborts right there, with the writer on the stack.
std::vector<std::string> TakeFrames();

// Whether the device has gone away (and not been opened again).
bool Gone();

}  // namespace fuzzline
