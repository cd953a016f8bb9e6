/*
 * Runs two text-to-number readers over tables that show where they differ: one knows hexadecimal
 * and octal and wraps on overflow, the other is decimal and clamps. Both stop at the first
 * character that does not fit and give 0 when no number was read.
 */
#include "core/numbers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct NumberCase {
  const wchar_t* text;
  std::int32_t expected;
};

// "017" is octal, 8 + 7 = 15, but the 8 in "08" makes it decimal. Values keep their low 32 bits:
// 4294967297 is 2^32 + 1 and gives 1. Leading spaces and "+" are not accepted.
TEST(ParseScriptNumber, ReadsHexOctalAndDecimalAsTheHostDoes) {
  const NumberCase cases[] = {
      {L"0x1A", 26},        {L"0X1a", 26},       {L"017", 15},     {L"08", 8},
      {L"0", 0},            {L"-12abc", -12},    {L"+5", 0},       {L" 5", 0},
      {L"abc", 0},          {L"", 0},            {L"-", 0},        {L"0x", 0},
      {L"-0x10", 0},        {L"0xFFFFFFFF", -1}, {L"42", 42},      {L"0777", 511},
      {L"0x7fffffff", 2147483647},               {L"2147483648", -2147483647 - 1},
      {L"4294967297", 1},   {L"-2147483648", -2147483647 - 1},     {L"0x1g", 1},
      {L"00x5", 0},         {L"09", 9},          {L"12 34", 12},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(core::ParseScriptNumber(c.text), c.expected) << std::wstring(c.text).size() << " chars";
  }
}

// Here leading white space and one sign are allowed, and a leading zero does not change the base.
TEST(ParseVersionPart, IsDecimalOnlyWithSignSpaceAndClamping) {
  const NumberCase cases[] = {
      {L"010", 10},          {L"0x12", 0},          {L"09", 9},
      {L"  7", 7},           {L"\t+8", 8},          {L"-1", -1},
      {L"3rc", 3},           {L"x", 0},             {L"", 0},
      {L"-", 0},             {L"99999999999", 2147483647},
      {L"2147483647", 2147483647},                  {L"2147483648", 2147483647},
      {L"-2147483648", -2147483647 - 1},            {L"-2147483649", -2147483647 - 1},
      {L"-99999999999999999999999", -2147483647 - 1},
      {L"+-3", 0},           {L"12 3", 12},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(core::ParseVersionPart(c.text), c.expected) << "case of " << std::wstring(c.text).size() << " chars";
  }
}

}  // namespace
