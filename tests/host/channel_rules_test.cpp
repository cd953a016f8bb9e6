#include "core/ascii.h"
#include "core/channel_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(RemoveExtension, CutsTheLastDotOfTheLastComponentUnlessASpaceFollows) {
  struct Case {
    const wchar_t* name;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {L"vantrime_cl5566_full.exe", L"vantrime_cl5566_full"},
      {L"a.b.c", L"a.b"},
      {L"noext", L"noext"},
      {L"", L""},
      {L".hidden", L""},
      {L"trailing.", L"trailing"},
      {L"dir.v1\\setup", L"dir.v1\\setup"},
      {L"dir.v1\\setup.exe", L"dir.v1\\setup"},
      {L"dir/setup.exe", L"dir/setup"},  // "/" is no separator for the shell here
      {L"file.tx t", L"file.tx t"},      // a space after the dot: no extension
      {L"vantrime_setup_731 (1).exe", L"vantrime_setup_731 (1)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(core::RemoveExtension(c.name), c.expected) << testing::PrintToString(std::wstring(c.name));
  }
}

TEST(ReadChannelNumber, CommandLineFirstThenFileNameMarkersInOrder) {
  struct Case {
    const wchar_t* commandLine;
    const wchar_t* fileName;
    const wchar_t* number;
    bool flag;
  };
  const Case cases[] = {
      // Command line: lower-cased, "/qudao=" wins over the file name, later tokens override.
      {L"setup.exe /QUDAO=Abc", L"vantrime_latest.exe", L"abc", false},
      {L"x /s /qudao=77", L"any.exe", L"77", true},
      {L"x /qudao=77 /s", L"any.exe", L"77", true},
      {L"x /qudao=11 /qudao=22", L"any.exe", L"22", false},
      {L"x --opt/qudao=9", L"any.exe", L"9", false},    // "/qudao=" anywhere in the token
      {L"x /qudao=5/s", L"any.exe", L"5/s", false},       // a /qudao= token sets no flag
      {L"x /silent", L"any.exe", L"", true},              // "/s" anywhere in a token
      {L"x /S", L"any.exe", L"", true},
      {L"x\t/s", L"any.exe", L"", true},                  // only spaces cut tokens
      // An empty /qudao= leaves the number empty, so the file name decides.
      {L"x /qudao=11 /qudao=", L"vantrime_we.exe", L"251000", false},
      // File name: the channel marker runs to the end of the name without extension.
      {L"", L"vantrime_cl5566_full.exe", L"5566_full", true},
      {L"", L"pre_vantrime_cl12.exe", L"12", true},
      {L"", L"vantrime_cl.exe", L"", true},
      {L"", L"vantrime_cl7_vantrime_cl8.exe", L"7_vantrime_cl8", true},  // first occurrence
      {L"", L"vantrime_cl_latest.exe", L"_latest", true},  // the channel marker comes first
      {L"/s", L"vantrime_latest.exe", L"251001", false},   // the file rule resets the flag
      {L"", L"vantrime_weekly.exe", L"251000", false},
      {L"", L"vantrime_latest_we.exe", L"251001", false},
      {L"", L"Vantrime_latest.exe", L"", false},          // case-sensitive
      {L"", L"VANTRIME_CL12.exe", L"", false},
      {L"/s", L"Vantrime_latest.exe", L"", true},         // no rule: the flag stays
      {L"", L"setup_2024_0601_0001.exe", L"250000", false},
      {L"", L"_setup__2024_0601_0001_.exe", L"250000", false},  // empty pieces dropped
      {L"", L"setup_2024_06a1_0001.exe", L"", false},
      {L"", L"setup_2024_601_0001.exe", L"", false},
      {L"", L"setup_2024_0601_0001_9999.exe", L"", false},  // five pieces
      {L"", L"2024_0601_0001.exe", L"", false},             // three pieces
      {L"", L"setup_2024_0601_0001", L"250000", false},     // no extension to remove
      {L"", L"setup_2024_0601_0001.1.exe", L"", false},     // only the last dot goes
      {L"", L"", L"", false},
  };
  for (const auto& c : cases) {
    const auto got = core::ReadChannelNumber(c.commandLine, c.fileName);
    EXPECT_EQ(got.number, c.number) << testing::PrintToString(std::wstring(c.commandLine)) << " "
                                    << testing::PrintToString(std::wstring(c.fileName));
    EXPECT_EQ(got.flag, c.flag) << testing::PrintToString(std::wstring(c.commandLine)) << " "
                                << testing::PrintToString(std::wstring(c.fileName));
  }
}

TEST(ReadChannelNumber, LowerCasesOnlyAsciiLetters) {
  // U+0130 (capital I with dot) and full-width letters stay as they are.
  const auto got = core::ReadChannelNumber(L"/qudao=A\u0130\uFF21z", L"");
  EXPECT_EQ(got.number, L"a\u0130\uFF21z");
}

TEST(NamePieces, ChannelAndPackageIdsArePiecesOfTheNameWithoutExtension) {
  struct Case {
    const wchar_t* fileName;
    const wchar_t* channelId;
    const wchar_t* packageId;
  };
  const Case cases[] = {
      {L"vantrime_ch042_pk7.exe", L"ch042", L"pk7"},
      {L"vantrime__ch042.exe", L"ch042", L""},
      {L"vantrime.exe", L"gw", L""},
      {L"", L"gw", L""},
      {L"a_b_c_d.exe", L"b", L"c"},
      {L"a_b.c_d.exe", L"b.c", L"d"},  // only the last dot goes
      {L"a_B_C.EXE", L"B", L"C"},
      {L"_.exe", L"gw", L""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(core::ChannelIdForName(c.fileName), c.channelId) << testing::PrintToString(std::wstring(c.fileName));
    EXPECT_EQ(core::PackageIdForName(c.fileName), c.packageId) << testing::PrintToString(std::wstring(c.fileName));
  }
}

TEST(IsBambooPage, FindsTheMarkerCaseSensitivelyWithTheExtensionKept) {
  EXPECT_TRUE(core::IsBambooPage(L"vantrime-bamboo_3.exe"));
  EXPECT_FALSE(core::IsBambooPage(L"vantrime_bamboo_3.exe"));
  EXPECT_FALSE(core::IsBambooPage(L"vantrime-Bamboo_3.exe"));
  EXPECT_TRUE(core::IsBambooPage(L"x.-bamboo_"));  // would be cut away with the extension
  EXPECT_FALSE(core::IsBambooPage(L""));
}

TEST(CommandLineTail, StartsOneCharacterIntoTheLastMarker) {
  struct Case {
    const wchar_t* commandLine;
    std::optional<std::wstring> tail;
  };
  const Case cases[] = {
      {L"\"C:\\setup.exe\" sxx42", L"xx42"},
      {L"setup.exe sxx1 sxx2 /s", L"xx2 /s"},
      {L"setup.exe /s", std::nullopt},
      {L"setup.exe SXX1", std::nullopt},  // case-sensitive
      {L"sxx", L"xx"},
      {L"sxxx", L"xxx"},  // the last occurrence starts at the first "s"
      {L"ssxx", L"xx"},
      {L"C:\\sxx\\setup.exe", L"xx\\setup.exe"},  // the program's own path is searched too
      {L"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(core::CommandLineTail(c.commandLine), c.tail) << testing::PrintToString(std::wstring(c.commandLine));
  }
}

TEST(VipNumberFromPath, TextBetweenTheLastUnderscoreAndTheLastExe) {
  struct Case {
    const wchar_t* path;
    std::optional<std::wstring> vip;
  };
  const Case cases[] = {
      {L"C:\\dl\\vantrime_setup_731.exe", L"731"},
      {L"C:\\dl\\vantrime_setup_731 (1).exe", L"731 (1)"},
      {L"C:\\dl\\vantrime.exe", std::nullopt},
      {L"C:\\my_files\\setup.exe", L"files\\setup"},
      {L"C:\\dl\\vantrime_setup_731.EXE", std::nullopt},
      {L"C:\\dl\\vantrime_.exe", L""},
      {L"C:\\a.exe\\b_c", std::nullopt},             // the "_" after the last ".exe"
      {L"C:\\x_1.exe.exe", L"1.exe"},                  // the last ".exe"
      {L"C:\\x_1.exe_2.exe", L"2"},
      {L"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(core::VipNumberFromPath(c.path), c.vip) << testing::PrintToString(std::wstring(c.path));
  }
}

TEST(AsciiCase, FoldsOnlyAToZAndNeedsTheSameLength) {
  EXPECT_EQ(core::LowerAscii(L"AbC-Z@[`\u00C4"), L"abc-z@[`\u00C4");
  EXPECT_TRUE(core::EqualsIgnoringAsciiCase(L"ABC.EXE", L"abc.exe"));
  EXPECT_FALSE(core::EqualsIgnoringAsciiCase(L"abc", L"abc.exe"));
  EXPECT_FALSE(core::EqualsIgnoringAsciiCase(L"\u00C4.exe", L"\u00E4.exe"));
  EXPECT_FALSE(core::EqualsIgnoringAsciiCase(L"[", L"{"));  // not a letter, not folded
  EXPECT_TRUE(core::EqualsIgnoringAsciiCase(L"", L""));
}

}  // namespace
