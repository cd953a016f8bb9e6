/*
 * Collects the pieces ForEachPiece visits into strings that no longer depend on the text.
 */
#include "core/split.h"

namespace core {

std::vector<std::wstring> SplitString(std::wstring_view text, std::wstring_view delimiter) {
  std::vector<std::wstring> pieces;
  ForEachPiece(text, delimiter, [&](std::wstring_view piece) { pieces.emplace_back(piece); });
  return pieces;
}

}  // namespace core
