#pragma once
// The pseudo-terminal that stands in for the controller's serial line. The
// simulator owns the master side; the tool opens the slave side as its port.
#include <optional>
#include <string>

namespace zn84::sim {

class PtyLine {
  public:
    // Opens a pty pair with both sides raw and the master non-blocking. The
    // object also keeps a slave fd of its own, so that the tool closing and
    // reopening its port never leaves the master without a slave (which would
    // make every master read fail with EIO, a hang-up the controller did not
    // cause). On failure returns nothing and, if `error` is given, says why.
    static std::optional<PtyLine> Open(std::string* error = nullptr);

    PtyLine(PtyLine&& other) noexcept;
    PtyLine& operator=(PtyLine&& other) noexcept;
    PtyLine(const PtyLine&) = delete;
    PtyLine& operator=(const PtyLine&) = delete;
    ~PtyLine();

    int MasterFd() const { return master_; }
    const std::string& SlavePath() const { return slavePath_; }
    bool IsOpen() const { return master_ >= 0; }

    // Bytes written to the master that no slave reader has taken yet
    // (0 when that cannot be told).
    int UnreadBySlave() const;

    // Closes the master and the held slave: whoever has the slave open sees
    // the hang-up of an unplugged adapter.
    void Close();

  private:
    PtyLine() = default;

    int master_ = -1;
    int heldSlave_ = -1;
    std::string slavePath_;
};

}  // namespace zn84::sim
