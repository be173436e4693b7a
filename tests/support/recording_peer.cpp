/*
 * Runs a fake controller on a PtyPair master: a background thread polls for bytes, feeds them to a
 * FrameReader, and records the raw wire bytes, each frame's payload and a count of bad-BCC frames
 * under one mutex. Frames with a good check byte go to the responder, and any reply it returns is
 * framed and written back. The accessors copy the records under the lock, and Clear empties them.
 */
#include "tests/support/recording_peer.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>

#include "link/frame.h"
#include "sim/frame_reader.h"

namespace zn84::test {

RecordingPeer::RecordingPeer(Responder responder)
    : responder_(std::move(responder)), thread_([this] { Serve(); }) {}

RecordingPeer::~RecordingPeer() {
    // The loop checks stop_ at least every 10 ms poll, so the join returns promptly.
    stop_ = true;
    thread_.join();
}

std::string RecordingPeer::Wire() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return wire_;
}

std::vector<std::string> RecordingPeer::Commands() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return commands_;
}

int RecordingPeer::BadFrames() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return badFrames_;
}

void RecordingPeer::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    wire_.clear();
    commands_.clear();
    badFrames_ = 0;
}

void RecordingPeer::Serve() {
    // The reader outlives each read, so whatever state it keeps carries over from one chunk to the
    // next.
    sim::FrameReader reader;
    std::vector<sim::ReceivedFrame> frames;
    while (!stop_) {
        pollfd p{pty_.Master(), POLLIN, 0};
        if (::poll(&p, 1, 10) <= 0) continue;
        char buf[512];
        // Without POLLIN (for example a bare hang-up), n is -1 and the wait branch runs.
        const ssize_t n = (p.revents & POLLIN) ? ::read(pty_.Master(), buf, sizeof buf) : -1;
        if (n <= 0) {
            // No port open on the other side yet (or any more): the master
            // reports a hang-up at once, so wait rather than spin.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        const std::string_view bytes(buf, static_cast<std::size_t>(n));
        frames.clear();
        reader.Feed(bytes, frames);
        {
            // Recorded before answering, so Commands and BadFrames include damaged frames.
            std::lock_guard<std::mutex> lock(mutex_);
            wire_.append(bytes);
            for (const auto& frame : frames) {
                commands_.push_back(frame.payload);
                if (!frame.bccOk) ++badFrames_;
            }
        }
        for (const auto& frame : frames) {
            if (!frame.bccOk) continue;  // a controller ignores a damaged command
            // An empty optional from the responder means no reply; the write happens outside the
            // lock.
            if (const auto reply = responder_(frame.payload)) pty_.Write(BuildFrame(*reply));
        }
    }
}

}  // namespace zn84::test
