// The small text markup of labels with showhtml: <u>…</u> underlines, <b>…</b> makes bold.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace core {

struct TextRun {
  std::wstring text;
  bool underline = false;
  bool bold = false;
};

// Cuts marked-up text into runs of one style, in order; empty runs are left out. Tags may nest
// and are matched without regard to letter case; a tag the markup does not know is dropped, and
// a '<' with no closing '>' is ordinary text.
std::vector<TextRun> ParseMarkup(std::wstring_view text);

}  // namespace core
