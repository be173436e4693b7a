/*
 * Holds the table of setting keys and moves values between those keys, a dialog's controls and the
 * "key = value" text of a settings file. Parsing goes line by line through ParseAssignment, which
 * checks each value's shape with ValueShapeProblem before storing it; FormatSettingsText goes the
 * other way, writing numbers canonical and noting replies the unit padded. ValueFromDialog,
 * ValueToDialog, PlanSettingWrite and WriteSetting all switch on a key's kind to reach its edit
 * box, table fields, channel list or interface buttons. UnitNumber and CanonicalItem let
 * comparison and checksums treat a padded number as that number.
 */
#include "settings/settings_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

#include "res/dialog_template.h"
#include "settings/plain_text.h"
#include "settings/text_rules.h"

namespace zn84 {
namespace {

// Save's order, so that a file reads like the sequence a restore sends.
const std::array<SettingKey, 16> kKeys{{
    {"throttle_closed_us", "Throttle fully closed position [us]", KeyKind::kValue,
     SettingGroup::kThrottleGroup, &settings::kThrottleClosed},
    {"throttle_idle_us", "Throttle idle position [us]", KeyKind::kValue,
     SettingGroup::kThrottleGroup, &settings::kThrottleIdle},
    {"throttle_open_us", "Throttle fully open position [us]", KeyKind::kValue,
     SettingGroup::kThrottleGroup, &settings::kThrottleOpen},
    {"throttle_start_pct", "Throttle start position [%]", KeyKind::kValue,
     SettingGroup::kStartingGroup, &settings::kThrottleStart},
    {"idling_speed_rpm", "Idling Speed [rpm]", KeyKind::kValue, SettingGroup::kSpeedGroup,
     &settings::kIdlingSpeed},
    {"max_speed_rpm", "Max Speed [rpm], 8000 at most", KeyKind::kValue, SettingGroup::kSpeedGroup,
     &settings::kMaxSpeed},
    {"end_of_starting_mode_rev", "End of Starting Mode [Revolutions]", KeyKind::kValue,
     SettingGroup::kStartingGroup, &settings::kEndOfStartingMode},
    {"fuel_increase_rate_pct", "Fuel increase rate at startup [%]", KeyKind::kValue,
     SettingGroup::kStartingGroup, &settings::kFuelIncreaseRate},
    {"trim_center_us", "Trim center position [us]", KeyKind::kValue, SettingGroup::kThrottleGroup,
     &settings::kTrimCenter},
    {"head_temp_compensation", "Head temperature compensation, 16 values", KeyKind::kTable,
     SettingGroup::kTableGroup, nullptr, &settings::kHeadTempCompensation},
    {"altitude_correction", "Altitude Correction, 13 values", KeyKind::kTable,
     SettingGroup::kTableGroup, nullptr, &settings::kAltitudeCorrection},
    {"throttle_channel", "Throttle channel, 1 to 24", KeyKind::kChannel,
     SettingGroup::kChannelGroup, nullptr, nullptr, &kChannels[0]},
    {"starter_channel", "Starter channel, 1 to 24", KeyKind::kChannel, SettingGroup::kChannelGroup,
     nullptr, nullptr, &kChannels[1]},
    {"fuel_trim_channel", "Fuel trim channel, 1 to 24", KeyKind::kChannel,
     SettingGroup::kChannelGroup, nullptr, nullptr, &kChannels[2]},
    {"ignition_switch_channel", "Ignition switch channel, 1 to 24", KeyKind::kChannel,
     SettingGroup::kChannelGroup, nullptr, nullptr, &kChannels[3]},
    {"comm_interface", kInterfaceLabel, KeyKind::kInterface, SettingGroup::kInterfaceGroup},
}};

// A value as a settings file gives it: TOML's decimal integer without a
// sign, so digits only and no leading zero (except "0" itself). The
// controller's values are counts and positions; a sign is never meant.
bool IsFileInteger(std::string_view s) {
    // Example: "0" passes, "012" fails here, "12" goes on to the digit loop; an empty text never
    // passes.
    if (s.empty() || (s.size() > 1 && s.front() == '0')) return false;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

std::optional<long long> IntegerValue(std::string_view s) {
    // Unlike IsFileInteger, leading zeros are accepted ("0012" gives 12); digits are checked first
    // because from_chars would otherwise take a leading minus.
    if (s.empty()) return std::nullopt;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    long long v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // A digit string too long for long long gives an error code and so no value, never a wrapped
    // number.
    if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    return v;
}

const InterfaceChoice* InterfaceByCode(std::string_view text) {
    // The code must be plain digits; a number that matches no entry in kInterfaces gives null, as
    // does any other text.
    const auto code = IntegerValue(text);
    if (!code) return nullptr;
    for (const InterfaceChoice& choice : kInterfaces) {
        if (choice.code == *code) return &choice;
    }
    return nullptr;
}

std::size_t ItemCount(const SettingKey& key) {
    // A table needs one item per field; every other kind holds exactly one.
    return key.kind == KeyKind::kTable ? key.table->fieldIds.size() : 1;
}

// One "key = value" text (a file line without its comment, or a command
// line argument); `where` starts every problem.
// "text" in double quotes. Built by appending: GCC 12 at -O3 warns
// falsely (-Wrestrict) on a literal + std::string temporary.
std::string Quoted(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted.append(1, '"').append(text).append(1, '"');
    return quoted;
}

// Edits needed to turn `a` into `b` (Levenshtein), for "did you mean".
std::size_t EditDistance(std::string_view a, std::string_view b) {
    // Keeps a single row of the distance matrix: row[j] is the distance from the first i letters
    // of a to the first j of b, and diagonal carries the previous row's row[j-1]. Example: "idel"
    // to "idle" is 2.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t up = row[j];
            row[j] =
                std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

}  // namespace

std::string_view NearestName(std::string_view name, std::span<const std::string_view> known) {
    // Example: "max_sped_rpm" is 1 edit from "max_speed_rpm" (13 letters), and 3 is at most 13, so
    // it is offered; with known empty, best stays empty and empty is returned.
    std::string_view best;
    std::size_t bestDistance = 0;
    for (const std::string_view k : known) {
        const std::size_t d = EditDistance(name, k);
        // The first candidate seeds best; later ones replace it only when strictly nearer, so a
        // tie keeps the earlier name.
        if (best.empty() || d < bestDistance) {
            best = k;
            bestDistance = d;
        }
    }
    // A third of the name may be wrong; further off is a different word.
    return bestDistance * 3 <= best.size() ? best : std::string_view{};
}

namespace {

// The known key nearest to an unknown one, when it is near enough to be
// what was meant.
std::string_view NearestKey(std::string_view name) {
    // Built on each call from kKeys, so Save's order decides which key wins a tie.
    std::vector<std::string_view> keys;
    for (const SettingKey& k : kKeys) keys.push_back(k.key);
    return NearestName(name, keys);
}

// `refused`: keys whose value had a problem, so that a file check does not
// also call them missing.
void ParseAssignment(std::string_view text, int line, std::string_view where, ParsedSettings& out,
                     std::vector<std::string>* refused = nullptr) {
    // Only the first "=" splits; a later one stays in the value text, where the shape check
    // refuses it as not an integer.
    const auto eq = text.find('=');
    if (eq == std::string_view::npos) {
        out.problems.push_back(std::string(where) + ": expected key = value");
        return;
    }
    const std::string_view name = Trim(text.substr(0, eq));
    // Exact, case-sensitive match against the key table.
    const SettingKey* key = FindSettingKey(name);
    if (!key) {
        std::string problem = std::string(where) + ": unknown key \"" + EscapedText(name) + "\"";
        if (const std::string_view near = NearestKey(name); !near.empty()) {
            problem.append("; did you mean ").append(near).append("?");
        }
        out.problems.push_back(problem);
        return;
    }
    if (const auto it = out.values.find(name); it != out.values.end()) {
        std::string text2 = std::string(where) + ": " + std::string(name) + " is given twice";
        if (it->second.line > 0)
            text2 += " (first on line " + std::to_string(it->second.line) + ")";
        out.problems.push_back(text2);
        return;
    }
    std::string_view valueText = Trim(text.substr(eq + 1));
    SettingValue value;
    value.line = line;
    // A list must open and close on one line; a bare value becomes a one-item list, so every kind
    // is checked the same way.
    if (!valueText.empty() && valueText.front() == '[') {
        if (valueText.back() != ']') {
            out.problems.push_back(std::string(where) + ": " + std::string(name) +
                                   ": a list must end with \"]\" on the same line");
            return;
        }
        // Example: "[1, 2, ]" gives "1" and "2", the trailing comma leaving inner empty; "[]"
        // gives no items; "[1,,2]" gives an empty middle item, which the shape check refuses.
        std::string_view inner = Trim(valueText.substr(1, valueText.size() - 2));
        while (!inner.empty()) {
            const auto comma = inner.find(',');
            value.items.emplace_back(Trim(inner.substr(0, comma)));
            if (comma == std::string_view::npos) break;
            inner = Trim(inner.substr(comma + 1));  // a comma after the last value is allowed
        }
    } else {
        value.items.emplace_back(valueText);
    }
    // A refused key is recorded so the missing-key pass does not report it a second time.
    if (const std::string problem = ValueShapeProblem(*key, value); !problem.empty()) {
        out.problems.push_back(std::string(where) + ": " + std::string(name) + ": " + problem);
        if (refused) refused->emplace_back(name);
        return;
    }
    out.values.emplace(std::string(name), std::move(value));
}

}  // namespace

std::span<const SettingKey> SettingKeys() { return kKeys; }

// Linear search over the 16 keys; null for any name not in the table.
const SettingKey* FindSettingKey(std::string_view key) {
    for (const SettingKey& k : kKeys) {
        if (k.key == key) return &k;
    }
    return nullptr;
}

SettingValue ValueFromDialog(const DialogAccess& dlg, const SettingKey& key) {
    SettingValue value;
    switch (key.kind) {
        case KeyKind::kValue:
            value.items.push_back(dlg.ControlBytes(key.value->editId));
            break;
        case KeyKind::kTable:
            for (int id : key.table->fieldIds) value.items.push_back(dlg.ControlBytes(id));
            break;
        case KeyKind::kChannel:
            value.items.push_back(dlg.ControlBytes(key.channel->comboId));
            break;
        case KeyKind::kInterface: {
            // The code the interface write would send, so both agree on
            // which checked button counts.
            const PlannedWrite write = PlanCommInterface(dlg);
            // The code is the payload after kInterfaceWrite's length; a refused plan gives an
            // empty item, so a dialog with no button checked yields "".
            value.items.push_back(write.refusal.empty()
                                      ? write.payload.substr(kInterfaceWrite.size())
                                      : std::string());
            break;
        }
    }
    return value;
}

SettingValues ValuesFromDialog(const DialogAccess& dlg) {
    SettingValues values;
    for (const SettingKey& key : kKeys)
        values.emplace(std::string(key.key), ValueFromDialog(dlg, key));
    return values;
}

void ValueToDialog(DialogAccess& dlg, const SettingKey& key, const SettingValue& value) {
    switch (key.kind) {
        case KeyKind::kValue:
            // A missing item clears the box, which that value's write then refuses as empty.
            dlg.SetControlBytes(key.value->editId, value.items.empty() ? "" : value.items[0]);
            break;
        case KeyKind::kTable:
            // Fields beyond the given items are cleared, so a short list never leaves old text in
            // the remaining boxes.
            for (std::size_t i = 0; i < key.table->fieldIds.size(); ++i) {
                dlg.SetControlBytes(key.table->fieldIds[i],
                                    i < value.items.size() ? value.items[i] : "");
            }
            break;
        case KeyKind::kChannel: {
            // Example: "3" selects item index 2; "0", a number above kChannelCount or a non-number
            // selects -1, leaving the list without a selection.
            const auto n = value.items.empty() ? std::nullopt : IntegerValue(value.items[0]);
            dlg.SelectItem(key.channel->comboId,
                           n && *n >= 1 && *n <= kChannelCount ? static_cast<int>(*n - 1) : -1);
            break;
        }
        case KeyKind::kInterface:
            // A known code goes through SelectInterface so the channel lists are enabled or
            // disabled as a click would; otherwise every interface button is unchecked.
            if (const InterfaceChoice* choice =
                    value.items.empty() ? nullptr : InterfaceByCode(value.items[0])) {
                SelectInterface(dlg, choice->radioId);
            } else {
                for (const InterfaceChoice& c : kInterfaces)
                    dlg.SetControlChecked(c.radioId, false);
            }
            break;
    }
}

PlannedWrite PlanSettingWrite(const DialogAccess& dlg, const SettingKey& key) {
    switch (key.kind) {
        case KeyKind::kValue:
            return PlanValueSetting(dlg, *key.value);
        case KeyKind::kTable:
            return PlanTable(dlg, *key.table);
        case KeyKind::kChannel:
            return PlanChannel(dlg, *key.channel);
        case KeyKind::kInterface:
            // kInterface leaves the switch and is planned by the final return.
            break;
    }
    return PlanCommInterface(dlg);
}

void WriteSetting(DialogAccess& dlg, const SettingKey& key, Refusals* refusals) {
    switch (key.kind) {
        case KeyKind::kValue:
            return WriteValueSetting(dlg, *key.value, refusals);
        case KeyKind::kTable:
            return WriteTable(dlg, *key.table, refusals);
        case KeyKind::kChannel:
            return WriteChannel(dlg, *key.channel, refusals);
        case KeyKind::kInterface:
            return WriteCommInterface(dlg, refusals);
    }
}

// Checks run in order (list length, each item's syntax naming the first bad item, then a channel's
// range or the interface's code) and the first failure is returned.
std::string ValueShapeProblem(const SettingKey& key, const SettingValue& value) {
    const std::size_t count = ItemCount(key);
    if (key.kind == KeyKind::kTable && value.items.size() != count) {
        return "needs a list of " + std::to_string(count) + " values, not " +
               std::to_string(value.items.size());
    }
    if (key.kind != KeyKind::kTable && value.items.size() != 1)
        return "needs one value, not a list";
    for (const std::string& item : value.items) {
        if (IsFileInteger(item)) continue;
        // Quoted text, a sign and a leading zero each get their own message before the generic
        // "not an integer".
        if (item.size() >= 2 && item.front() == '"' && item.back() == '"') {
            return EscapedText(item) + " is quoted text; write the number without quotes";
        }
        if (!item.empty() && (item.front() == '-' || item.front() == '+')) {
            return Quoted(EscapedText(item)) + " has a sign; values are digits only";
        }
        // IntegerValue still reads a zero-padded text, so the message can suggest the number
        // without its zeros, for example 800 for "0800".
        if (item.size() > 1 && item.front() == '0' && IntegerValue(item)) {
            return Quoted(item) +
                   "\" starts with 0, which the file's syntax (TOML) does not allow; write " +
                   std::to_string(*IntegerValue(item));
        }
        return Quoted(EscapedText(item)) + " is not an integer";
    }
    if (key.kind == KeyKind::kChannel) {
        // items[0] exists here because a non-table key has already passed the one-item check.
        const auto n = IntegerValue(value.items[0]);
        if (!n || *n < 1 || *n > kChannelCount) return "a channel is 1 to 24";
    }
    if (key.kind == KeyKind::kInterface && !InterfaceByCode(value.items[0])) {
        return "the interface is " + InterfaceCodesText(false);
    }
    return {};
}

bool SameSettingValue(const SettingValue& a, const SettingValue& b) {
    // Example: " 1100" and "1100" match, "0012" and "12" match, "abc" matches only "abc", and
    // lists of different lengths never match.
    if (a.items.size() != b.items.size()) return false;
    for (std::size_t i = 0; i < a.items.size(); ++i) {
        const auto x = UnitNumber(a.items[i]);
        const auto y = UnitNumber(b.items[i]);
        if (x && y ? *x != *y : a.items[i] != b.items[i]) return false;
    }
    return true;
}

std::optional<long long> UnitNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    return IntegerValue(text);
}

std::string CanonicalItem(const std::string& item) {
    const auto n = UnitNumber(item);
    // to_string drops leading blanks and zeros: " 0300" gives "300".
    return n ? std::to_string(*n) : item;
}

std::string EscapedText(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // The backslash is escaped too, so an escaped text is never confused with a literal "\x";
        // byte 0x7F gives "\x7f".
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            out += c;
        } else {
            out += "\\x";
            out += kDigits[b >> 4];
            out += kDigits[b & 0xF];
        }
    }
    return out;
}

std::string SettingValueText(const SettingValue& value) {
    // Numbers and an empty text are shown bare; any other text is escaped and quoted so it reads
    // as a TOML string. A single item is written without brackets.
    auto item = [](const std::string& text) {
        const std::string shown = EscapedText(text);
        return IntegerValue(text) || text.empty() ? shown : Quoted(shown);
    };
    if (value.items.size() == 1) return item(value.items[0]);
    std::string text = "[";
    for (std::size_t i = 0; i < value.items.size(); ++i) {
        if (i > 0) text += ", ";
        text += item(value.items[i]);
    }
    return text + "]";
}

static std::string RawItemsNote(const SettingValue& value) {
    bool same = true;
    // The note appears only when some item changed under CanonicalItem, and then quotes every item
    // as the unit answered it, escaped.
    for (const std::string& item : value.items) same = same && CanonicalItem(item) == item;
    if (same) return {};
    std::string note = "the unit answered ";
    for (std::size_t i = 0; i < value.items.size(); ++i) {
        note += (i ? " \"" : "\"") + EscapedText(value.items[i]) + "\"";
    }
    return note;
}

std::string FormatSettingsText(const SettingValues& values, std::span<const std::string> header) {
    std::string text;
    for (const std::string& line : header) text += "# " + line + "\n";
    for (const SettingKey& key : kKeys) {
        const auto it = values.find(key.key);
        // Keys absent from values are skipped rather than written empty, so a file from a partial
        // record simply lacks those lines.
        if (it == values.end()) continue;
        // Numbers as TOML writes them; a reply the unit padded (" 1100",
        // "03000") stays visible in the comment.
        SettingValue canonical = it->second;
        for (std::string& item : canonical.items) item = CanonicalItem(item);
        const std::string note = RawItemsNote(it->second);
        // The interface's comment lists its codes, from the catalogue.
        const std::string comment =
            std::string(key.comment) +
            (key.kind == KeyKind::kInterface ? ": " + InterfaceCodesText(true) : std::string());
        // Example: throttle_idle_us = 1100  # Throttle idle position [us]; the unit answered "
        // 1100".
        text += std::string(key.key) + " = " + SettingValueText(canonical) + "  # " + comment +
                (note.empty() ? "" : "; " + note) + "\n";
    }
    return text;
}

ParsedSettings ParseSettingsText(std::string_view text, bool requireAll) {
    ParsedSettings out;
    // Notepad saves "UTF-8 with BOM"; a file in another encoding gets one
    // problem naming it rather than one per line it spoils.
    text = WithoutUtf8Bom(text);
    // An encoding problem ends parsing at once, with no values and that single problem.
    if (std::string problem = NotUtf8Problem(text); !problem.empty()) {
        out.problems.push_back(std::move(problem));
        return out;
    }
    std::vector<std::string> refused;
    int lineNo = 0;
    while (!text.empty()) {
        ++lineNo;
        // A last line without a newline is still read, since text.find gives npos and the rest is
        // taken.
        const auto nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        // Everything from the first "#" is comment, even inside quotes, so no value can hold a
        // "#".
        if (const auto hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        line = Trim(line);
        if (line.empty()) continue;
        // Blank and comment lines are counted too, so line numbers match an editor's.
        ParseAssignment(line, lineNo, "line " + std::to_string(lineNo), out, &refused);
    }
    // Each key that is neither stored nor refused is named once as missing.
    if (requireAll) {
        for (const SettingKey& key : kKeys) {
            if (!out.values.contains(key.key) &&
                std::find(refused.begin(), refused.end(), key.key) == refused.end()) {
                out.problems.push_back("missing key " + Quoted(key.key));
            }
        }
    }
    return out;
}

ParsedSettings ParseSettingAssignment(std::string_view text, std::string_view where) {
    ParsedSettings out;
    ParseAssignment(text, 0, where, out);
    return out;
}

}  // namespace zn84
