// The module's icon group read back the way Windows reads it: every size picked from the group,
// made into an icon from its own entry (bitmap or PNG) and drawn, so a broken or mis-ordered
// entry shows as a missing icon or wrong colours.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <memory>
#include <type_traits>

#include "common/handles.h"
#include "tests/win/fake_host.h"

namespace {

constexpr int kIconSizes[] = {16, 20, 24, 32, 40, 48, 64, 96, 128};
// The icon resource's id in the module's resource script.
constexpr WORD kIconGroupId = 1;
constexpr std::uint32_t kBackground = 0x00FF00FFu;  // magenta: shows where the icon left it alone

struct IconDeleter {
  void operator()(HICON icon) const { ::DestroyIcon(icon); }
};
using IconHolder = std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter>;
struct GdiDeleter {
  void operator()(HGDIOBJ object) const { ::DeleteObject(object); }
};
struct DcDeleter {
  void operator()(HDC dc) const { ::DeleteDC(dc); }
};
using DcHolder = std::unique_ptr<std::remove_pointer_t<HDC>, DcDeleter>;

struct Resource {
  const BYTE* bytes = nullptr;
  DWORD size = 0;
};

Resource Find(HMODULE module, LPCWSTR name, LPCWSTR type) {
  HRSRC found = ::FindResourceW(module, name, type);
  if (found == nullptr) return {};
  HGLOBAL loaded = ::LoadResource(module, found);
  if (loaded == nullptr) return {};
  return {static_cast<const BYTE*>(::LockResource(loaded)), ::SizeofResource(module, found)};
}

// What the icon drew at a few places, over a magenta background, as 0xRRGGBB.
struct Drawn {
  int colourWidth = 0;
  int colourHeight = 0;
  std::uint32_t corner = 0;
  std::uint32_t square = 0;  // inside the rounded square, off the mark
  std::uint32_t mark = 0;    // the foot of the "V"
};

Drawn Draw(HICON icon, int size) {
  Drawn drawn;
  ICONINFO info{};
  if (::GetIconInfo(icon, &info)) {
    std::unique_ptr<void, GdiDeleter> colour(info.hbmColor);
    std::unique_ptr<void, GdiDeleter> mask(info.hbmMask);
    BITMAP bitmap{};
    if (info.hbmColor != nullptr && ::GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap) != 0) {
      drawn.colourWidth = bitmap.bmWidth;
      drawn.colourHeight = bitmap.bmHeight;
    }
  }
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof(format.bmiHeader);
  format.bmiHeader.biWidth = size;
  format.bmiHeader.biHeight = -size;  // top-down
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  std::unique_ptr<void, GdiDeleter> target(::CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0));
  DcHolder dc(::CreateCompatibleDC(nullptr));
  if (target == nullptr || dc == nullptr || bits == nullptr) return drawn;
  auto* pixels = static_cast<std::uint32_t*>(bits);
  for (int i = 0; i < size * size; ++i) pixels[i] = kBackground;
  HGDIOBJ previous = ::SelectObject(dc.get(), target.get());
  ::DrawIconEx(dc.get(), 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
  ::GdiFlush();
  ::SelectObject(dc.get(), previous);
  auto at = [&](double x, double y) {
    return pixels[static_cast<int>(y * size) * size + static_cast<int>(x * size)] & 0x00FFFFFFu;
  };
  drawn.corner = at(0, 0);
  drawn.square = at(0.5, 0.12);
  drawn.mark = at(0.5, 0.68);
  return drawn;
}

int Red(std::uint32_t rgb) { return (rgb >> 16) & 0xFF; }
int Green(std::uint32_t rgb) { return (rgb >> 8) & 0xFF; }
int Blue(std::uint32_t rgb) { return rgb & 0xFF; }

class ModuleIcon : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(module_.IsLoaded());
    group_ = Find(module_.Get(), MAKEINTRESOURCEW(kIconGroupId), RT_GROUP_ICON);
    ASSERT_NE(group_.bytes, nullptr);
  }

  const common::LoadedModule module_{::LoadLibraryExW(
      (ProgramFolder() + L"VoVavizo.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)};
  Resource group_;
};

TEST_F(ModuleIcon, TheGroupListsTheNineSizes) {
  // GRPICONDIR: reserved, type, count, then 14-byte entries whose first two bytes are the size.
  constexpr DWORD kHeaderBytes = 6;
  constexpr DWORD kEntryBytes = 14;
  ASSERT_GE(group_.size, kHeaderBytes);
  const WORD count = *reinterpret_cast<const WORD*>(group_.bytes + 4);
  ASSERT_EQ(count, std::size(kIconSizes));
  ASSERT_GE(group_.size, kHeaderBytes + kEntryBytes * count);
  for (WORD i = 0; i < count; ++i) {
    const BYTE* entry = group_.bytes + kHeaderBytes + kEntryBytes * i;
    EXPECT_EQ(entry[0], kIconSizes[i]) << i;
    EXPECT_EQ(entry[1], kIconSizes[i]) << i;
  }
}

TEST_F(ModuleIcon, EverySizeMakesAnIconWithItsPicture) {
  for (int size : kIconSizes) {
    SCOPED_TRACE(size);
    const int id = ::LookupIconIdFromDirectoryEx(const_cast<BYTE*>(group_.bytes), TRUE, size, size,
                                                 LR_DEFAULTCOLOR);
    ASSERT_NE(id, 0);
    const Resource entry = Find(module_.Get(), MAKEINTRESOURCEW(id), RT_ICON);
    ASSERT_NE(entry.bytes, nullptr);
    IconHolder icon(::CreateIconFromResourceEx(const_cast<BYTE*>(entry.bytes), entry.size, TRUE,
                                               0x00030000, size, size, LR_DEFAULTCOLOR));
    ASSERT_NE(icon, nullptr);
    const Drawn drawn = Draw(icon.get(), size);
    EXPECT_EQ(drawn.colourWidth, size);
    EXPECT_EQ(drawn.colourHeight, size);
    EXPECT_EQ(drawn.corner, kBackground) << std::hex << drawn.corner;
    // The brand blue, not its red-blue mirror.
    EXPECT_GT(Blue(drawn.square), 0xF0) << std::hex << drawn.square;
    EXPECT_LT(Red(drawn.square), 0x60) << std::hex << drawn.square;
    EXPECT_GT(Green(drawn.square), 0x70) << std::hex << drawn.square;
    EXPECT_LT(Green(drawn.square), 0xA0) << std::hex << drawn.square;
    EXPECT_EQ(drawn.mark, 0x00FFFFFFu) << std::hex << drawn.mark;
  }
}

// The way a caller that names only a size gets the icon: the system picks and decodes the entry.
TEST_F(ModuleIcon, LoadImageGivesEverySizeAtItsOwnSize) {
  for (int size : kIconSizes) {
    SCOPED_TRACE(size);
    IconHolder icon(static_cast<HICON>(::LoadImageW(module_.Get(), MAKEINTRESOURCEW(kIconGroupId),
                                                    IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
    ASSERT_NE(icon, nullptr);
    const Drawn drawn = Draw(icon.get(), size);
    EXPECT_EQ(drawn.colourWidth, size);
    EXPECT_EQ(drawn.corner, kBackground) << std::hex << drawn.corner;
    EXPECT_GT(Blue(drawn.square), 0xF0) << std::hex << drawn.square;
    EXPECT_EQ(drawn.mark, 0x00FFFFFFu) << std::hex << drawn.mark;
  }
}

}  // namespace
