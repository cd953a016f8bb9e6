// The ZIP directory reader: a good archive, damaged ones, member names and the member bound.
#include "core/zip_directory.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/zip_fixture.h"

namespace {

// Tests below address these by index, 0 and 1, and patch their records, so order matters. The
// names are plain ASCII, which allows them to be widened character by character for comparison.
const std::vector<FixtureMember> kTwoMembers = {
    {"InputSettingInst.xml", "<Window size=\"522,393\"/>"},
    {"btn_close_norm.png", "\x89PNG picture bytes"},
};

bool ReadFixture(const ZipFixture& zip, core::ZipDirectory* directory) {
  return directory->Read(zip.bytes.data(), zip.bytes.size());
}

TEST(ZipDirectory, ListsAGoodArchiveAndPointsAtEachMembersData) {
  // The comment contains the signature bytes of an end record. A reader searching backwards from
  // the end of the file meets them first and must not take them for the real record.
  const ZipFixture zip = BuildZip(kTwoMembers, "a comment with PK\x05\x06 inside it");
  core::ZipDirectory directory;
  ASSERT_TRUE(ReadFixture(zip, &directory));
  ASSERT_EQ(directory.Members().size(), 2u);
  for (std::size_t i = 0; i < kTwoMembers.size(); ++i) {
    const core::ZipMember& member = directory.Members()[i];
    EXPECT_EQ(member.name, std::wstring(kTwoMembers[i].name.begin(), kTwoMembers[i].name.end()));
    EXPECT_EQ(member.method, 0);
    EXPECT_FALSE(member.IsEncrypted());
    EXPECT_EQ(member.crc32, FixtureCrc32(kTwoMembers[i].data));
    // This must stop the test on a mismatch, because the size is used below to build an iterator
    // range into the archive.
    ASSERT_EQ(member.compressedSize, kTwoMembers[i].data.size());
    EXPECT_EQ(member.uncompressedSize, kTwoMembers[i].data.size());
    // The data offset counts from the start of the archive, past the local header with its name
    // and extra field, so the bytes can be taken directly.
    const std::string data(zip.bytes.begin() + static_cast<std::ptrdiff_t>(member.dataOffset),
                           zip.bytes.begin() + static_cast<std::ptrdiff_t>(member.dataOffset + member.compressedSize));
    EXPECT_EQ(data, kTwoMembers[i].data);
  }
}

// Apart from letter case the whole name must match: a missing last letter, a trailing space or a
// trailing backslash finds nothing. A hit is a pointer to the element in the member list itself,
// not to a copy.
TEST(ZipDirectory, FindsMembersWithoutRegardToLetterCaseAndNothingElse) {
  const ZipFixture zip = BuildZip(kTwoMembers);
  core::ZipDirectory directory;
  ASSERT_TRUE(ReadFixture(zip, &directory));
  struct Case {
    const wchar_t* name;
    int expectedIndex;  // -1: not found
  } const cases[] = {
      {L"InputSettingInst.xml", 0}, {L"inputsettinginst.XML", 0}, {L"BTN_CLOSE_NORM.PNG", 1},
      {L"InputSettingInst.xm", -1}, {L"InputSettingInst.xml ", -1}, {L"", -1},
      {L"btn_close_norm.png\\", -1}, {L"missing.png", -1},
  };
  for (const Case& c : cases) {
    const core::ZipMember* found = directory.Find(c.name);
    if (c.expectedIndex < 0) {
      EXPECT_EQ(found, nullptr) << '"' << std::wstring(c.name).size() << " chars";
    } else {
      EXPECT_EQ(found, &directory.Members()[static_cast<std::size_t>(c.expectedIndex)]);
    }
  }
}

// The member list is empty here as it is after a refusal, so only the return value tells the two
// apart.
TEST(ZipDirectory, ReadsAnArchiveWithoutMembers) {
  const ZipFixture zip = BuildZip({});
  core::ZipDirectory directory;
  EXPECT_TRUE(ReadFixture(zip, &directory));
  EXPECT_TRUE(directory.Members().empty());
  EXPECT_EQ(directory.Find(L"anything"), nullptr);
}

TEST(ZipDirectory, ListsEncryptedMembersAsSuch) {
  ZipFixture zip = BuildZip(kTwoMembers);
  // Offset 8 of a central directory record holds the flags, and bit 0 marks encryption. Such a
  // member is listed and marked, not a reason to refuse the archive.
  Put16(&zip.bytes, zip.centralOffsets[1] + 8, 1);
  core::ZipDirectory directory;
  ASSERT_TRUE(ReadFixture(zip, &directory));
  EXPECT_FALSE(directory.Members()[0].IsEncrypted());
  EXPECT_TRUE(directory.Members()[1].IsEncrypted());
}

// Each row bends one aspect of a good archive. Refusal is all or nothing: one bad record must also
// hide the members that read well.
TEST(ZipDirectory, RefusesTruncatedOrLyingArchivesWhole) {
  struct Damage {
    const char* what;
    std::function<void(ZipFixture*)> bend;
  };
  // Field offsets count from the start of the record. In a central record 20 and 24 are the
  // compressed and uncompressed sizes, 28, 30 and 32 the lengths of name, extra field and comment,
  // 34 the disk and 42 the local header's offset.
  const auto central = [](ZipFixture* zip, std::size_t index, std::size_t field, std::uint32_t value, bool wide) {
    (wide ? Put32 : Put16)(&zip->bytes, zip->centralOffsets[index] + field, value);
  };
  // In a local header 26 is the name length, 28 the extra field length, and the name itself starts
  // at 30.
  const auto local = [](ZipFixture* zip, std::size_t index, std::size_t field, std::uint32_t value, bool wide) {
    (wide ? Put32 : Put16)(&zip->bytes, zip->localOffsets[index] + field, value);
  };
  // In the end record 4 is the disk number, 8 and 10 the member counts for this disk and in total,
  // 12 the directory size, 16 its offset and 20 the comment length.
  const auto end = [](ZipFixture* zip, std::size_t field, std::uint32_t value, bool wide) {
    (wide ? Put32 : Put16)(&zip->bytes, zip->endOffset + field, value);
  };
  const Damage damages[] = {
      {"last byte cut off", [](ZipFixture* z) { z->bytes.pop_back(); }},
      {"cut inside the directory", [](ZipFixture* z) { z->bytes.resize(z->centralOffsets[1] + 10); }},
      {"cut before the directory", [](ZipFixture* z) { z->bytes.resize(z->directoryOffset); }},
      {"second record missing, end record kept",
       [](ZipFixture* z) {
         // Removing the bytes between the second record and the end record leaves the end record
         // claiming the former size and count.
         z->bytes.erase(z->bytes.begin() + static_cast<std::ptrdiff_t>(z->centralOffsets[1]),
                        z->bytes.begin() + static_cast<std::ptrdiff_t>(z->endOffset));
       }},
      {"second record missing, directory size adjusted",
       [end](ZipFixture* z) {
         // The size must be patched before the erase: the stored end offset describes the
         // untouched layout and would point past the moved record afterwards. With the size now
         // right, the count of 2 is what gives the damage away.
         end(z, 12, static_cast<std::uint32_t>(z->centralOffsets[1] - z->directoryOffset), true);
         z->bytes.erase(z->bytes.begin() + static_cast<std::ptrdiff_t>(z->centralOffsets[1]),
                        z->bytes.begin() + static_cast<std::ptrdiff_t>(z->endOffset));
       }},
      {"count one more than the records", [end](ZipFixture* z) { end(z, 8, 3, false), end(z, 10, 3, false); }},
      {"more records than the count", [end](ZipFixture* z) { end(z, 8, 1, false), end(z, 10, 1, false); }},
      {"counts disagree", [end](ZipFixture* z) { end(z, 8, 1, false); }},
      {"ZIP64 count marker", [end](ZipFixture* z) { end(z, 8, 0xFFFF, false), end(z, 10, 0xFFFF, false); }},
      {"split archive", [end](ZipFixture* z) { end(z, 4, 1, false); }},
      {"directory size one too large",
       [end](ZipFixture* z) { end(z, 12, static_cast<std::uint32_t>(z->endOffset - z->directoryOffset + 1), true); }},
      {"directory size one too small",
       [end](ZipFixture* z) { end(z, 12, static_cast<std::uint32_t>(z->endOffset - z->directoryOffset - 1), true); }},
      {"directory offset past the end record",
       [end](ZipFixture* z) { end(z, 16, static_cast<std::uint32_t>(z->endOffset + 1), true); }},
      {"comment length longer than the comment", [end](ZipFixture* z) { end(z, 20, 1, false); }},
      {"a byte after the archive", [](ZipFixture* z) { z->bytes.push_back(0); }},
      {"broken directory signature", [central](ZipFixture* z) { central(z, 1, 0, 0x02014b51, true); }},
      {"compressed size reaching into the directory",
       [central](ZipFixture* z) {
         // Both sizes get the same value, so the rule that a stored member's sizes agree still
         // holds and the refusal has to come from the data range.
         central(z, 1, 20, static_cast<std::uint32_t>(z->directoryOffset), true);
         central(z, 1, 24, static_cast<std::uint32_t>(z->directoryOffset), true);
       }},
      {"compressed size all ones",
       [central](ZipFixture* z) { central(z, 0, 20, 0xFFFFFFFFu, true), central(z, 0, 24, 0xFFFFFFFFu, true); }},
      {"stored member whose sizes disagree", [central](ZipFixture* z) { central(z, 0, 24, 1, true); }},
      {"name length past the end record", [central](ZipFixture* z) { central(z, 1, 28, 0xFFFF, false); }},
      {"extra length past the end record", [central](ZipFixture* z) { central(z, 1, 30, 200, false); }},
      {"comment length past the end record", [central](ZipFixture* z) { central(z, 0, 32, 0xFFFF, false); }},
      {"member on another disk", [central](ZipFixture* z) { central(z, 0, 34, 1, false); }},
      {"local header inside the directory",
       [central](ZipFixture* z) { central(z, 0, 42, static_cast<std::uint32_t>(z->directoryOffset), true); }},
      {"local header offset off by one",
       [central](ZipFixture* z) { central(z, 1, 42, static_cast<std::uint32_t>(z->localOffsets[1] + 1), true); }},
      {"local header of the other member",
       [central](ZipFixture* z) { central(z, 1, 42, static_cast<std::uint32_t>(z->localOffsets[0]), true); }},
      {"local name differs", [](ZipFixture* z) { z->bytes[z->localOffsets[0] + 30] ^= 0x20; }},
      {"local name length differs", [local](ZipFixture* z) { local(z, 0, 26, 3, false); }},
      {"local extra running into the directory", [local](ZipFixture* z) { local(z, 1, 28, 0xFFFF, false); }},
  };
  for (const Damage& damage : damages) {
    // A fresh archive for each row keeps one damage from adding to the next, and its recorded
    // offsets are valid when the row starts.
    ZipFixture zip = BuildZip(kTwoMembers);
    damage.bend(&zip);
    core::ZipDirectory directory;
    EXPECT_FALSE(ReadFixture(zip, &directory)) << damage.what;
    EXPECT_TRUE(directory.Members().empty()) << damage.what;
  }
}

// The same object is read twice. A failed read must clear the earlier list, otherwise Find would
// hand out members whose offsets belong to another archive.
TEST(ZipDirectory, ForgetsAnEarlierArchiveWhenTheNextIsRefused) {
  core::ZipDirectory directory;
  const ZipFixture good = BuildZip(kTwoMembers);
  ASSERT_TRUE(ReadFixture(good, &directory));
  ZipFixture bad = good;
  bad.bytes.pop_back();
  EXPECT_FALSE(ReadFixture(bad, &directory));
  EXPECT_EQ(directory.Find(L"btn_close_norm.png"), nullptr);
  EXPECT_FALSE(directory.Read(nullptr, 0));
}

// A path component that is exactly ".." is refused with either slash, even in "sub/.." which would
// not leave the folder; dots inside a longer name are fine. Leading slashes, drive prefixes, empty
// names and embedded NULs are refused too. Bytes must be strict UTF-8 and decode to UTF-16 units:
// F0 9F 98 80 is U+1F600 and becomes the pair D83D DE00.
TEST(ZipDirectory, RefusesNamesLeadingOutOfTheFolderOrNotCleanlyDecoded) {
  struct NameCase {
    // A std::string with an explicit length can carry the NUL in the "a\0b" case, which a plain C
    // string would cut to "a".
    std::string stored;
    bool accepted;
    std::wstring decoded;
  } const cases[] = {
      {"a..b.png", true, L"a..b.png"},
      {"...png", true, L"...png"},
      {"sub/pic.png", true, L"sub/pic.png"},
      {"\xE4\xB8\xAD.png", true, L"\x4E2D.png"},
      {"\xF0\x9F\x98\x80", true, std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}},
      {"../evil.png", false, L""},
      {"..", false, L""},
      {"skin/../../evil.png", false, L""},
      {"..\\evil.png", false, L""},
      {"sub/..", false, L""},
      {"/etc/passwd", false, L""},
      {"\\evil.png", false, L""},
      {"C:evil.png", false, L""},
      {"", false, L""},
      {std::string("a\0b", 3), false, L""},
      {"\xC3\x28.png", false, L""},      // lead byte without its continuation
      {"\xC0\xAF.png", false, L""},      // over-long '/'
      {"\xED\xA0\x80.png", false, L""},  // a surrogate written as UTF-8
      {"\xF4\x90\x80\x80", false, L""},  // beyond U+10FFFF
      {"pic\xE4\xB8", false, L""},       // cut in the middle of a character
      {"\xFF.png", false, L""},
  };
  for (const NameCase& c : cases) {
    // The first member is good, so a refusal shows that one bad name rejects the entire archive.
    const ZipFixture zip = BuildZip({kTwoMembers[0], {c.stored, "data"}});
    core::ZipDirectory directory;
    // Stops on a mismatch, since the next line indexes the second member, which exists only after
    // a successful read.
    ASSERT_EQ(ReadFixture(zip, &directory), c.accepted) << c.stored;
    if (c.accepted) EXPECT_EQ(directory.Members()[1].name, c.decoded) << c.stored;
  }
}

// The bound is inclusive: exactly kMaxMembers are accepted, and one more refuses the archive
// instead of listing the first ones.
TEST(ZipDirectory, HoldsToItsMemberBound) {
  for (const std::size_t count : {core::ZipDirectory::kMaxMembers, core::ZipDirectory::kMaxMembers + 1}) {
    std::vector<FixtureMember> members;
    // Numbered names keep the members distinct, and empty data keeps the archive small, so the
    // count is what decides the result.
    for (std::size_t i = 0; i < count; ++i) members.push_back({"m" + std::to_string(i), ""});
    const ZipFixture zip = BuildZip(members);
    core::ZipDirectory directory;
    EXPECT_EQ(ReadFixture(zip, &directory), count <= core::ZipDirectory::kMaxMembers) << count;
  }
}

}  // namespace
