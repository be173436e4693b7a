#pragma once
// The frame of every page the tools write for a person to read: one
// self-contained HTML file with its styles inline, no script, font or
// picture fetched from anywhere, so it opens offline, goes into a mail as
// it is, and prints on A4 (a print style sheet, a page break before each
// section).
#include <string>
#include <string_view>

namespace zn84::pages {

class HtmlPage {
  public:
    // `title` is text (escaped here).
    explicit HtmlPage(std::string_view title);

    // Style rules of the page's own parts, after the frame's.
    void AddStyle(std::string_view css) { style_ += css; }
    // Markup the caller has built, with every text in it escaped.
    void Add(std::string_view markup) { body_ += markup; }
    // A section that printing starts on a page of its own (but the first).
    void BeginSection(std::string_view heading);
    void EndSection() { body_ += "</section>\n"; }

    // The whole document.
    std::string Text() const;

  private:
    std::string title_;
    std::string style_;
    std::string body_;
};

}  // namespace zn84::pages
