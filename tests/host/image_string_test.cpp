// Image strings: bare names, key='value' pairs and where reading stops.
#include "core/image_string.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Expected {
  std::wstring file;
  bool hasSource = false;
  core::Box source;
  bool hasDest = false;
  core::Box dest;
  bool hasCorner = false;
  core::Box corner;
};

TEST(ParseImageString, ReadsBareNamesAndPairsUpToTheFirstPairNotFollowedByASpace) {
  struct Case {
    const wchar_t* text;
    Expected expected;
  } const cases[] = {
      {L"btn_close_norm.png", {L"btn_close_norm.png"}},
      {L"my picture.png", {L"my picture.png"}},
      {L"", {L""}},
      {L"file='ck_down.png' dest='0,0,15,15'", {L"ck_down.png", false, {}, true, {0, 0, 15, 15}}},
      {L"file='a.png' source='0,0,10,10' corner='2,3,4,5'",
       {L"a.png", true, {0, 0, 10, 10}, false, {}, true, {2, 3, 4, 5}}},
      // A space right after the closing quote, then a line break: both pairs count.
      {L"file='a.png' \r\n      dest='1,2,3,4'", {L"a.png", false, {}, true, {1, 2, 3, 4}}},
      // A line break right after the closing quote ends the string.
      {L"file='a.png'\r\ndest='1,2,3,4'", {L"a.png"}},
      {L"file='a.png'\tdest='1,2,3,4'", {L"a.png"}},
      {L"file='a.png'  dest='1,2,3,4'", {L"a.png", false, {}, true, {1, 2, 3, 4}}},
      {L"  \n file='a.png'", {L"a.png"}},
      {L"source='0,0,0,0' file='a.png'", {L"a.png"}},
      {L"file='a.png' mask='#FFFF00FF' dest='1,1,2,2'", {L"a.png", false, {}, true, {1, 1, 2, 2}}},
      {L"file='a.png' file='b.png'", {L"b.png"}},
      {L"file='a.png' dest='1,2,3,4' dest='5,6,7,8'", {L"a.png", false, {}, true, {5, 6, 7, 8}}},
      {L"dest='1,2'", {L"", false, {}, true, {1, 2, 0, 0}}},
      {L"file=''", {L""}},
      {L"file='prg_full.png' source='0,0,443,9'", {L"prg_full.png", true, {0, 0, 443, 9}}},
      // Not a pair at the start: the whole text is a name.
      {L"file='a.png", {L"file='a.png"}},
      {L"file = 'a.png'", {L"file = 'a.png'"}},
      {L"='a.png'", {L"='a.png'"}},
      // A malformed pair after a good one ends the string there.
      {L"file='a.png' dest", {L"a.png"}},
      {L"file='a.png' dest='1,2,3,4", {L"a.png"}},
      {L"file='a.png' ", {L"a.png"}},
  };
  for (const auto& c : cases) {
    const core::ImageString got = core::ParseImageString(c.text);
    const std::wstring text(c.text);
    SCOPED_TRACE(std::string(text.begin(), text.end()));
    EXPECT_EQ(got.file, c.expected.file);
    EXPECT_EQ(got.hasSource, c.expected.hasSource);
    if (c.expected.hasSource) EXPECT_EQ(got.source, c.expected.source);
    EXPECT_EQ(got.hasDest, c.expected.hasDest);
    if (c.expected.hasDest) EXPECT_EQ(got.dest, c.expected.dest);
    EXPECT_EQ(got.hasCorner, c.expected.hasCorner);
    if (c.expected.hasCorner) EXPECT_EQ(got.corner, c.expected.corner);
  }
}

}  // namespace
