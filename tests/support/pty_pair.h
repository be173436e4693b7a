#pragma once
// A pseudo-terminal whose slave side plays the serial port and whose master
// side is a scripted peer: the tests send real bytes through the kernel's
// terminal layer instead of mocking the port.
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace zn84::test {

class PtyPair {
  public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    const std::string& SlavePath() const { return slavePath_; }
    int Master() const { return master_; }

    // Writes all bytes to the master side (they arrive at the port).
    void Write(const std::string& bytes);
    // Collects what the port sent until `quietMs` pass without a byte or
    // `maxMs` pass in all.
    std::string ReadFor(int quietMs, int maxMs = 3000);
    // Hangs up the line, as an unplugged adapter would.
    void CloseMaster();

    // Plays a script on a background thread: each step waits `delayMs`, then
    // writes its bytes. Joined by WaitScript() or the destructor.
    struct Step {
        int delayMs;
        std::string bytes;
    };
    void PlayScript(std::vector<Step> steps);
    void WaitScript();

  private:
    int master_ = -1;
    std::string slavePath_;
    std::thread script_;
};

// Bytes as a string, for building frames and scripts from hex-like lists.
std::string Bytes(std::initializer_list<int> values);

}  // namespace zn84::test
