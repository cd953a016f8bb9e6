// The skin package: the module's own packed resource, member extraction and its refusals, the
// module-wide hand-over, and pictures found in the current folder when the package lacks them.
#include "kit/skin_package.h"

#include <windows.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/win/fake_host.h"
#include "tests/win/test_support.h"
#include "tests/zip_fixture.h"

namespace {

using Bytes = std::vector<unsigned char>;
using common::OwnedHandle;

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::string RawDeflate(const std::string& data) {
  z_stream stream{};
  EXPECT_EQ(::deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(::deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(::deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  ::deflateEnd(&stream);
  return out;
}

FixtureMember Deflated(const std::string& name, const std::string& data) {
  return FixtureMember{name, data, 8, RawDeflate(data)};
}

bool ReadWholeFile(const std::wstring& path, Bytes* bytes) {
  OwnedHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file.IsOpen()) return false;
  const DWORD size = ::GetFileSize(file.Get(), nullptr);
  bytes->resize(size);
  DWORD read = 0;
  return ::ReadFile(file.Get(), bytes->data(), size, &read, nullptr) && read == size;
}

bool WriteWholeFile(const std::wstring& path, const std::string& data) {
  OwnedHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  if (!file.IsOpen()) return false;
  DWORD written = 0;
  return ::WriteFile(file.Get(), data.data(), static_cast<DWORD>(data.size()), &written, nullptr) &&
         written == data.size();
}

// The files the package is packed from: the layouts and pictures at the top of skin/.
std::vector<std::wstring> SkinFileNames() {
  std::vector<std::wstring> names;
  for (const wchar_t* pattern : {L"*.xml", L"*.png", L"*.ico"}) {
    WIN32_FIND_DATAW found{};
    common::FindSearch search((std::wstring(VOVAVIZO_SKIN_FOLDER) + pattern).c_str(), &found);
    if (!search.Started()) continue;
    do {
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) names.push_back(found.cFileName);
    } while (search.Next(&found));
  }
  return names;
}

TEST(SkinPackageResource, TheModuleCarriesEveryFileOfTheSkinDeflated) {
  common::LoadedModule module(::LoadLibraryExW((ProgramFolder() + L"VoVavizo.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
  ASSERT_NE(module.Get(), nullptr);
  Bytes archive;
  ASSERT_TRUE(kit::LoadSkinPackageResource(module.Get(), &archive));
  kit::SkinPackage package;
  ASSERT_TRUE(package.Open(std::move(archive)));

  const std::vector<std::wstring> files = SkinFileNames();
  ASSERT_GE(files.size(), 3u);
  EXPECT_EQ(package.Directory().Members().size(), files.size());
  for (const std::wstring& file : files) {
    SCOPED_TRACE(std::string(file.begin(), file.end()));
    const core::ZipMember* member = package.Directory().Find(file);
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->name, file);
    EXPECT_EQ(member->method, 8);
    Bytes expected;
    ASSERT_TRUE(ReadWholeFile(VOVAVIZO_SKIN_FOLDER + file, &expected));
    Bytes got;
    ASSERT_TRUE(package.Read(file, &got));
    EXPECT_EQ(got, expected);
  }
}

std::wstring SwapCase(std::wstring text) {
  for (wchar_t& c : text) {
    if (c >= L'a' && c <= L'z') {
      c = static_cast<wchar_t>(c - L'a' + L'A');
    } else if (c >= L'A' && c <= L'Z') {
      c = static_cast<wchar_t>(c - L'A' + L'a');
    }
  }
  return text;
}

TEST(SkinPackageResource, FindsLayoutsWhateverTheLetterCaseOfTheReference) {
  common::LoadedModule module(::LoadLibraryExW((ProgramFolder() + L"VoVavizo.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
  Bytes archive;
  ASSERT_TRUE(kit::LoadSkinPackageResource(module.Get(), &archive));
  kit::SkinPackage package;
  ASSERT_TRUE(package.Open(std::move(archive)));
  for (const wchar_t* layout : {L"ComboxInputSettingInst.xml", L"InputSettingInst.xml", L"InputSettingUninst.xml"}) {
    const std::wstring folded = SwapCase(layout);
    ASSERT_NE(folded, layout);
    Bytes exact, other;
    ASSERT_TRUE(package.Read(layout, &exact)) << std::wstring(layout).size();
    ASSERT_TRUE(package.Read(folded, &other));
    EXPECT_EQ(other, exact);
  }
  Bytes bytes{1};
  EXPECT_FALSE(package.Read(L"NoSuchLayout.xml", &bytes));
  EXPECT_TRUE(bytes.empty());
}

TEST(SkinPackageResource, AModuleWithoutThePackageGivesNothing) {
  Bytes archive{1, 2, 3};
  EXPECT_FALSE(kit::LoadSkinPackageResource(::GetModuleHandleW(nullptr), &archive));
  EXPECT_TRUE(archive.empty());
}

TEST(SkinPackage, ReadsStoredAndDeflatedMembersUpToTheLayoutBound) {
  const std::string atBound(kit::SkinPackage::kMaxMemberBytes, 'x');
  const std::string overBound(kit::SkinPackage::kMaxMemberBytes + 1, 'x');
  const ZipFixture zip = BuildZip({
      {"Stored.xml", "<Window/>"},
      Deflated("Deflated.xml", "<Window size=\"522,393\"><Label/></Window>"),
      Deflated("AtBound.xml", atBound),
      Deflated("OverBound.xml", overBound),
  });
  kit::SkinPackage package;
  ASSERT_TRUE(package.Open(zip.bytes));
  Bytes bytes;
  EXPECT_TRUE(package.Read(L"stored.XML", &bytes));
  EXPECT_EQ(bytes, ToBytes("<Window/>"));
  EXPECT_TRUE(package.Read(L"Deflated.xml", &bytes));
  EXPECT_EQ(bytes, ToBytes("<Window size=\"522,393\"><Label/></Window>"));
  EXPECT_TRUE(package.Read(L"AtBound.xml", &bytes));
  EXPECT_EQ(bytes.size(), atBound.size());
  EXPECT_FALSE(package.Read(L"OverBound.xml", &bytes));
  EXPECT_TRUE(bytes.empty());
  EXPECT_FALSE(package.Read(L"Deflated.xml", &bytes, 10));  // a caller's own, smaller bound
}

TEST(SkinPackage, RefusesMembersThatAreMissingEmptyOrNotExtractable) {
  const std::string layout = "<?xml version=\"1.0\" encoding=\"utf-8\"?><Window size=\"353,180\"></Window>";
  struct Case {
    const char* what;
    std::function<void(ZipFixture*)> bend;  // applied to an archive whose only member is "L.xml"
    std::uint16_t method;
  } const cases[] = {
      {"wrong CRC", [](ZipFixture* z) { Put32(&z->bytes, z->centralOffsets[0] + 16, 0x12345678); }, 8},
      {"stored with wrong CRC", [](ZipFixture* z) { Put32(&z->bytes, z->centralOffsets[0] + 16, 0x12345678); }, 0},
      {"says one byte more than it inflates to",
       [&layout](ZipFixture* z) { Put32(&z->bytes, z->centralOffsets[0] + 24, static_cast<std::uint32_t>(layout.size() + 1)); }, 8},
      {"says one byte less than it inflates to",
       [&layout](ZipFixture* z) { Put32(&z->bytes, z->centralOffsets[0] + 24, static_cast<std::uint32_t>(layout.size() - 1)); }, 8},
      {"deflate data cut short",
       [](ZipFixture* z) {
         const std::uint32_t size = z->bytes[z->centralOffsets[0] + 20] | (z->bytes[z->centralOffsets[0] + 21] << 8);
         Put32(&z->bytes, z->centralOffsets[0] + 20, size - 4);
       }, 8},
      {"deflate data garbled", [](ZipFixture* z) { z->bytes[z->localOffsets[0] + 30 + 5] = 0xFF; }, 8},
      {"method other than stored or deflate", [](ZipFixture* z) { Put16(&z->bytes, z->centralOffsets[0] + 10, 12); }, 8},
      {"encrypted", [](ZipFixture* z) { Put16(&z->bytes, z->centralOffsets[0] + 8, 1); }, 8},
  };
  for (const Case& c : cases) {
    ZipFixture zip = BuildZip({c.method == 8 ? Deflated("L.xml", layout) : FixtureMember{"L.xml", layout}});
    c.bend(&zip);
    kit::SkinPackage package;
    ASSERT_TRUE(package.Open(zip.bytes)) << c.what;
    Bytes bytes{1};
    EXPECT_FALSE(package.Read(L"L.xml", &bytes)) << c.what;
    EXPECT_TRUE(bytes.empty()) << c.what;
  }

  const ZipFixture withEmpty = BuildZip({{"Empty.xml", ""}, Deflated("L.xml", layout)});
  kit::SkinPackage package;
  ASSERT_TRUE(package.Open(withEmpty.bytes));
  Bytes bytes;
  EXPECT_FALSE(package.Read(L"Empty.xml", &bytes));
  EXPECT_FALSE(package.Read(L"Missing.xml", &bytes));
  EXPECT_FALSE(package.Read(L"", &bytes));
  EXPECT_TRUE(package.Read(L"L.xml", &bytes));
}

TEST(SkinPackage, AnArchiveThatDoesNotOpenLeavesThePackageEmpty) {
  kit::SkinPackage package;
  EXPECT_FALSE(package.Open(ToBytes("not a zip archive at all, not even close")));
  EXPECT_FALSE(package.IsOpen());
  Bytes bytes;
  EXPECT_FALSE(package.Read(L"InputSettingInst.xml", &bytes));
  EXPECT_FALSE(package.Open({}));
}

// The kit's package is module-wide, so this is the one test here that hands one over.
TEST(SharedSkinPackage, TheFirstArchiveThatOpensIsKeptAndLaterOnesAreIgnored) {
  EXPECT_EQ(kit::SharedSkinPackage(), nullptr);
  EXPECT_FALSE(kit::HandOverSkinPackage(ToBytes("garbage")));
  EXPECT_EQ(kit::SharedSkinPackage(), nullptr);

  ZipFixture first = BuildZip({Deflated("Window.xml", "first")});
  EXPECT_TRUE(kit::HandOverSkinPackage(std::move(first.bytes)));
  const kit::SkinPackage* shared = kit::SharedSkinPackage();
  ASSERT_NE(shared, nullptr);
  EXPECT_TRUE(kit::HandOverSkinPackage(BuildZip({Deflated("Window.xml", "second"), Deflated("Other.xml", "x")}).bytes));
  EXPECT_EQ(kit::SharedSkinPackage(), shared);
  Bytes bytes;
  ASSERT_TRUE(kit::SharedSkinPackage()->Read(L"window.xml", &bytes));
  EXPECT_EQ(bytes, ToBytes("first"));
  EXPECT_FALSE(kit::SharedSkinPackage()->Read(L"Other.xml", &bytes));
  EXPECT_EQ(kit::SharedSkinPackage()->Directory().Members().size(), 1u);

  // A window of the module hands over the module's own package, which is then ignored too; a
  // module without one reports it, whatever the kit already holds.
  common::LoadedModule module(::LoadLibraryExW((ProgramFolder() + L"VoVavizo.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
  ASSERT_NE(module.Get(), nullptr);
  EXPECT_TRUE(kit::HandOverModulePackage(module.Get()));
  EXPECT_FALSE(kit::HandOverModulePackage(::GetModuleHandleW(nullptr)));
  EXPECT_EQ(kit::SharedSkinPackage(), shared);
  EXPECT_EQ(kit::SharedSkinPackage()->Directory().Find(L"InputSettingInst.xml"), nullptr);
}

// A folder of its own made current for the test's length, then removed.
class CurrentFolder {
 public:
  explicit CurrentFolder(const std::wstring& folder) : folder_(folder) {
    wchar_t previous[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, previous);
    previous_ = previous;
    ::CreateDirectoryW(folder.c_str(), nullptr);
    changed_ = ::SetCurrentDirectoryW(folder.c_str()) != FALSE;
  }
  ~CurrentFolder() {
    ::SetCurrentDirectoryW(previous_.c_str());
    ::RemoveDirectoryW(folder_.c_str());
  }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;
  bool Changed() const { return changed_; }

 private:
  std::wstring folder_;
  std::wstring previous_;
  bool changed_ = false;
};

TEST(ReadPictureBytes, TakesThePackageFirstThenAFileInTheCurrentFolder) {
  const ZipFixture zip = BuildZip({Deflated("both.png", "from the package"), Deflated("packed.png", "packed")});
  kit::SkinPackage package;
  ASSERT_TRUE(package.Open(zip.bytes));

  wchar_t temp[MAX_PATH] = {};
  ASSERT_GT(::GetTempPathW(MAX_PATH, temp), 0u);
  const std::wstring folder = std::wstring(temp) + L"vovavizo_skin_package_test_" + std::to_wstring(::GetCurrentProcessId());
  CurrentFolder current(folder);
  ASSERT_TRUE(current.Changed());
  ASSERT_TRUE(WriteWholeFile(L"both.png", "from the folder"));
  ASSERT_TRUE(WriteWholeFile(L"loose.png", "loose picture"));
  ASSERT_TRUE(WriteWholeFile(L"empty.png", ""));

  struct Case {
    const wchar_t* name;
    const kit::SkinPackage* package;
    bool found;
    const char* expected;
  } const cases[] = {
      {L"both.png", &package, true, "from the package"},
      {L"packed.png", &package, true, "packed"},
      {L"loose.png", &package, true, "loose picture"},
      {L"LOOSE.PNG", &package, true, "loose picture"},
      {L"both.png", nullptr, true, "from the folder"},
      {L"lb_start_page.png", &package, false, ""},
      {L"empty.png", &package, false, ""},
      {L"", &package, false, ""},
  };
  for (const Case& c : cases) {
    Bytes bytes{1};
    EXPECT_EQ(kit::ReadPictureBytes(c.package, c.name, &bytes), c.found) << std::wstring(c.name).size();
    EXPECT_EQ(bytes, ToBytes(c.expected)) << std::wstring(c.name).size();
  }
  for (const wchar_t* file : {L"both.png", L"loose.png", L"empty.png"}) ::DeleteFileW(file);
}

}  // namespace
