#pragma once
// The controller's settings as named values: the stable keys a settings file
// uses, moving values between those keys and a dialog's controls, and the
// text form of a file ("key = value" lines, lists in brackets). The values
// stay the texts the dialog would show and send; nothing is renumbered, so
// a file written from a READ sends back exactly what that READ showed.
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "settings/catalogue.h"
#include "settings/dialog_access.h"
#include "settings/setting_writes.h"

namespace zn84 {

enum class KeyKind { kValue, kTable, kChannel, kInterface };

struct SettingKey {
    std::string_view key;      // snake_case, never renamed: files depend on it
    std::string_view comment;  // what the dialog calls it, with its unit
    KeyKind kind;
    SettingGroup group;  // the one group --only names it by
    const ValueSetting* value = nullptr;
    const TableSetting* table = nullptr;
    const ChannelSetting* channel = nullptr;
};

// Every setting Save writes, in Save's order.
std::span<const SettingKey> SettingKeys();
const SettingKey* FindSettingKey(std::string_view key);

// A setting's value: one text, or one per table field.
struct SettingValue {
    std::vector<std::string> items;
    int line = 0;  // where a file gave it; 0 when it came from elsewhere
};
using SettingValues = std::map<std::string, SettingValue, std::less<>>;

// What the dialog's controls hold for `key`: the interface as its code
// ("" while no interface button is checked), a channel as its list item.
SettingValue ValueFromDialog(const DialogAccess& dlg, const SettingKey& key);
SettingValues ValuesFromDialog(const DialogAccess& dlg);

// Puts a value into the controls as a user would: the interface by clicking
// its button, a channel by picking its item. A value no control can show
// (a channel outside the list, an unknown interface) leaves the interface
// unchosen or the list without a selection, which its write then refuses.
void ValueToDialog(DialogAccess& dlg, const SettingKey& key, const SettingValue& value);

// The write Save would send for `key` with the controls as they are.
PlannedWrite PlanSettingWrite(const DialogAccess& dlg, const SettingKey& key);
// Sends that write; a refusal goes to `refusals`.
void WriteSetting(DialogAccess& dlg, const SettingKey& key, Refusals* refusals);

// Problems of a value before it goes near the controls: a wrong count of
// list values, a text that is not a decimal integer in the file's syntax
// (digits only: no sign, no leading zero), a channel outside 1 to 24, an
// interface code without a button. Empty when there are none.
std::string ValueShapeProblem(const SettingKey& key, const SettingValue& value);

// Equal as the controller holds them: integers by value (" 1100" is 1100,
// "0012" is 12), anything else by text.
bool SameSettingValue(const SettingValue& a, const SettingValue& b);

// The number a reply denotes: optional leading blanks, then digits only.
std::optional<long long> UnitNumber(std::string_view text);
// A reply's number as the file writes it ("03000" gives "3000"); a text
// that is no such number is returned as it is.
std::string CanonicalItem(const std::string& item);

// Bytes for a terminal or a comment: printable ASCII as it is, every other
// byte (and the backslash) as \xNN.
std::string EscapedText(std::string_view bytes);

// "a" or "[a, b, c]"; a text that is not a number is shown quoted and
// escaped.
std::string SettingValueText(const SettingValue& value);

// The text form (valid TOML): optional header lines (each written as a "# "
// comment), then one "key = value  # comment" line per key, in SettingKeys()
// order. Numbers are written canonical; when the unit's reply differed
// (" 1100", "03000") the comment says what it answered.
std::string FormatSettingsText(const SettingValues& values, std::span<const std::string> header);

// Parses the text form: UTF-8, a byte order mark at the start read as
// nothing, CRLF as LF. Every problem is listed with its line number; a key
// missing from the file is named too when `requireAll`. A file in another
// encoding (UTF-16, an 8-bit code page) gives one problem naming it.
struct ParsedSettings {
    SettingValues values;
    std::vector<std::string> problems;
};
ParsedSettings ParseSettingsText(std::string_view text, bool requireAll);

// The name in `known` nearest to `name` when it is near enough to be what
// was meant (a third of it wrong at most), for "did you mean"; else empty.
std::string_view NearestName(std::string_view name, std::span<const std::string_view> known);

// One "key=value" assignment as the command line gives it, checked like a
// file line (`where` names it in problems).
ParsedSettings ParseSettingAssignment(std::string_view text, std::string_view where);

}  // namespace zn84
