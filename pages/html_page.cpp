#include "pages/html_page.h"

#include "pages/html_text.h"

namespace zn84::pages {

namespace {

// Screen first, then print: A4 with a margin a binder leaves free, one
// section per sheet, and the charts' lines kept in their colours.
constexpr std::string_view kStyle = R"(
body{font-family:sans-serif;margin:1.5em auto;max-width:1100px;padding:0 1em;color:#111;background:#fff}
h1{font-size:1.4em;margin:0 0 .3em}
h2{font-size:1.15em;margin:1.2em 0 .3em}
p.meta{margin:.15em 0;color:#333;font-size:.9em}
section{break-inside:avoid;page-break-inside:avoid}
ul.legend{list-style:none;padding:0;margin:.2em 0;font-size:.9em}
ul.legend li{display:inline-block;margin-right:1.4em}
ul.legend svg{width:28px;height:10px;vertical-align:middle;margin-right:.3em}
svg.chart{width:100%;height:auto;display:block}
svg .area{fill:#fff;stroke:#888;stroke-width:1}
svg .grid{stroke:#ddd;stroke-width:1}
svg .band{opacity:.25}
svg text{font-family:sans-serif;font-size:12px;fill:#333}
svg text.y{text-anchor:end}
svg text.x{text-anchor:middle}
svg text.x.end{text-anchor:end}
svg .line{fill:none;stroke-linejoin:round;stroke-linecap:round}
@page{size:A4;margin:12mm}
@media print{
body{margin:0;max-width:none;padding:0;font-size:10pt}
section+section{break-before:page;page-break-before:always}
*{-webkit-print-color-adjust:exact;print-color-adjust:exact}
}
)";

}  // namespace

HtmlPage::HtmlPage(std::string_view title) : title_(HtmlText(title)) {}

void HtmlPage::BeginSection(std::string_view heading) {
    body_ += "<section>\n<h2>" + HtmlText(heading) + "</h2>\n";
}

std::string HtmlPage::Text() const {
    std::string out;
    out.reserve(body_.size() + kStyle.size() + 512);
    // The policy says what the page is: nothing of it may come from
    // elsewhere, and a browser that honours it fetches nothing.
    out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    out +=
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "style-src 'unsafe-inline'; img-src data:\">\n";
    out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    out += "<title>" + title_ + "</title>\n<style>";
    out += kStyle;
    out += style_;
    out += "</style>\n</head>\n<body>\n<h1>" + title_ + "</h1>\n";
    out += body_;
    out += "</body>\n</html>\n";
    return out;
}

}  // namespace zn84::pages
