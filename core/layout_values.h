// Value forms of the layout language: the texts attributes are written in.
//  - ParseIntegerList: "10,8,0,0" style lists
//  - ParseBoolean: "true" and everything else
//  - ParseColour: "#AARRGGBB" and "#RRGGBB"
//  - TextAlignment, ApplyAlignWords: the words of an `align` value
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace core {

// Decimal integers, each followed by one separator character that is skipped whatever it is.
// White space before a number and a sign are accepted; a place holding no digits reads as 0
// (so "10,,8" is 10, 0, 8); values beyond the int range are held at its ends.
std::vector<int> ParseIntegerList(std::wstring_view text);

// Only the exact text "true" is true ("True" is not).
bool ParseBoolean(std::wstring_view text);

// An optional '#' and hexadecimal digits read as one number 0xAARRGGBB, up to the first
// character that is no hexadecimal digit. Six digits therefore give alpha 0; no digits give 0;
// more than eight digits hold the result at 0xFFFFFFFF.
std::uint32_t ParseColour(std::wstring_view text);

struct TextAlignment {
  enum class Horizontal { Left, Center, Right } horizontal = Horizontal::Left;
  enum class Vertical { Top, Center, Bottom } vertical = Vertical::Center;
  bool operator==(const TextAlignment& other) const {
    return horizontal == other.horizontal && vertical == other.vertical;
  }
  bool operator!=(const TextAlignment& other) const { return !(*this == other); }
};

// Searches `words` for "left", "center", "right", "top", "vcenter", "bottom", in that order,
// each word found acting on the alignment so far, starting from `start` (the control's
// default). Words are found anywhere in the text, so "vcenter" also counts as "center".
TextAlignment ApplyAlignWords(std::wstring_view words, TextAlignment start);

}  // namespace core
