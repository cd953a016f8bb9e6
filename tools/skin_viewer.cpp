// The skin viewer: renders one layout into a PNG, the way the windows would show it, optionally
// after setting control states. Runs under Wine; used for the images in docs/ and by hand.
//
//   skin_viewer.exe --layout FILE (--skin FOLDER | --module VoVavizo.dll) --out FILE.png
//                   [--dpi DPI]
//                   [--show NAME] [--hide NAME] [--select NAME] [--unselect NAME]
//                   [--text NAME=TEXT] [--progress NAME=VALUE] [--pos NAME=L,T,R,B]
//                   [--attr NAME:ATTRIBUTE=VALUE] [--hot NAME] [--pushed NAME]
//                   [--raw FILE]
//
// --skin reads the layout file from the folder and its pictures as files there; --module reads
// both from the module's skin package. --dpi renders for a display of that DPI (96 by default;
// 192 is 200 %), as the windows draw themselves there. State options apply in the order given,
// in layout units whatever the DPI. --raw also writes the frame's premultiplied pixels as they
// are (rows top-down, 4 bytes B, G, R, A each): the PNG keeps straight alpha, which can hide a
// change of one in a translucent pixel, so renderings are compared exactly through this file.
//
// Exit codes: 0 written, 1 bad command line, 2 no package or layout, 3 unknown control,
// 4 the PNG could not be written.
#include <objbase.h>
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/com_ref.h"
#include "kit/button.h"
#include "kit/control.h"
#include "kit/dialog_builder.h"
#include "kit/drawing_surface.h"
#include "kit/paint_manager.h"
#include "kit/progress.h"
#include "kit/skin_package.h"

namespace {

constexpr int kBadCommandLine = 1;
constexpr int kNoLayout = 2;
constexpr int kUnknownControl = 3;
constexpr int kNotWritten = 4;

struct StateChange {
  std::wstring option;
  std::wstring argument;
};

// "NAME=VALUE" (or "NAME:ATTRIBUTE=VALUE") split at the first '=' (or ':').
bool SplitAt(const std::wstring& text, wchar_t separator, std::wstring* before, std::wstring* after) {
  const std::size_t at = text.find(separator);
  if (at == std::wstring::npos) return false;
  *before = text.substr(0, at);
  *after = text.substr(at + 1);
  return true;
}

int Apply(kit::CPaintManagerUI& manager, const StateChange& change) {
  std::wstring name = change.argument, value;
  if (change.option == L"--text" || change.option == L"--progress" || change.option == L"--pos") {
    if (!SplitAt(change.argument, L'=', &name, &value)) return kBadCommandLine;
  } else if (change.option == L"--attr") {
    if (!SplitAt(change.argument, L':', &name, &value)) return kBadCommandLine;
  }
  kit::CControlUI* control = manager.FindControl(name);
  if (control == nullptr) {
    std::fwprintf(stderr, L"no control named %ls\n", name.c_str());
    return kUnknownControl;
  }
  auto* option = dynamic_cast<kit::COptionUI*>(control);
  if (change.option == L"--show" || change.option == L"--hide") {
    control->SetVisible(change.option == L"--show");
  } else if (change.option == L"--select" || change.option == L"--unselect") {
    if (option == nullptr) return kUnknownControl;
    option->Selected(change.option == L"--select", false);
  } else if (change.option == L"--text") {
    control->SetText(value);
  } else if (change.option == L"--progress") {
    auto* progress = dynamic_cast<kit::CProgressUI*>(control);
    if (progress == nullptr) return kUnknownControl;
    progress->SetValue(_wtoi(value.c_str()));
  } else if (change.option == L"--pos") {
    manager.DoLayout();
    const core::PixelRect rect = kit::RectFromList(value);
    control->SetPos(RECT{rect.left, rect.top, rect.right, rect.bottom});
  } else if (change.option == L"--attr") {
    std::wstring attribute, attributeValue;
    if (!SplitAt(value, L'=', &attribute, &attributeValue)) return kBadCommandLine;
    control->SetAttribute(attribute, attributeValue);
  } else if (change.option == L"--hot" || change.option == L"--pushed") {
    manager.DoLayout();
    const core::PixelRect& rect = control->Rect();
    const POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    if (change.option == L"--hot") {
      manager.OnPointerMove(centre);
    } else {
      manager.OnPointerDown(centre);
    }
  }
  return 0;
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

bool WriteRawPixels(const core::PixelView& pixels, const std::wstring& path) {
  std::unique_ptr<std::FILE, FileCloser> file(_wfopen(path.c_str(), L"wb"));
  if (!file) return false;
  for (int y = 0; y < pixels.height; ++y) {
    const std::size_t count = static_cast<std::size_t>(pixels.width);
    if (std::fwrite(pixels.Row(y), sizeof(std::uint32_t), count, file.get()) != count) return false;
  }
  return std::fflush(file.get()) == 0;
}

int Usage() {
  std::fwprintf(stderr,
                L"usage: skin_viewer --layout FILE (--skin FOLDER | --module DLL) --out FILE.png\n"
                L"       [--dpi DPI]\n"
                L"       [--show NAME] [--hide NAME] [--select NAME] [--unselect NAME]\n"
                L"       [--text NAME=TEXT] [--progress NAME=VALUE] [--pos NAME=L,T,R,B]\n"
                L"       [--attr NAME:ATTRIBUTE=VALUE] [--hot NAME] [--pushed NAME] [--raw FILE]\n");
  return kBadCommandLine;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  common::ComApartment com;
  std::wstring layoutName, skinFolder, modulePath, outPath, rawPath;
  int dpi = core::kLayoutDpi;
  std::vector<StateChange> changes;
  for (int i = 1; i < argc; ++i) {
    const std::wstring option = argv[i];
    if (i + 1 >= argc) return Usage();
    const std::wstring argument = argv[++i];
    if (option == L"--layout") {
      layoutName = argument;
    } else if (option == L"--skin") {
      skinFolder = argument;
    } else if (option == L"--module") {
      modulePath = argument;
    } else if (option == L"--out") {
      outPath = argument;
    } else if (option == L"--raw") {
      rawPath = argument;
    } else if (option == L"--dpi") {
      dpi = _wtoi(argument.c_str());
      if (dpi != core::ClampDpi(dpi)) return Usage();
    } else if (option == L"--show" || option == L"--hide" || option == L"--select" ||
               option == L"--unselect" || option == L"--text" || option == L"--progress" ||
               option == L"--pos" || option == L"--attr" || option == L"--hot" ||
               option == L"--pushed") {
      changes.push_back(StateChange{option, argument});
    } else {
      return Usage();
    }
  }
  if (layoutName.empty() || outPath.empty() || skinFolder.empty() == modulePath.empty()) return Usage();

  kit::SkinPackage package;
  kit::CPaintManagerUI manager;
  kit::CDialogBuilder builder;
  std::unique_ptr<kit::CControlUI> root;
  // Before the layout is read: its fonts are made at the scaled height.
  manager.SetDpi(dpi);
  if (!modulePath.empty()) {
    kit::ResourceModule module(modulePath.c_str());
    std::vector<unsigned char> archive;
    if (module.Get() == nullptr || !kit::LoadSkinPackageResource(module.Get(), &archive) ||
        !package.Open(std::move(archive))) {
      std::fwprintf(stderr, L"no skin package in %ls\n", modulePath.c_str());
      return kNoLayout;
    }
    manager.SetPackage(&package);
    root = builder.Create(layoutName, nullptr, &manager);
  } else {
    std::vector<unsigned char> layout;
    if (!kit::ReadWholeFile(skinFolder + L"\\" + layoutName, kit::CDialogBuilder::kMaxLayoutBytes, &layout)) {
      std::fwprintf(stderr, L"cannot read %ls\n", layoutName.c_str());
      return kNoLayout;
    }
    // Pictures missing from a package are looked for in the current folder: make it the skin's.
    ::SetCurrentDirectoryW(skinFolder.c_str());
    root = builder.CreateFromBytes(layout.data(), layout.size(), nullptr, &manager);
  }
  if (!root) {
    std::fwprintf(stderr, L"the layout %ls builds no control tree\n", layoutName.c_str());
    return kNoLayout;
  }
  manager.AttachDialog(std::move(root));
  for (const StateChange& change : changes) {
    if (const int failed = Apply(manager, change)) return failed;
  }

  const SIZE size = manager.GetClientSize();
  kit::DrawingSurface surface;
  if (!manager.CreateSurface(surface)) return kNotWritten;
  manager.Render(surface, core::PixelRect{0, 0, size.cx, size.cy});
  const core::PixelView pixels = surface.Pixels();
  if (!kit::SavePng(core::ConstPixelView{pixels.pixels, pixels.width, pixels.height, pixels.stride},
                    outPath)) {
    std::fwprintf(stderr, L"cannot write %ls\n", outPath.c_str());
    return kNotWritten;
  }
  if (!rawPath.empty() && !WriteRawPixels(pixels, rawPath)) {
    std::fwprintf(stderr, L"cannot write %ls\n", rawPath.c_str());
    return kNotWritten;
  }
  return 0;
}
