#pragma once
// What an operation's exchanges cannot take less than on a 38400-baud line,
// counted from a dry run against a recording peer that answers from the
// simulator's model.
//
// The floor of an exchange: the three 10 ms pauses before the writes of a
// command, and 260.4 us of line time for every byte of the command frame and
// of the reply frame (STX, payload, ETX, BCC; 10 bits a byte). A second,
// lower floor is given for reference: on a real line the STX and the payload
// travel during the next pause, so only a payload longer than one pause (38
// bytes) and the last two bytes of the command add line time.
#include <cstddef>
#include <functional>
#include <vector>

namespace zn84::bench {

struct Floors {
    int exchanges = 0;
    std::size_t bytesSent = 0;
    std::size_t bytesReceived = 0;
    double sumMs = 0.0;      // pauses + every byte's line time, one after another
    double overlapMs = 0.0;  // pauses overlapping the command's line time

    Floors& operator+=(const Floors& other);
};

// Runs `op` once with the port open on a recording peer and adds up its
// exchanges' floors.
Floors MeasureFloors(const std::function<void()>& op);

double Median(std::vector<double> v);

// Prints the runs' median against the floors (target ratio 1.10).
void ReportAgainstFloor(const char* what, const std::vector<double>& runs, const Floors& f);

}  // namespace zn84::bench
