// The temporary-name rule and the bounded path composition of the file services.
#include "core/path_text.h"
#include "core/temp_name.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

namespace {

// The search does not stop at a backslash, so a dot in a folder name cuts there when the file name
// has none. A missing dot gives no value, which differs from an empty stem.
TEST(TempNameStem, CutsBeforeTheLastDotOfTheWholePath) {
  struct Case {
    const wchar_t* path;
    const wchar_t* stem;  // null: no stem
  };
  const Case cases[] = {
      {L"D:\\IME\\vantrime.ime", L"D:\\IME\\vantrime"},
      {L"D:\\setup.old\\readme", L"D:\\setup"},  // the dot of a folder name
      {L"C:\\x\\a.tar.gz", L"C:\\x\\a.tar"},
      {L"C:\\x\\.hidden", L"C:\\x\\"},
      {L"C:\\x\\name.", L"C:\\x\\name"},
      {L"..", L"."},
      {L"C:\\x\\readme", nullptr},
      {L"", nullptr},
  };
  for (const auto& c : cases) {
    const auto stem = core::TempNameStem(c.path);
    if (c.stem == nullptr) {
      EXPECT_FALSE(stem.has_value()) << c.path;
    } else {
      ASSERT_TRUE(stem.has_value()) << c.path;
      EXPECT_EQ(std::wstring(*stem), c.stem) << c.path;
    }
  }
}

TEST(WriteTempName, WritesStemCounterAndSuffix) {
  struct Case {
    const wchar_t* stem;
    unsigned counter;
    const wchar_t* name;
  };
  const Case cases[] = {
      {L"D:\\IME\\vantrime", 1, L"D:\\IME\\vantrime1.tmp"},
      {L"D:\\IME\\vantrime", 2, L"D:\\IME\\vantrime2.tmp"},
      {L"D:\\setup", 10, L"D:\\setup10.tmp"},
      {L"", 7, L"7.tmp"},
      {L"a", 4294967295u, L"a4294967295.tmp"},
  };
  for (const auto& c : cases) {
    wchar_t out[64];
    // The filler shows that the terminating NUL is written by the call and was not already in the
    // buffer.
    std::wmemset(out, L'#', 64);
    ASSERT_TRUE(core::WriteTempName(c.stem, c.counter, out, 64)) << c.name;
    EXPECT_STREQ(out, c.name);
  }
}

TEST(WriteTempName, RefusesANameThatDoesNotFitAndLeavesTheBufferAlone) {
  // "ab1.tmp" is 7 code units: it needs 8 with its NUL.
  wchar_t out[9];
  std::wmemset(out, L'#', 9);
  // The NUL at index 8 lies past the largest capacity passed below. It lets the string comparison
  // after a refusal see all eight filler characters and stop.
  out[8] = L'\0';
  EXPECT_FALSE(core::WriteTempName(L"ab", 1, out, 7));
  EXPECT_STREQ(out, L"########");
  EXPECT_FALSE(core::WriteTempName(L"ab", 10, out, 8));  // one more digit no longer fits
  EXPECT_STREQ(out, L"########");
  EXPECT_TRUE(core::WriteTempName(L"ab", 1, out, 8));
  EXPECT_STREQ(out, L"ab1.tmp");
  EXPECT_FALSE(core::WriteTempName(L"ab", 1, nullptr, 8));
}

// Twelve code units need a capacity of 13 with the NUL. A refusal must clear the whole capacity
// rather than leave a partial path such as "C:\dir", which would name a different, existing place.
TEST(ComposePath, JoinsAllPartsOrLeavesTheBufferEmpty) {
  struct Case {
    std::size_t capacity;
    const wchar_t* expected;  // null: refused
  };
  // "C:\dir" + "\" + "entry" is 12 code units.
  const Case cases[] = {
      {13, L"C:\\dir\\entry"},
      {12, nullptr},
      {7, nullptr},
      {1, nullptr},
      {0, nullptr},
  };
  for (const auto& c : cases) {
    wchar_t out[16];
    std::wmemset(out, L'#', 16);
    const bool composed = core::ComposePath(out, c.capacity, {L"C:\\dir", L"\\", L"entry"});
    if (c.expected == nullptr) {
      EXPECT_FALSE(composed) << c.capacity;
      for (std::size_t i = 0; i < c.capacity; ++i) EXPECT_EQ(out[i], L'\0') << c.capacity << " at " << i;
    } else {
      EXPECT_TRUE(composed) << c.capacity;
      EXPECT_STREQ(out, c.expected);
    }
    // The largest capacity is 13 and the buffer holds 16, so this index is valid. With capacity 0
    // it checks that nothing at all was written.
    EXPECT_EQ(out[c.capacity], L'#') << "wrote past the capacity " << c.capacity;
  }
}

// Shell file operations take a list of paths that ends with an additional NUL. The unused rest of
// the buffer is zeroed, so a single path is already a complete list if the capacity leaves room
// for a second NUL.
TEST(ComposePath, ZeroFillLeavesTheShellListTerminator) {
  wchar_t out[8];
  std::wmemset(out, L'#', 8);
  ASSERT_TRUE(core::ComposePath(out, 8, {L"ab", L"c"}));
  // The explicit length of 5 makes the comparison include both NULs; without it the text would end
  // at the first one.
  EXPECT_EQ(std::wstring(out, 5), std::wstring(L"abc\0\0", 5));
  EXPECT_EQ(out[7], L'\0');
}

TEST(FolderEntryRules, DotEntriesAndSparedNames) {
  EXPECT_TRUE(core::IsDotEntry(L"."));
  EXPECT_TRUE(core::IsDotEntry(L".."));
  for (const wchar_t* name : {L"...", L".git", L"a.", L""}) EXPECT_FALSE(core::IsDotEntry(name)) << name;

  struct Case {
    const wchar_t* name;
    bool spared;
  };
  const Case cases[] = {
      {L"2.0.0.1", true}, {L"2.0.0.2", true}, {L"user", true},   {L"User", false},
      {L"USER", false},   {L"1.0.0.9", false}, {L"2.0.0.10", false}, {L"2.0.0.1 ", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(core::IsSparedFolder(c.name, L"2.0.0.1", L"2.0.0.2"), c.spared) << c.name;
  }
  // Empty spared names (an empty stack) spare no entry but "user".
  EXPECT_FALSE(core::IsSparedFolder(L"x", L"", L""));
  EXPECT_TRUE(core::IsSparedFolder(L"user", L"", L""));
}

// The source the shell's copy and delete are handed, as the walk before them reads it.
TEST(ReadShellSource, PathLastComponentAndPattern) {
  struct Case {
    const wchar_t* full;
    const wchar_t* path;
    const wchar_t* lastComponent;
    bool pattern;
  };
  const Case cases[] = {
      {L"C:\\a\\src", L"C:\\a\\src", L"src", false},
      {L"C:\\a\\src\\", L"C:\\a\\src", L"src", false},      // "dir\" is the folder itself
      {L"C:\\a\\src\\\\\\", L"C:\\a\\src", L"src", false},
      {L"C:\\a\\src\\*", L"C:\\a\\src\\*", L"*", true},
      {L"C:\\a\\src\\*.dll", L"C:\\a\\src\\*.dll", L"*.dll", true},
      {L"C:\\a\\s?c", L"C:\\a\\s?c", L"s?c", true},
      {L"C:\\a*\\src", L"C:\\a*\\src", L"src", false},        // only the last component counts
      {L"C:\\src", L"C:\\src", L"src", false},
      {L"C:\\", L"C:\\", L"", false},                          // a drive root keeps its backslash
      {L"\\\\server\\share\\", L"\\\\server\\share", L"share", false},
      {L"src", L"src", L"src", false},
      {L"\\", L"\\", L"", false},
      {L"", L"", L"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.full)));
    const core::ShellSource source = core::ReadShellSource(c.full);
    EXPECT_EQ(std::wstring(source.path), c.path);
    ASSERT_LE(source.lastComponent, source.path.size());
    EXPECT_EQ(std::wstring(source.path.substr(source.lastComponent)), c.lastComponent);
    EXPECT_EQ(source.pattern, c.pattern);
  }
}

}  // namespace
