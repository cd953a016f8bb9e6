// Image strings.
//  - ReadPair: one key='value'
//  - ReadBox: four integers
//  - ParseImageString
#include "core/image_string.h"

#include <vector>

#include "core/layout_values.h"

namespace core {

namespace {

bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

struct Pair {
  std::wstring_view key;
  std::wstring_view value;
};

// Reads key='value' at `position` (white space before the key skipped). False, with `position`
// unchanged, when no well-formed pair starts there.
bool ReadPair(std::wstring_view text, std::size_t* position, Pair* pair) {
  std::size_t at = *position;
  while (at < text.size() && IsSpace(text[at])) ++at;
  const std::size_t keyStart = at;
  while (at < text.size() && text[at] != L'=' && text[at] != L'\'') ++at;
  if (at == keyStart || at + 1 >= text.size() || text[at] != L'=' || text[at + 1] != L'\'') return false;
  const std::size_t valueStart = at + 2;
  const std::size_t valueEnd = text.find(L'\'', valueStart);
  if (valueEnd == std::wstring_view::npos) return false;
  pair->key = text.substr(keyStart, at - keyStart);
  pair->value = text.substr(valueStart, valueEnd - valueStart);
  *position = valueEnd + 1;
  return true;
}

Box ReadBox(std::wstring_view value) {
  const std::vector<int> numbers = ParseIntegerList(value);
  const auto at = [&numbers](std::size_t index) { return index < numbers.size() ? numbers[index] : 0; };
  return Box{at(0), at(1), at(2), at(3)};
}

}  // namespace

ImageString ParseImageString(std::wstring_view text) {
  ImageString image;
  std::size_t position = 0;
  Pair pair;
  if (!ReadPair(text, &position, &pair)) {
    image.file = std::wstring(text);
    return image;
  }
  for (;;) {
    if (pair.key == L"file") {
      image.file = std::wstring(pair.value);
    } else if (pair.key == L"source") {
      image.source = ReadBox(pair.value);
      image.hasSource = image.source != Box{};
    } else if (pair.key == L"dest") {
      image.dest = ReadBox(pair.value);
      image.hasDest = true;
    } else if (pair.key == L"corner") {
      image.corner = ReadBox(pair.value);
      image.hasCorner = true;
    }
    // Only a space right after the closing quote announces another pair; a line break there
    // ends the string, and layouts written for this form count on that.
    if (position >= text.size() || text[position] != L' ') break;
    ++position;
    if (!ReadPair(text, &position, &pair)) break;
  }
  return image;
}

}  // namespace core
