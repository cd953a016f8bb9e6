// Value forms of the layout language.
//  - ReadInteger, ParseIntegerList
//  - ParseBoolean, ParseColour
//  - ApplyAlignWords
#include "core/layout_values.h"

#include <climits>

namespace core {

namespace {

bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

int HexDigitValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

// Reads one signed decimal at `position`, moving it past the digits. Held at the int range so
// that an absurd layout value cannot overflow the arithmetic.
int ReadInteger(std::wstring_view text, std::size_t* position) {
  std::size_t at = *position;
  while (at < text.size() && IsSpace(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == L'-' || text[at] == L'+')) {
    negative = text[at] == L'-';
    ++at;
  }
  long long magnitude = 0;
  bool anyDigit = false;
  while (at < text.size() && text[at] >= L'0' && text[at] <= L'9') {
    anyDigit = true;
    if (magnitude <= static_cast<long long>(INT_MAX) + 1) magnitude = magnitude * 10 + (text[at] - L'0');
    ++at;
  }
  if (!anyDigit) return 0;  // nothing consumed: the caller skips this character as a separator
  *position = at;
  if (negative) return magnitude > static_cast<long long>(INT_MAX) + 1 ? INT_MIN : static_cast<int>(-magnitude);
  return magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
}

}  // namespace

std::vector<int> ParseIntegerList(std::wstring_view text) {
  std::vector<int> values;
  std::size_t position = 0;
  while (position < text.size()) {
    std::size_t next = position;
    while (next < text.size() && IsSpace(text[next])) ++next;
    if (next == text.size()) break;  // trailing white space is no further value
    values.push_back(ReadInteger(text, &position));
    ++position;  // the separator, whatever it is
  }
  return values;
}

bool ParseBoolean(std::wstring_view text) { return text == L"true"; }

std::uint32_t ParseColour(std::wstring_view text) {
  std::size_t position = 0;
  if (position < text.size() && text[position] == L'#') ++position;
  std::uint64_t value = 0;
  for (; position < text.size(); ++position) {
    const int digit = HexDigitValue(text[position]);
    if (digit < 0) break;
    value = value * 16 + static_cast<unsigned>(digit);
    if (value > 0xFFFFFFFFu) return 0xFFFFFFFFu;
  }
  return static_cast<std::uint32_t>(value);
}

TextAlignment ApplyAlignWords(std::wstring_view words, TextAlignment start) {
  using Horizontal = TextAlignment::Horizontal;
  using Vertical = TextAlignment::Vertical;
  TextAlignment alignment = start;
  const auto has = [words](std::wstring_view word) { return words.find(word) != std::wstring_view::npos; };
  if (has(L"left")) alignment = {Horizontal::Left, Vertical::Top};
  if (has(L"center")) alignment.horizontal = Horizontal::Center;
  if (has(L"right")) alignment = {Horizontal::Right, Vertical::Top};
  if (has(L"top")) alignment.vertical = Vertical::Top;
  if (has(L"vcenter")) alignment = {Horizontal::Center, Vertical::Center};
  if (has(L"bottom")) alignment.vertical = Vertical::Bottom;
  return alignment;
}

}  // namespace core
