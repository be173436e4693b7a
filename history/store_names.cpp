/*
 * Turns a unit's serial number into a folder name, turns a snapshot's details into a file name,
 * and recognises such file names again. UnitFolderName relies on ReadableSerial, Kept, HexByte and
 * Reserved. SnapshotFileName builds names whose fixed leading stamp shape IsSnapshotFileName
 * checks when the folder is listed.
 */
#include "history/store_names.h"

#include <array>

namespace zn84::history {
namespace {

bool Kept(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
}

bool Digit(char c) { return c >= '0' && c <= '9'; }

bool Reserved(std::string_view name) {
    constexpr std::array<std::string_view, 4> kDevices{"CON", "PRN", "AUX", "NUL"};
    for (const std::string_view d : kDevices) {
        if (name == d) return true;
    }
    // COM or LPT followed by exactly one digit, as in "COM1" or "LPT0"; "COM10" has five
    // characters and is not reserved.
    return name.size() == 4 && (name.starts_with("COM") || name.starts_with("LPT")) &&
           Digit(name[3]);
}

std::string HexByte(unsigned char b) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // High nibble, then low nibble: byte 0x3A gives "%3A".
    return {'%', kHex[b >> 4], kHex[b & 0xF]};
}

}  // namespace

bool ReadableSerial(std::string_view serial) {
    if (serial.empty() || serial.size() > 64) return false;
    for (const char c : serial) {
        // Rejects control bytes, the blank, DEL and every byte from 0x80, whether char is signed
        // or not.
        if (c < 0x21 || c > 0x7E) return false;
    }
    return true;
}

std::string UnitFolderName(std::string_view serial) {
    if (!ReadableSerial(serial)) return std::string(kNoSerialFolder);
    std::string name;
    for (const char c : serial)
        name += Kept(c) ? std::string(1, c) : HexByte(static_cast<unsigned char>(c));
    // Escaping the first byte is enough: "CON" becomes "%43ON", which no longer matches a device
    // name.
    if (Reserved(name)) name = HexByte(static_cast<unsigned char>(name[0])) + name.substr(1);
    return name;
}

std::string SnapshotFileName(const SnapshotInfo& info, unsigned long processId, unsigned counter) {
    std::string host;
    for (const char c : info.host) {
        // The host part is capped at 40 characters, and lower-case letters are kept here, unlike
        // in folder names.
        if (host.size() == 40) break;
        const bool plain =
            (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        host += plain ? c : '_';
    }
    // Only an empty host gets "host"; a host made only of other bytes becomes underscores.
    if (host.empty()) host = "host";
    // Counter padded so that one process's snapshots within a millisecond
    // sort in the order they were taken.
    std::string count = std::to_string(counter);
    // Pads to at least four digits, so 7 becomes "0007" while 12345 stays five digits.
    if (count.size() < 4) count.insert(0, 4 - count.size(), '0');
    return UtcStamp(info.time) + "-" + std::string(EventName(info.event)) + "-" + host + "-" +
           std::to_string(processId) + "-" + count + ".toml";
}

bool IsSnapshotFileName(std::string_view name) {
    // 20261213T031502.123Z-...toml
    constexpr std::string_view kShape =
        "dddddddd"
        "T"
        "dddddd"
        "."
        "ddd"
        "Z-";
    // The 21-byte shape plus ".toml" needs at least 26 bytes; the event, host and counter between
    // them are not checked.
    if (name.size() < kShape.size() + 5 || !name.ends_with(".toml")) return false;
    for (std::size_t i = 0; i < kShape.size(); ++i) {
        // Each 'd' position must be a digit, and every other position must equal kShape exactly.
        if (kShape[i] == 'd' ? !Digit(name[i]) : name[i] != kShape[i]) return false;
    }
    return true;
}

}  // namespace zn84::history
