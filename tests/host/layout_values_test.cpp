// Value forms of the layout language: integer lists, booleans, colours and align words.
#include "core/layout_values.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// After skipping white space, each step reads one number, or 0 where none starts, then drops
// exactly one character unseen. In "10,,8" the first comma goes with 10, the second yields 0 and
// is dropped in turn, giving 10, 0, 8. "12ab" loses the "a" as a separator and the "b" counts as
// 0. Trailing white space adds nothing, and numbers beyond the int range stop at INT_MAX or
// INT_MIN.
TEST(ParseIntegerList, SkipsOneSeparatorAfterEachNumberWhateverItIs) {
  struct Case {
    const wchar_t* text;
    std::vector<int> expected;
  } const cases[] = {
      {L"10,8,0,0", {10, 8, 0, 0}},
      {L"522,393", {522, 393}},
      {L"10 8;0|0", {10, 8, 0, 0}},
      {L"10,,8", {10, 0, 8}},
      {L"10, 8,\n 0", {10, 8, 0}},
      {L"-5,+3", {-5, 3}},
      {L"10,8,", {10, 8}},
      {L"10,8  ", {10, 8}},
      {L"", {}},
      {L"   ", {}},
      {L"x", {0}},
      {L"12ab", {12, 0}},
      {L"1,2,3,4,5", {1, 2, 3, 4, 5}},
      {L"2147483647,-2147483648", {INT_MAX, INT_MIN}},
      {L"99999999999999999999,-99999999999999999999", {INT_MAX, INT_MIN}},
      {L"-,5", {0, 0, 5}},  // a lone sign is no number: it and the comma each hold a place
  };
  for (const auto& c : cases) {
    EXPECT_EQ(core::ParseIntegerList(c.text), c.expected) << '[' << std::wstring(c.text).size() << " chars]";
  }
}

// The comparison is exact: no trimming, no case folding and no numeric form, so a misspelt value
// silently means false.
TEST(ParseBoolean, OnlyTheExactLowerCaseTextIsTrue) {
  struct Case {
    const wchar_t* text;
    bool expected;
  } const cases[] = {
      {L"true", true},   {L"True", false},  {L"TRUE", false}, {L" true", false}, {L"true ", false},
      {L"1", false},     {L"false", false}, {L"", false},     {L"truee", false}, {L"tru", false},
  };
  for (const auto& c : cases) EXPECT_EQ(core::ParseBoolean(c.text), c.expected) << static_cast<int>(c.expected);
}

// One leading "#" is optional, and reading stops at the first character that is no hexadecimal
// digit, which is why "##12" gives 0. Six digits leave the alpha byte 0: "#5d9efc" becomes
// 0x005D9EFC, not an opaque colour. Leading zeros may take the text past eight digits without
// harm.
TEST(ParseColour, ReadsHexadecimalDigitsAsAlphaAndColour) {
  struct Case {
    const wchar_t* text;
    std::uint32_t expected;
  } const cases[] = {
      {L"#FFFFFFFF", 0xFFFFFFFFu}, {L"#5d9efc", 0x005D9EFCu},    {L"#FF383838", 0xFF383838u},
      {L"FF333333", 0xFF333333u},  {L"#", 0u},                  {L"", 0u},
      {L"#12xyz", 0x12u},          {L"##12", 0u},               {L"#1FFFFFFFF", 0xFFFFFFFFu},
      {L"#00000000FF", 0xFFu},     {L"#aBcDeF01", 0xABCDEF01u}, {L"#FFFFFFFFFFFFFFFFFFFF", 0xFFFFFFFFu},
  };
  for (const auto& c : cases) EXPECT_EQ(core::ParseColour(c.text), c.expected) << std::hex << c.expected;
}

// Words are found inside the text, so "vcenter" also triggers "center" and centres horizontally.
// "left" and "right" also reset the vertical side to the top, and "bottom" acts after them:
// "bottom left" first becomes left and top, then bottom. Words that match nothing, "Left" among
// them, keep the starting alignment.
TEST(ApplyAlignWords, ActsWordByWordInTheTablesOrder) {
  using H = core::TextAlignment::Horizontal;
  using V = core::TextAlignment::Vertical;
  const core::TextAlignment label{H::Left, V::Center};
  const core::TextAlignment button{H::Center, V::Center};
  struct Case {
    const wchar_t* words;
    core::TextAlignment start;
    core::TextAlignment expected;
  } const cases[] = {
      {L"", label, label},
      {L"", button, button},
      {L"left", button, {H::Left, V::Top}},
      {L"center", label, {H::Center, V::Center}},
      {L"center", {H::Right, V::Bottom}, {H::Center, V::Bottom}},
      {L"right", label, {H::Right, V::Top}},
      {L"top", button, {H::Center, V::Top}},
      {L"vcenter", {H::Right, V::Top}, {H::Center, V::Center}},
      {L"bottom", label, {H::Left, V::Bottom}},
      {L"right bottom", label, {H::Right, V::Bottom}},
      {L"bottom left", button, {H::Left, V::Bottom}},  // the table's order, not the text's
      {L"center top", button, {H::Center, V::Top}},
      {L"left vcenter", label, {H::Center, V::Center}},
      {L"Left", button, button},
      {L"middle", label, label},
  };
  for (const auto& c : cases) {
    const core::TextAlignment got = core::ApplyAlignWords(c.words, c.start);
    EXPECT_EQ(got, c.expected) << '"' << std::wstring(c.words).size() << " chars\" horizontal "
                               << static_cast<int>(got.horizontal) << " vertical " << static_cast<int>(got.vertical);
  }
}

}  // namespace
