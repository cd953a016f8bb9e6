/*
 * Turns label text with u and b tags into styled runs in one pass. Characters gather in `pending`,
 * which becomes a run when a known tag or the end of the text is reached.
 */
#include "core/markup.h"

#include <cwctype>

namespace core {

namespace {

bool EqualsIgnoringCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::vector<TextRun> ParseMarkup(std::wstring_view text) {
  std::vector<TextRun> runs;
  // Depths rather than flags, so "<u><u>a</u>b</u>" keeps b underlined.
  int underlineDepth = 0;
  int boldDepth = 0;
  std::wstring pending;
  auto flush = [&]() {
    if (pending.empty()) return;
    runs.push_back(TextRun{pending, underlineDepth > 0, boldDepth > 0});
    pending.clear();
  };

  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t close = text[i] == L'<' ? text.find(L'>', i + 1) : std::wstring_view::npos;
    if (close == std::wstring_view::npos) {
      pending.push_back(text[i++]);
      continue;
    }
    std::wstring_view tag = text.substr(i + 1, close - i - 1);
    const bool ending = !tag.empty() && tag.front() == L'/';
    if (ending) tag.remove_prefix(1);
    int* depth = EqualsIgnoringCase(tag, L"u") ? &underlineDepth
                 : EqualsIgnoringCase(tag, L"b") ? &boldDepth
                                                 : nullptr;
    // An unknown tag does not end the run: "a<i>b" gives the single run "ab".
    if (depth != nullptr) {
      // The gathered text belongs to the style before this tag, so it goes out before the depth
      // changes.
      flush();
      // A closing tag with nothing open is ignored; a negative depth would cancel the next opening
      // tag.
      if (!ending) {
        ++*depth;
      } else if (*depth > 0) {
        --*depth;
      }
    }
    i = close + 1;
  }
  flush();
  return runs;
}

}  // namespace core
