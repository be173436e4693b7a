// The chart page on any log bytes: it never crashes, and whatever a file
// holds (names, units, values) reaches the page as text: every "<" on it
// opens one of the page's own elements, and the page is UTF-8 throughout.
#include <string>
#include <string_view>

#include "pages/log_charts.h"
#include "plot/core/log_reader.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

// The elements the page writer makes; nothing else may open with "<".
constexpr std::string_view kElements[] = {"!DOCTYPE html>",
                                          "html",
                                          "/html>",
                                          "head>",
                                          "/head>",
                                          "meta ",
                                          "title>",
                                          "/title>",
                                          "style>",
                                          "/style>",
                                          "body>",
                                          "/body>",
                                          "h1>",
                                          "/h1>",
                                          "h2>",
                                          "/h2>",
                                          "p ",
                                          "/p>",
                                          "section>",
                                          "/section>",
                                          "ul ",
                                          "/ul>",
                                          "li>",
                                          "/li>",
                                          "svg ",
                                          "/svg>",
                                          "path ",
                                          "rect ",
                                          "line ",
                                          "text ",
                                          "/text>"};

// Checks only the byte shape of UTF-8: the lead byte's top bits give a sequence length of 1 to 4,
// and each byte after it must be of the form 10xxxxxx.
bool IsUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t n = c < 0x80             ? 1
                              : (c & 0xE0) == 0xC0 ? 2
                              : (c & 0xF0) == 0xE0 ? 3
                              : (c & 0xF8) == 0xF0 ? 4
                                                   : 0;
        // n == 0 catches a stray continuation byte or a lead byte of 0xF8 and above; the size test
        // catches a sequence cut off at the end, e.g. a lone "\xc3" gives n = 2 with one byte
        // left.
        if (n == 0 || s.size() - i < n) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

}  // namespace

// Feeds the whole input as one log file; Finish runs only if Feed accepted the bytes, and the page
// is written either way, from whatever series came out.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    zn84::plot::LogSeries series;
    // The file name holds "<" and "&", so the name itself must be escaped on the page, not only
    // the file's contents.
    zn84::plot::LogFileParser parser("log_<b>&.CSV");
    if (parser.Feed(bytes, series)) parser.Finish(series);
    series.files.push_back("log_<b>&.CSV");
    zn84::pages::LogChartOptions options;
    // Nothing is hidden, so every series, the lifetime totals included, is drawn and escaped.
    options.hidden.clear();  // the lifetime totals too
    // Up to 40 raw input bytes become the title, so bytes that are not UTF-8 reach the writer, and
    // the page must still pass IsUtf8.
    options.title = std::string(bytes.substr(0, 40));
    const std::string page = zn84::pages::LogChartPage(series, options);

    FUZZ_CHECK(IsUtf8(page), "the page is not UTF-8");
    // Each "<" on the page must open an element from kElements; a name like "<b>" that reached the
    // page unescaped leaves "b>" after it, which matches none, while "&lt;b&gt;" holds no "<" at
    // all.
    for (std::size_t at = page.find('<'); at != std::string::npos; at = page.find('<', at + 1)) {
        const std::string_view rest = std::string_view(page).substr(at + 1);
        bool known = false;
        for (std::string_view e : kElements) known = known || rest.starts_with(e);
        FUZZ_CHECK(known, "markup from the file: " + std::string(rest.substr(0, 40)));
    }
    return 0;
}
