// Fixtures of the window kit's tests: pictures made in the test, layouts and pictures packed into
// an in-memory package, a manager built from a layout text, and pixel questions on a rendering.
//  - EncodePng: straight-alpha BGRA pixels to PNG bytes through the system's codecs
//  - Solid, Columns: small pictures that show where each part of them lands
//  - Package: a stored ZIP of named members, opened as a skin package
//  - Built: a manager with a package, a layout built into it (at a DPI) and a surface to render
//    into
//  - DrawnBounds, CountWhere: what a rendering put where
#pragma once

#include <objbase.h>
#include <wincodec.h>
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/com_ref.h"
#include "kit/control.h"
#include "kit/dialog_builder.h"
#include "kit/drawing_surface.h"
#include "kit/paint_manager.h"
#include "kit/skin_package.h"
#include "tests/zip_fixture.h"

namespace kitfixture {

struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;  // straight alpha, row by row
};

inline std::string EncodePng(const Pixels& picture) {
  common::ComRef<IWICImagingFactory> factory;
  common::ComRef<IStream> stream;
  common::ComRef<IWICBitmapEncoder> encoder;
  common::ComRef<IWICBitmapFrameEncode> frame;
  if (FAILED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory,
                                reinterpret_cast<void**>(factory.Receive()))) ||
      FAILED(::CreateStreamOnHGlobal(nullptr, TRUE, stream.Receive())) ||
      FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Receive())) ||
      FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) ||
      FAILED(encoder->CreateNewFrame(frame.Receive(), nullptr)) || FAILED(frame->Initialize(nullptr)) ||
      FAILED(frame->SetSize(picture.width, picture.height))) {
    return {};
  }
  WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
  if (FAILED(frame->SetPixelFormat(&format)) || format != GUID_WICPixelFormat32bppBGRA) return {};
  std::vector<std::uint32_t> rows = picture.argb;
  const UINT stride = picture.width * 4;
  if (FAILED(frame->WritePixels(picture.height, stride, stride * picture.height,
                                reinterpret_cast<BYTE*>(rows.data()))) ||
      FAILED(frame->Commit()) || FAILED(encoder->Commit())) {
    return {};
  }
  HGLOBAL memory = nullptr;
  if (FAILED(::GetHGlobalFromStream(stream.Get(), &memory))) return {};
  STATSTG stat{};
  stream->Stat(&stat, STATFLAG_NONAME);
  const void* data = ::GlobalLock(memory);
  std::string bytes(static_cast<const char*>(data), static_cast<std::size_t>(stat.cbSize.QuadPart));
  ::GlobalUnlock(memory);
  return bytes;
}

inline Pixels Solid(int width, int height, std::uint32_t argb) {
  return Pixels{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, argb)};
}

// Every column its own opaque colour (red = column, green = 0x80), so a pixel tells which source
// column it came from.
inline Pixels Columns(int width, int height) {
  Pixels picture{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      picture.argb.push_back(0xFF008000u | (static_cast<std::uint32_t>(x & 0xFF) << 16) |
                             static_cast<std::uint32_t>(x >> 8));
    }
  }
  return picture;
}

inline int ColumnOf(std::uint32_t pixel) {
  return static_cast<int>(((pixel >> 16) & 0xFF) | ((pixel & 0xFF) << 8));
}

struct Member {
  std::string name;
  std::string bytes;
};

inline std::unique_ptr<kit::SkinPackage> Package(const std::vector<Member>& members) {
  std::vector<FixtureMember> zipMembers;
  for (const Member& member : members) zipMembers.push_back(FixtureMember{member.name, member.bytes});
  auto package = std::make_unique<kit::SkinPackage>();
  package->Open(BuildZip(zipMembers).bytes);
  return package;
}

// A layout text wrapped in a Window element of that size, transparent.
inline std::string Window(int width, int height, const std::string& body,
                          const std::string& fonts = "<Font name=\"Tahoma\" size=\"12\" />") {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><Window size=\"" + std::to_string(width) +
         "," + std::to_string(height) + "\" bktrans=\"true\">" + fonts + body + "</Window>";
}

struct Built {
  std::unique_ptr<kit::SkinPackage> package;
  kit::CPaintManagerUI manager;
  kit::DrawingSurface surface;
  bool ok = false;

  // Builds `layout` (member "layout.xml" of a package with `pictures`) for a display of `dpi`
  // and renders it whole.
  Built(const std::string& layout, std::vector<Member> pictures = {}, int dpi = 96) {
    pictures.push_back(Member{"layout.xml", layout});
    package = Package(pictures);
    manager.SetPackage(package.get());
    manager.SetDpi(dpi);
    kit::CDialogBuilder builder;
    std::unique_ptr<kit::CControlUI> root = builder.Create(L"layout.xml", nullptr, &manager);
    ok = root != nullptr;
    manager.AttachDialog(std::move(root));
    ok = ok && manager.CreateSurface(surface);
    Render();
  }
  void Render() {
    const SIZE size = manager.GetClientSize();
    manager.Render(surface, core::PixelRect{0, 0, size.cx, size.cy});
  }
  kit::CControlUI* Find(const wchar_t* name) { return manager.FindControl(name); }
  std::uint32_t At(int x, int y) { return surface.PixelAt(x, y); }
};

// The smallest rectangle holding every pixel in `area` for which `drawn` holds; empty if none.
inline core::PixelRect DrawnBounds(kit::DrawingSurface& surface, const core::PixelRect& area,
                                   const std::function<bool(std::uint32_t)>& drawn) {
  core::PixelRect bounds;
  bool any = false;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (!drawn(surface.PixelAt(x, y))) continue;
      if (!any) {
        bounds = core::PixelRect{x, y, x + 1, y + 1};
        any = true;
      } else {
        bounds = core::Union(bounds, core::PixelRect{x, y, x + 1, y + 1});
      }
    }
  }
  return bounds;
}

inline int CountWhere(kit::DrawingSurface& surface, const core::PixelRect& area,
                      const std::function<bool(std::uint32_t)>& test) {
  int count = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) count += test(surface.PixelAt(x, y)) ? 1 : 0;
  }
  return count;
}

inline bool NotEmpty(std::uint32_t pixel) { return pixel != 0; }

}  // namespace kitfixture
