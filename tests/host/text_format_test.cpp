// The text formatter: every directive it knows against the C library's swprintf, the module's
// own formats, cutting to the buffer, and the mistakes printf would misread.
#include "core/text_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cwchar>
#include <string>

namespace {

constexpr std::size_t kLargeCapacity = 256;

std::wstring Format(std::wstring_view format, std::initializer_list<core::FormatArgument> arguments,
                    std::size_t* length = nullptr) {
  wchar_t out[kLargeCapacity];
  std::wmemset(out, L'#', kLargeCapacity);
  const std::size_t written = core::FormatText(out, kLargeCapacity, format, arguments);
  if (length != nullptr) *length = written;
  return out;
}

std::wstring Printf(const wchar_t* format, ...) {
  wchar_t out[kLargeCapacity];
  va_list arguments;
  va_start(arguments, format);
  const int written = std::vswprintf(out, kLargeCapacity, format, arguments);
  va_end(arguments);
  return written < 0 ? L"<printf failed>" : std::wstring(out);
}

// A format, its arguments and the text they must give.
struct FormatCase {
  const wchar_t* format;
  std::initializer_list<core::FormatArgument> arguments;
  const wchar_t* expected;
};

// One directive at a time, so that each row can hand swprintf its argument with its C type.
TEST(FormatText, NumberDirectivesMatchTheCLibrary) {
  const wchar_t* const directives[] = {L"%d", L"%i", L"%u", L"%x", L"%X", L"%08X", L"%8x", L"%-8X|",
                                       L"%5d", L"%-5d|", L"%05d", L"%0-5d|", L"%-05u|", L"%1d",
                                       L"%012u", L"%ld", L"%lu", L"%lX", L"%0d", L"%00007d"};
  const std::int32_t values[] = {0, 1, -1, 7, -7, 42, -42, 199, 443, 100000, 2147483647,
                                 INT32_MIN, 0x0804, -0x0804, 0x7FFFFFFF, -0x1FDFF7FC};  // the last is 0xE0200804
  for (const wchar_t* directive : directives) {
    // The C library's 'l' means 64 bits here; the formatter's means 32 as on the module's
    // platform, so the reference reads the directive without it.
    std::wstring reference = directive;
    if (const auto l = reference.find(L'l'); l != std::wstring::npos) reference.erase(l, 1);
    for (std::int32_t value : values) {
      SCOPED_TRACE(std::wstring(directive) + L" " + std::to_wstring(value));
      const bool isSigned = reference.find_first_of(L"di") != std::wstring::npos;
      const std::wstring expected = isSigned ? Printf(reference.c_str(), value)
                                             : Printf(reference.c_str(), static_cast<std::uint32_t>(value));
      EXPECT_EQ(Format(directive, {value}), expected);
      EXPECT_EQ(Format(directive, {static_cast<std::uint32_t>(value)}), expected);
    }
  }
}

TEST(FormatText, TextDirectivesMatchTheCLibrary) {
  const wchar_t* const directives[] = {L"%s", L"%ls", L"%8s|", L"%-8s|", L"%2s|", L"%-1s|", L"%08s|", L"%0s"};
  const wchar_t* const texts[] = {L"", L"a", L"abc", L"Vantri输入法", L"D:\\IME\\vantrime", L"12345678"};
  for (const wchar_t* directive : directives) {
    std::wstring reference = directive;
    if (reference.find(L"ls") == std::wstring::npos) reference.replace(reference.find(L's'), 1, L"ls");
    for (const wchar_t* text : texts) {
      SCOPED_TRACE(std::wstring(directive) + L" " + text);
      const std::wstring expected = Printf(reference.c_str(), text);
      EXPECT_EQ(Format(directive, {text}), expected);
      EXPECT_EQ(Format(directive, {std::wstring_view(text)}), expected);
      EXPECT_EQ(Format(directive, {std::wstring(text)}), expected);
    }
  }
  EXPECT_EQ(Format(L"[%s]", {static_cast<const wchar_t*>(nullptr)}), Printf(L"[%ls]", static_cast<const wchar_t*>(nullptr)));
}

TEST(FormatText, WritesTheModulesFormats) {
  const FormatCase cases[] = {
      {L"%d", {-2147483647 - 1}, L"-2147483648"},
      {L"nsis path:%s-%s", {L"C:\\a", L"b"}, L"nsis path:C:\\a-b"},
      {L"nsis path:%s-%s", {L"", L""}, L"nsis path:-"},
      {L"System\\CurrentControlSet\\Control\\Keyboard Layouts\\%08X", {0xE0200804u},
       L"System\\CurrentControlSet\\Control\\Keyboard Layouts\\E0200804"},
      {L"System\\CurrentControlSet\\Control\\Keyboard Layouts\\%08X", {0x804},
       L"System\\CurrentControlSet\\Control\\Keyboard Layouts\\00000804"},
      {L"%u@@@@@@@@", {45u}, L"45@@@@@@@@"},
      {L"%d********SetSrcRecSoft**********", {-3}, L"-3********SetSrcRecSoft**********"},
      {L"file='prg_full.png' source='0,0,%d,9' dest='0,0,%d,9'", {199, 199},
       L"file='prg_full.png' source='0,0,199,9' dest='0,0,199,9'"},
      {L"%d%s", {45, L"%"}, L"45%"},
      {L"%s%d.tmp", {L"D:\\IME\\vantrime", 2}, L"D:\\IME\\vantrime2.tmp"},
      {L"%s\\%s", {L"C:\\dir", L"entry"}, L"C:\\dir\\entry"},
      {L"100%%", {}, L"100%"},
      {L"%5%|%-%|%l%", {}, L"%|%|%"},
  };
  for (const auto& c : cases) {
    std::size_t length = 0;
    EXPECT_EQ(Format(c.format, c.arguments, &length), c.expected) << c.format;
    EXPECT_EQ(length, std::wcslen(c.expected)) << c.format;
  }
}

TEST(FormatText, CutsToTheBufferAndTellsTheWholeLength) {
  // "45%" needs 4 units with its NUL; "-2147483648%" needs 13.
  struct Case {
    int value;
    std::size_t capacity;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {45, 10, L"45%"},  {45, 4, L"45%"},         {45, 3, L"45"}, {45, 1, L""},
      {-2147483647 - 1, 10, L"-21474836"}, {123456789, 10, L"123456789"}, {1234567890, 10, L"123456789"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.capacity);
    wchar_t out[16];
    std::wmemset(out, L'#', 16);
    const std::size_t length = core::FormatText(out, c.capacity, L"%d%s", {c.value, L"%"});
    EXPECT_STREQ(out, c.expected);
    EXPECT_EQ(length, Format(L"%d%s", {c.value, L"%"}).size());
    EXPECT_EQ(length < c.capacity, std::wcslen(c.expected) == length);
    for (std::size_t i = c.capacity; i < 16; ++i) EXPECT_EQ(out[i], L'#') << i;
  }
  wchar_t untouched[2] = {L'#', L'#'};
  EXPECT_EQ(core::FormatText(untouched, 0, L"%d", {12}), 2u);
  EXPECT_EQ(untouched[0], L'#');
  EXPECT_EQ(core::FormatText(nullptr, 8, L"%d", {12}), 2u);
  wchar_t sized[4];
  EXPECT_EQ(core::FormatText(sized, L"abcdef", {}), 6u);  // the array's own size bounds it
  EXPECT_STREQ(sized, L"abc");
}

TEST(FormatText, MistakesWriteNothingOrTheDirectiveInsteadOfMisreading) {
  const FormatCase cases[] = {
      {L"[%d]", {}, L"[]"},                          // no argument
      {L"[%s]", {}, L"[]"},
      {L"[%d][%s]", {L"text", 5}, L"[][]"},          // each of the other kind, each used up
      {L"[%s][%d]", {L"a", 1, 2, L"left over"}, L"[a][1]"},
      {L"[%.3s]", {L"abcdef"}, L"[%.3s]"},           // precision: not known, copied
      {L"[%+d][%c][%p][%lld]", {1, 2, 3, 4}, L"[%+d][%c][%p][%lld]"},
      {L"[%", {1}, L"[%"},                           // cut short by the end of the format
      {L"[%08", {1}, L"[%08"},
      {L"[%l", {1}, L"[%l"},
      {L"[%5.2d]%d", {7}, L"[%5.2d]7"},              // an unknown directive uses no argument
  };
  for (const auto& c : cases) EXPECT_EQ(Format(c.format, c.arguments), c.expected) << c.format;
}

TEST(FormatText, KeepsAWidthFromAMistypedFormatBounded) {
  std::size_t length = 0;
  Format(L"%99999999999999999999d", {1}, &length);
  EXPECT_EQ(length, core::kFormatWidthLimit);
  Format(L"%4096d", {1}, &length);
  EXPECT_EQ(length, 4096u);
}

TEST(FormatText, ReadsEveryArgumentTypeAsThirtyTwoBits) {
  EXPECT_EQ(Format(L"%d %u", {4294967295u, -1}), L"-1 4294967295");
  EXPECT_EQ(Format(L"%d", {static_cast<long long>(0x100000005LL)}), L"5");
  EXPECT_EQ(Format(L"%u", {static_cast<unsigned long long>(0xFFFFFFFF00000001ULL)}), L"1");
  EXPECT_EQ(Format(L"%X", {static_cast<unsigned long>(0xABCDEFu)}), L"ABCDEF");
  EXPECT_EQ(Format(L"%d", {static_cast<long>(-5)}), L"-5");
  EXPECT_EQ(Format(L"%d%d", {true, static_cast<short>(-2)}), L"1-2");
}

}  // namespace
