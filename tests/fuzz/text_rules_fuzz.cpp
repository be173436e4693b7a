// The rules that turn reply payloads into control texts and control texts
// into numbers, on any bytes: each text in a heap block of exactly its size,
// each answer compared with a plain reference.
//
// Input: a byte of options (table field count, time or count total), two
// length bytes that cut the rest into the model, version and serial replies
// of the identification line; the whole rest is also the one reply every
// other rule reads.
#include <cstring>
#include <optional>

#include "settings/catalogue.h"
#include "settings/text_rules.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/reference.h"

namespace {

std::uint16_t ReferenceInterfaceCode(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    std::size_t run = 0;
    while (run < text.size() && text[run] >= '0' && text[run] <= '9') ++run;
    if (run <= 18)
        return static_cast<std::uint16_t>(
            std::strtoull(std::string(text.substr(0, run)).c_str(), nullptr, 10));
    unsigned value = 0;  // too long for strtoull: the low 16 bits digit by digit
    for (std::size_t i = 0; i < run; ++i)
        value = (value * 10 + static_cast<unsigned>(text[i] - '0')) % 65536u;
    return static_cast<std::uint16_t>(value);
}

std::vector<std::optional<std::string>> ReferenceTable(std::string_view text, std::size_t count) {
    std::vector<std::string> words;
    std::string word;
    for (char c : std::string(text) + ' ') {
        if (c != ' ') {
            word += c;
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            word.clear();
        }
    }
    std::vector<std::optional<std::string>> fields;
    for (std::size_t k = 0; k < count; ++k) {
        const std::string w = k < words.size() ? words[k] : std::string();
        fields.push_back(w.size() <= zn84::kTableFieldMax ? std::optional<std::string>(w)
                                                          : std::nullopt);
    }
    return fields;
}

std::optional<std::uint32_t> ReferenceTotal(std::string_view text) {
    if (text.empty()) return std::nullopt;
    text.remove_prefix(1);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    if (text.size() < 8) return std::nullopt;
    return reference::HexValue(text.substr(0, 8));
}

std::string Dropped(std::string_view reply) {
    return reply.size() > 2 ? std::string(reply.substr(2)) : "";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzinput::Reader in(data, size);
    const std::uint8_t options = in.Byte();
    const std::size_t modelLength = in.Byte();
    const std::size_t versionLength = in.Byte();
    const std::string rest = in.Bytes(in.RestSize());
    const fuzzinput::ExactCopy reply(rest);
    const std::string_view text = reply.View();
    const std::string shown = "\"" + fuzzcheck::Show(text) + "\"";

    FUZZ_CHECK(
        zn84::ParseSignedDecimal(text) == reference::SignedDecimal(text),
        "ParseSignedDecimal(" + shown + ") gave " + std::to_string(zn84::ParseSignedDecimal(text)));
    FUZZ_CHECK(
        zn84::ParseInterfaceCode(text) == ReferenceInterfaceCode(text),
        "ParseInterfaceCode(" + shown + ") gave " + std::to_string(zn84::ParseInterfaceCode(text)));

    const std::int32_t channel = reference::SignedDecimal(text);
    const int item = channel >= 1 && channel <= zn84::kChannelCount ? channel - 1 : -1;
    FUZZ_CHECK(
        zn84::ChannelItemIndex(text) == item,
        "ChannelItemIndex(" + shown + ") gave " + std::to_string(zn84::ChannelItemIndex(text)));

    const std::size_t count = options & 0x1Fu;
    FUZZ_CHECK(zn84::TableFields(text, count) == ReferenceTable(text, count),
               "TableFields(" + shown + ", " + std::to_string(count) + ") differs");

    const auto total = zn84::TotalsCount(text);
    FUZZ_CHECK(total == ReferenceTotal(text), "TotalsCount(" + shown + ") differs");
    const bool isTime = (options & 0x20u) != 0;
    const std::uint32_t count32 = total.value_or(static_cast<std::uint32_t>(size * 2654435761u));
    const std::string box = zn84::TotalsText(count32, isTime);
    FUZZ_CHECK(box == (isTime ? reference::Hms(count32) : reference::Printf11u(count32)) + "\r\n",
               "TotalsText(" + std::to_string(count32) + ") gave \"" + fuzzcheck::Show(box) + "\"");

    // Three replies cut from the same bytes, each in a block of its own size.
    const std::size_t a = std::min(modelLength, rest.size());
    const std::size_t b = std::min(versionLength, rest.size() - a);
    const fuzzinput::ExactCopy model(rest.substr(0, a));
    const fuzzinput::ExactCopy version(rest.substr(a, b));
    const fuzzinput::ExactCopy serial(rest.substr(a + b));
    const std::string line = zn84::IdentificationLine(model.View(), version.View(), serial.View());
    const std::string expected = Dropped(model.View()) + "  " + std::string(version.View()) + "  " +
                                 Dropped(serial.View()) + "      ";
    FUZZ_CHECK(line == expected, "IdentificationLine gave \"" + fuzzcheck::Show(line) + "\"");
    return 0;
}
