#include "core/split.h"

namespace core {

std::vector<std::wstring> SplitString(std::wstring_view text, std::wstring_view delimiter) {
  std::vector<std::wstring> pieces;
  if (text.empty()) return pieces;
  if (delimiter.empty()) {
    pieces.emplace_back(text);
    return pieces;
  }
  std::size_t position = 0;
  while (position <= text.size()) {
    const std::size_t found = text.find(delimiter, position);
    const std::size_t end = found == std::wstring_view::npos ? text.size() : found;
    if (end > position) pieces.emplace_back(text.substr(position, end - position));
    if (found == std::wstring_view::npos) break;
    position = found + delimiter.size();
  }
  return pieces;
}

}  // namespace core
