// Cutting a text into its non-empty pieces at a delimiter.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace core {

// Calls `visit(piece)` for each piece between occurrences of `delimiter`, in order; empty
// pieces (leading, doubled or trailing delimiters) are skipped. Comparison is by code unit, so
// it is case-sensitive. An empty delimiter gives the whole text as one piece when it is not empty.
template <typename Visitor>
void ForEachPiece(std::wstring_view text, std::wstring_view delimiter, Visitor&& visit) {
  if (text.empty()) return;
  if (delimiter.empty()) {
    visit(text);
    return;
  }
  std::size_t position = 0;
  for (;;) {
    const std::size_t found = text.find(delimiter, position);
    const std::size_t end = found == std::wstring_view::npos ? text.size() : found;
    if (end > position) visit(text.substr(position, end - position));
    if (found == std::wstring_view::npos) return;
    position = found + delimiter.size();
  }
}

// The pieces as owned strings.
std::vector<std::wstring> SplitString(std::wstring_view text, std::wstring_view delimiter);

}  // namespace core
