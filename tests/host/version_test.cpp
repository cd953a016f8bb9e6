/*
 * Checks splitting text at a delimiter and comparing two dotted versions. Empty pieces vanish in
 * the split, and the version cases show the same leniency: "1..0.0.7" still counts as four parts.
 * Parts are compared as numbers from left to right.
 */
#include "core/split.h"
#include "core/version.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Pieces = std::vector<std::wstring>;

// The delimiter is matched as a whole and by exact case: "--" leaves the single dash in "b-", and
// "x" does not split at "X".
TEST(SplitString, DropsEmptyPiecesAndKeepsOrder) {
  struct Case {
    const wchar_t* text;
    const wchar_t* delimiter;
    Pieces expected;
  };
  const Case cases[] = {
      {L"a_b__c_", L"_", {L"a", L"b", L"c"}},
      {L"____", L"_", {}},
      {L"", L"_", {}},
      {L"abc", L"_", {L"abc"}},
      {L"_x", L"_", {L"x"}},
      {L"1.0.0.7", L".", {L"1", L"0", L"0", L"7"}},
      {L"a b  c", L" ", {L"a", L"b", L"c"}},
      {L"AxBXc", L"x", {L"A", L"BXc"}},
      {L"a--b-", L"--", {L"a", L"b-"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(core::SplitString(c.text, c.delimiter), c.expected);
  }
}

// The first version is checked first: without exactly four parts, the answer is true whatever the
// second is. Only then does a malformed second give false. Oversized parts clamp, so 99999999999
// equals 2147483647 and is not older.
TEST(IsSecondVersionNewer, FollowsThePartOrderAndTheMalformedRules) {
  struct Case {
    const wchar_t* first;
    const wchar_t* second;
    bool newer;
  };
  const Case cases[] = {
      {L"1.0.0.5", L"1.0.1.0", true},
      {L"1.0.1.0", L"1.0.1.0", false},
      {L"2.0.0.0", L"1.9.9.9", false},
      {L"1.0.0.9", L"1.0.0.10", true},
      {L"1.0.0.09", L"1.0.0.9", false},
      {L"1.0.0", L"9.9.9.9", true},
      {L"1.0.0.0", L"1.0.0", false},
      {L"1.0.0.0.0", L"1.0", true},
      {L"1..0.0.7", L"1.0.0.8", true},
      {L".1.0.0.7.", L"1.0.0.7", false},
      {L"1.0.0.x", L"1.0.0.0", false},
      {L"1.0.0.3rc", L"1.0.0.4", true},
      {L"1.0.0.-1", L"1.0.0.0", true},
      {L"1.0.0.99999999999", L"1.0.0.2147483647", false},
      {L"", L"1.0.0.0", true},
      {L"", L"", true},
      {L"1.0.0.0", L"", false},
      {L"9.0.0.0", L"10.0.0.0", true},
      {L"1.2.3.4", L"1.2.3.3", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(core::IsSecondVersionNewer(c.first, c.second), c.newer)
        << std::wstring(c.first).size() << "/" << std::wstring(c.second).size();
  }
}

}  // namespace
