// The install path's text rules: form, folder chain, drive letters and their case.
#include "core/install_path_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::wstring>;

struct FormCase {
  const wchar_t* path;
  bool accepted;
};

const FormCase kFormCases[] = {
    {L"C:\\Program Files\\vantrime", true},
    {L"C:\\", true},
    {L"c:\\temp\\x", true},
    {L"1:\\x", true},                  // the first character is the drive check's business
    {L"", false},
    {L"C", false},
    {L"C:", false},
    {L"D:foo", false},                 // relative to the drive's current folder
    {L"\\\\server\\share\\x", false},
    {L"temp\\x", false},
    {L"C:/temp", false},               // a forward slash is no separator here
    {L"CC:\\x", false},
};

TEST(HasDriveRootForm, SecondColonThirdBackslash) {
  for (const auto& c : kFormCases) {
    EXPECT_EQ(core::HasDriveRootForm(c.path), c.accepted) << testing::PrintToString(std::wstring(c.path));
  }
}

struct ChainCase {
  const wchar_t* path;
  Texts prefixes;
};

const ChainCase kChainCases[] = {
    {L"C:\\Program Files\\vantrime", {L"C:", L"C:\\Program Files", L"C:\\Program Files\\vantrime"}},
    {L"C:\\Games\\Input\\", {L"C:", L"C:\\Games", L"C:\\Games\\Input"}},  // no doubled separator
    {L"C:\\", {L"C:"}},
    {L"C:\\a\\\\b", {L"C:", L"C:\\a", L"C:\\a\\", L"C:\\a\\\\b"}},
    {L"C:", {L"C:"}},                  // no backslash at all: one is added
    {L"", {L""}},
    {L"\\", {L""}},
};

TEST(FolderChainPrefixes, ShortestFirstUpToThePathItself) {
  for (const auto& c : kChainCases) {
    EXPECT_EQ(core::FolderChainPrefixes(c.path), c.prefixes) << testing::PrintToString(std::wstring(c.path));
  }
}

TEST(FolderChainPrefixes, TheLongestPrefixIsThePathWithoutItsClosingBackslash) {
  const std::wstring path = L"C:\\" + std::wstring(300, L'x') + L"\\y";
  const Texts prefixes = core::FolderChainPrefixes(path);
  ASSERT_EQ(prefixes.size(), 3u);
  EXPECT_EQ(prefixes.back(), path);
}

struct RootsCase {
  std::wstring roots;  // as the system writes them, NULs included
  const wchar_t* letters;
};

TEST(DriveLettersOf, FirstCharacterOfEachRootInOrder) {
  const RootsCase cases[] = {
      {std::wstring(L"C:\\\0D:\\\0Z:\\\0\0", 13), L"CDZ"},
      {std::wstring(L"C:\\\0\0", 5), L"C"},
      {std::wstring(L"\0", 1), L""},
      {std::wstring(), L""},
      {std::wstring(L"C:\\\0D:", 6), L"CD"},  // cut short: what it holds counts
  };
  for (const auto& c : cases) {
    EXPECT_EQ(core::DriveLettersOf(c.roots), c.letters);
  }
}

TEST(DriveLettersOf, AllTwentySixDrives) {
  std::wstring roots;
  std::wstring expected;
  for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
    roots += std::wstring{letter, L':', L'\\', L'\0'};
    expected.push_back(letter);
  }
  roots.push_back(L'\0');
  EXPECT_EQ(core::DriveLettersOf(roots), expected);
}

struct FlipCase {
  wchar_t in;
  wchar_t out;
};

TEST(FlipDriveLetterCase, FromLowerAFlipsDownElseUp) {
  const FlipCase cases[] = {
      {L'c', L'C'}, {L'a', L'A'}, {L'z', L'Z'},
      {L'C', L'c'}, {L'A', L'a'},
      {L'`', static_cast<wchar_t>(0x80)},   // just below "a": gains 0x20
      {L'{', L'['},                         // above "z": still loses 0x20
      {static_cast<wchar_t>(0x4E2D), static_cast<wchar_t>(0x4E0D)},
      {L'1', L'Q'},
      {L'\0', L' '},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(core::FlipDriveLetterCase(c.in), c.out) << static_cast<int>(c.in);
  }
}

}  // namespace
