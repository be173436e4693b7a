/*
 * Writes and reads the comment header of a snapshot file, and the time forms it uses. InfoHeader
 * writes the marker line, one "# key: value" line per field with the value escaped by ShownText,
 * and a closing empty line. ParseInfoHeader reads these back through UnshownText and needs the
 * marker, an event and a time. Times are held as UTC milliseconds plus the writer's offset, and
 * CivilMs and CivilOf convert between calendar fields and milliseconds with std::chrono.
 */
#include "history/snapshot_info.h"

#include <array>
#include <chrono>
#include <utility>

#include "platform/local_time.h"
#include "platform/user_environment.h"
#include "settings/plain_text.h"

namespace zn84::history {
namespace {

constexpr std::string_view kMarker = "# zn84 unit history snapshot";

// EventName and EventFromName both search this table, so a new Event needs an entry here and a
// larger array count.
constexpr std::array<std::pair<Event, std::string_view>, 7> kEvents{{
    {Event::kRead, "read"},
    {Event::kSave, "save"},
    {Event::kBackup, "backup"},
    {Event::kRestore, "restore"},
    {Event::kWrite, "write"},
    {Event::kInit, "init"},
    {Event::kTest, "test"},
}};

// The date becomes whole days since 1970-01-01 through chrono's calendar, and the time of day is
// added as plain milliseconds: 1970-01-02 00:00:01.005 gives 86400000 + 1000 + 5 = 86401005.
std::int64_t CivilMs(int y, int mo, int d, int h, int mi, int s, int ms) {
    using namespace std::chrono;
    const sys_days day =
        year{y} / month{static_cast<unsigned>(mo)} / std::chrono::day{static_cast<unsigned>(d)};
    return duration_cast<milliseconds>(day.time_since_epoch()).count() +
           ((h * 60LL + mi) * 60LL + s) * 1000LL + ms;
}

struct Civil {
    int year, month, day, hour, minute, second, millisecond;
};

// Flooring to days, not truncating, keeps times before 1970 on the right date: -1 ms becomes
// 1969-12-31 23:59:59.999.
Civil CivilOf(std::int64_t ms) {
    using namespace std::chrono;
    const sys_time<milliseconds> t{milliseconds{ms}};
    const sys_days day = floor<days>(t);
    const year_month_day ymd{day};
    const hh_mm_ss hms{t - day};
    return {static_cast<int>(ymd.year()),
            static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day())),
            static_cast<int>(hms.hours().count()),
            static_cast<int>(hms.minutes().count()),
            static_cast<int>(hms.seconds().count()),
            static_cast<int>(hms.subseconds().count())};
}

// Writes the magnitude only, zero-padded to at least width digits; callers put any sign
// themselves, as LocalTimeText does for the offset.
void AppendNumber(std::string& out, int value, int width) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (digits.size() < static_cast<std::size_t>(width))
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    out += digits;
}

// Digits at `at` in `text`, exactly `width` of them.
std::optional<int> Digits(std::string_view text, std::size_t at, std::size_t width) {
    if (at + width > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + width; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

// A value on one comment line: a note typed with a newline in it must not
// start a line of settings.
std::string ShownText(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // Printable ASCII other than the backslash passes as it is. The backslash itself is
        // escaped, so UnshownText can tell a literal "\x" from an escape.
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            out += bytes[i++];
        } else if (const std::size_t n = b >= 0x80 ? Utf8SequenceAt(bytes, i) : 0; n > 0) {
            out.append(bytes.substr(i, n));
            i += n;
        } else {
            out.append("\\x").append(1, kHex[b >> 4]).append(1, kHex[b & 0xF]);
            ++i;
        }
    }
    return out;
}

std::string UnshownText(std::string_view text) {
    auto hex = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only an escape of four characters with lowercase hex digits is undone, matching what
        // ShownText writes; any other backslash is copied unchanged, so "\xZZ" stays as it is.
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' && hex(text[i + 2]) >= 0 &&
            hex(text[i + 3]) >= 0) {
            out += static_cast<char>(hex(text[i + 2]) * 16 + hex(text[i + 3]));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string_view EventName(Event event) {
    for (const auto& [e, name] : kEvents) {
        if (e == event) return name;
    }
    // An Event missing from the table is written as "read".
    return "read";
}

std::optional<Event> EventFromName(std::string_view name) {
    for (const auto& [e, text] : kEvents) {
        if (text == name) return e;
    }
    return std::nullopt;
}

SnapshotTime NowTime() { return FromLocalTime(platform::NowLocalTime()); }

SnapshotTime FromLocalTime(const platform::LocalTime& local) {
    const std::int64_t localMs = CivilMs(local.year, local.month, local.day, local.hour,
                                         local.minute, local.second, local.millisecond);
    // The wall clock is ahead of UTC by the offset, so the offset is subtracted: 12:00 local at
    // +60 minutes is 11:00 UTC.
    return {localMs - local.utcOffsetMinutes * 60000LL, local.utcOffsetMinutes};
}

std::string LocalTimeText(const SnapshotTime& time) {
    // Adding the offset back before splitting gives the writer's wall-clock fields rather than the
    // UTC ones.
    const Civil c = CivilOf(time.utcMs + time.offsetMinutes * 60000LL);
    std::string out;
    AppendNumber(out, c.year, 4);
    out += '-';
    AppendNumber(out, c.month, 2);
    out += '-';
    AppendNumber(out, c.day, 2);
    out += 'T';
    AppendNumber(out, c.hour, 2);
    out += ':';
    AppendNumber(out, c.minute, 2);
    out += ':';
    AppendNumber(out, c.second, 2);
    out += '.';
    AppendNumber(out, c.millisecond, 3);
    // The sign is written on its own and AppendNumber gets the magnitude: an offset of -90 minutes
    // prints as -01:30.
    out += time.offsetMinutes < 0 ? '-' : '+';
    const int offset = time.offsetMinutes < 0 ? -time.offsetMinutes : time.offsetMinutes;
    AppendNumber(out, offset / 60, 2);
    out += ':';
    AppendNumber(out, offset % 60, 2);
    return out;
}

std::optional<SnapshotTime> ParseLocalTimeText(std::string_view text) {
    // 2026-12-13T04:15:02.123+01:00
    if (text.size() != 29 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || text[19] != '.' ||
        (text[23] != '+' && text[23] != '-') || text[26] != ':') {
        return std::nullopt;
    }
    const auto y = Digits(text, 0, 4), mo = Digits(text, 5, 2), d = Digits(text, 8, 2),
               h = Digits(text, 11, 2), mi = Digits(text, 14, 2), s = Digits(text, 17, 2),
               ms = Digits(text, 20, 3), oh = Digits(text, 24, 2), om = Digits(text, 27, 2);
    if (!y || !mo || !d || !h || !mi || !s || !ms || !oh || !om) return std::nullopt;
    // Each field is range-checked on its own. Seconds may be 60, which CivilMs counts as one more
    // second.
    if (*mo < 1 || *mo > 12 || *d < 1 || *d > 31 || *h > 23 || *mi > 59 || *s > 60 || *oh > 23 ||
        *om > 59) {
        return std::nullopt;
    }
    // A "-" makes the offset negative: "-05:30" gives -330, and the UTC value is the local moment
    // minus that, i.e. plus 330 minutes.
    const int offset = (text[23] == '-' ? -1 : 1) * (*oh * 60 + *om);
    return SnapshotTime{CivilMs(*y, *mo, *d, *h, *mi, *s, *ms) - offset * 60000LL, offset};
}

std::string UtcStamp(const SnapshotTime& time) {
    // Unlike LocalTimeText, no offset is applied here: 12:00 local at +01:00 stamps as
    // T110000.000Z.
    const Civil c = CivilOf(time.utcMs);
    std::string out;
    AppendNumber(out, c.year, 4);
    AppendNumber(out, c.month, 2);
    AppendNumber(out, c.day, 2);
    out += 'T';
    AppendNumber(out, c.hour, 2);
    AppendNumber(out, c.minute, 2);
    AppendNumber(out, c.second, 2);
    out += '.';
    AppendNumber(out, c.millisecond, 3);
    out += 'Z';
    return out;
}

SnapshotInfo NewSnapshotInfo(Event event, std::string program, std::string version) {
    SnapshotInfo info;
    info.event = event;
    info.time = NowTime();
    info.program = std::move(program);
    info.version = std::move(version);
    info.user = platform::UserName();
    info.host = platform::HostName();
    return info;
}

std::string InfoHeader(const SnapshotInfo& info) {
    std::string text(kMarker);
    text += '\n';
    // Lines passed with always false are dropped when empty, so stage and note appear only when
    // set. Every other key is written even when its value is empty.
    auto line = [&](std::string_view key, std::string_view value, bool always = true) {
        if (!always && value.empty()) return;
        text.append("# ").append(key).append(": ").append(ShownText(value)).append("\n");
    };
    line("event", EventName(info.event));
    line("stage", info.stage, false);
    line("time", LocalTimeText(info.time));
    line("serial", info.serial);
    line("model", info.model);
    line("firmware", info.firmware);
    line("program", info.program);
    line("version", info.version);
    line("user", info.user);
    line("host", info.host);
    line("note", info.note, false);
    return text + "\n";
}

std::optional<SnapshotInfo> ParseInfoHeader(std::string_view text) {
    // Each call cuts the next line off text and drops one trailing CR, so a header saved with CRLF
    // endings parses the same.
    auto nextLine = [&text]() {
        const auto nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return line;
    };
    if (nextLine() != kMarker) return std::nullopt;
    SnapshotInfo info;
    bool haveEvent = false;
    bool haveTime = false;
    // fields and kNames pair by index, so the two arrays must keep the same order and length.
    std::string* const fields[] = {&info.stage,    &info.serial,  &info.model,
                                   &info.firmware, &info.program, &info.version,
                                   &info.user,     &info.host,    &info.note};
    constexpr std::string_view kNames[] = {"stage",   "serial", "model", "firmware", "program",
                                           "version", "user",   "host",  "note"};
    while (!text.empty()) {
        const std::string_view line = nextLine();
        // Any line that does not start with "# " ends the scan, not only the empty one. A "# "
        // line without ": " is skipped.
        if (!line.starts_with("# ")) break;  // the header ends at its empty line
        const auto colon = line.find(": ");
        if (colon == std::string_view::npos) continue;
        const std::string_view key = line.substr(2, colon - 2);
        const std::string_view value = line.substr(colon + 2);
        if (key == "event") {
            const auto event = EventFromName(value);
            if (!event) return std::nullopt;
            info.event = *event;
            haveEvent = true;
        } else if (key == "time") {
            const auto time = ParseLocalTimeText(value);
            if (!time) return std::nullopt;
            info.time = *time;
            haveTime = true;
        } else {
            // An unknown key matches no name and is ignored. A repeated key overwrites the earlier
            // value, as a repeated event or time does.
            for (std::size_t i = 0; i < std::size(kNames); ++i) {
                if (key == kNames[i]) *fields[i] = UnshownText(value);
            }
        }
    }
    if (!haveEvent || !haveTime) return std::nullopt;
    return info;
}

}  // namespace zn84::history
