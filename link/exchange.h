#pragma once
// One exchange with the controller: SendCommand frames and writes a command,
// ReceiveReply waits for one reply frame and checks it. Both return -1 on
// failure after telling the user ("Open Err10" with no port open, "RES TO"
// when the reply does not come in time); callers test for -1 only.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zn84 {

// How long each stage of a reply may take: the STX from the call, the ETX from
// the STX, the check byte from the ETX.
inline constexpr std::uint32_t kReplyWindowMs = 1000;

// Purges the port, then writes STX, the payload, and ETX + check byte, each
// write after a 10 ms pause. 0 once the frame has been handed to the port
// (failed writes are not reported), -1 with no port open.
std::int16_t SendCommand(const std::uint8_t* payload, std::uint16_t length);
std::int16_t SendCommand(std::string_view payload);

// Receives one reply frame into `store` (of `capacity` bytes) and ends its
// payload with a NUL. Returns the stored payload length minus one (so an
// empty payload gives -1, without a message), 0 when the check byte does not
// match, or -1 on time-out or with no port open. A payload that does not fit
// is read to its ETX and checked in full, but only capacity - 1 bytes are
// stored; nothing is ever written past `capacity`.
std::int16_t ReceiveReply(std::uint8_t* store, std::uint16_t capacity);

// The same, telling apart what the result 0 leaves open: `badCheck` is set
// when a whole reply arrived but its check byte did not match (a one-byte
// payload also gives 0).
std::int16_t ReceiveReply(std::uint8_t* store, std::uint16_t capacity, bool& badCheck);

// Whether the last ReceiveReply got a whole frame, its check byte
// included: what tells an empty reply (-1, no message) from none at all.
bool LastReplyArrived();

// One command and its reply for a caller that must never act on a damaged
// reply (a value read wrongly and written back would corrupt the unit): when
// the reply's check byte fails, the exchange is made once more. Returns what
// SendCommand or ReceiveReply returned; when the second reply fails its
// check byte too, 0 with `badCheck` set, and the user has not been told.
std::int16_t ExchangeRepeatingBadCheck(std::string_view command, std::uint8_t* store,
                                       std::uint16_t capacity, bool& badCheck);

// Writes bytes to the port after a 10 ms pause, trying up to five times 100 ms
// apart while nothing gets written. Returns the count the successful attempt
// wrote, 0 if none succeeded.
long WritePortRetry(const std::uint8_t* bytes, std::size_t count);

}  // namespace zn84
