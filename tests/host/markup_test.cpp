/*
 * Checks that markup is cut into runs of text, each carrying its underline and bold state. A tag
 * ends the current run even when the style stays the same, and nested tags are counted, so the
 * inner closing tag in "<u><u>a</u>b</u>c" leaves b underlined. Unknown tags vanish, a lone "<"
 * stays text, and empty runs are dropped.
 */
#include "core/markup.h"

#include <gtest/gtest.h>

namespace {

struct Expected {
  const wchar_t* text;
  bool underline;
  bool bold;
};

TEST(Markup, CutsTextIntoStyledRuns) {
  struct Case {
    const wchar_t* markup;
    std::vector<Expected> runs;
  } cases[] = {
      {L"<u>最终用户许可协议</u>", {{L"最终用户许可协议", true, false}}},
      {L"plain", {{L"plain", false, false}}},
      {L"a<U>b</U>c", {{L"a", false, false}, {L"b", true, false}, {L"c", false, false}}},
      {L"<b><u>x</u>y</b>", {{L"x", true, true}, {L"y", false, true}}},
      {L"<u><u>a</u>b</u>c", {{L"a", true, false}, {L"b", true, false}, {L"c", false, false}}},
      {L"</u>a", {{L"a", false, false}}},
      {L"<x>a</x>", {{L"a", false, false}}},
      {L"1 < 2", {{L"1 < 2", false, false}}},
      {L"", {}},
      {L"<u></u>", {}},
  };
  for (const Case& c : cases) {
    const auto runs = core::ParseMarkup(c.markup);
    ASSERT_EQ(runs.size(), c.runs.size()) << std::wstring(c.markup).size();
    for (std::size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].text, c.runs[i].text);
      EXPECT_EQ(runs[i].underline, c.runs[i].underline);
      EXPECT_EQ(runs[i].bold, c.runs[i].bold);
    }
  }
}

}  // namespace
