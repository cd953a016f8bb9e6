// The working-folder rule of shortcuts.
#include "core/link_paths.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct WorkingFolderCase {
  const wchar_t* target;
  const wchar_t* folder;
};

const WorkingFolderCase kWorkingFolderCases[] = {
    {L"C:\\Program Files\\X\\2.0.0.1\\Uninstall.exe", L"C:\\Program Files\\X\\2.0.0.1"},
    {L"C:\\Uninstall.exe", L"C:"},
    {L"\\\\server\\share\\a.exe", L"\\\\server\\share"},
    {L"C:\\a\\", L"C:\\a"},                 // the last backslash counts, even at the end
    {L"C:\\a.b\\c", L"C:\\a.b"},            // a "." is no separator
    {L"C:/a/b.exe", L""},                   // nor is a forward slash
    {L"Uninstall.exe", L""},                // no folder part: no working folder
    {L"", L""},
    {L"\\", L""},
};

TEST(WorkingFolderOf, CutsAtTheLastBackslash) {
  for (const auto& c : kWorkingFolderCases) {
    EXPECT_EQ(std::wstring(core::WorkingFolderOf(c.target)), c.folder)
        << testing::PrintToString(std::wstring(c.target));
  }
}

}  // namespace
