// The engine's switches as the engine reads them: /S whole and in capitals, /D= last and
// taking the rest of the line.
#include "core/engine_switches.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct SwitchCase {
  const wchar_t* line;
  bool silent;
  bool hasFolder;
  const wchar_t* folder;
};

const SwitchCase kSwitchCases[] = {
    {L"\"C:\\dl\\setup.exe\" /S", true, false, L""},
    {L"setup.exe /S", true, false, L""},
    {L"\"C:\\dl\\setup.exe\"/S", true, false, L""},           // the closing quote ends the name
    {L"\"C:\\dl\\setup.exe\"   /S   ", true, false, L""},
    {L"\"C:\\dl\\setup.exe\" /qudao=7 /S sxx1", true, false, L""},
    {L"\"C:\\dl\\setup.exe\"", false, false, L""},
    {L"", false, false, L""},
    {L"setup.exe", false, false, L""},
    {L"\"C:\\dl\\setup.exe\" /s", false, false, L""},         // the channel option, not the switch
    {L"\"C:\\dl\\setup.exe\" /SILENT", false, false, L""},
    {L"\"C:\\dl\\setup.exe\" /S=1", false, false, L""},
    {L"\"C:\\dl\\setup.exe\" \"/S\"", false, false, L""},     // quoted: the quote follows the S
    {L"\"C:\\dl\\setup.exe\" x/S", false, false, L""},
    {L"\"C:\\dir /S\\setup.exe\"", false, false, L""},        // inside the program's own name
    {L"\"C:\\dl\\setup.exe\" \"a /S b\" x", false, false, L""},  // one quoted parameter
    {L"\"C:\\dl\\setup.exe\" /S /D=C:\\Program Files\\my ime", true, true, L"C:\\Program Files\\my ime"},
    {L"\"C:\\dl\\setup.exe\" /D=C:\\x /S", false, true, L"C:\\x /S"},  // /D= takes the rest
    {L"\"C:\\dl\\setup.exe\" /D=", false, true, L""},
    {L"\"C:\\dl\\setup.exe\" /D=\"C:\\x y\"", false, true, L"\"C:\\x y\""},  // quotes stay
    {L"\"C:\\dl\\setup.exe\" /S /D=relative", true, true, L"relative"},
    {L"\"C:\\dl\\setup.exe\" /S /d=C:\\x", true, false, L""},  // capitals only
    {L"\"C:\\dl\\setup.exe\" \"/D=C:\\x\"", false, false, L""},  // a quote before it is no space
    {L"\"C:\\dl\\setup.exe\"/D=C:\\x", false, false, L""},
    {L"setup.exe x/D=C:\\x", false, false, L""},
    {L"\"C:\\dl\\setup.exe\" /S /D=C:\\a /D=C:\\b", true, true, L"C:\\a /D=C:\\b"},
    {L"\"C:\\dl\\setup.exe", false, false, L""},              // an unclosed name is the whole line
    {L"\"C:\\dl\\setup.exe\" \"unclosed /S", false, false, L""},
};

TEST(EngineSwitches, ReadsTheLineAsTheEngineDoes) {
  for (const SwitchCase& c : kSwitchCases) {
    const core::EngineSwitches switches = core::ReadEngineSwitches(c.line);
    EXPECT_EQ(switches.silent, c.silent) << testing::PrintToString(std::wstring(c.line));
    EXPECT_EQ(switches.hasInstallFolder, c.hasFolder) << testing::PrintToString(std::wstring(c.line));
    EXPECT_EQ(std::wstring(switches.installFolder), c.folder) << testing::PrintToString(std::wstring(c.line));
  }
}

}  // namespace
