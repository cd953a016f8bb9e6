// Cost of the install window's first frame, in-process: open the module's skin package, build
// InputSettingInst.xml and render the first frame into a bitmap, against the floor of the same
// package's raw inflate of the layout and of the pictures that frame draws plus their PNG decode.
#include <objbase.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kit/dialog_builder.h"
#include "kit/drawing_surface.h"
#include "kit/paint_manager.h"
#include "kit/picture.h"
#include "kit/skin_package.h"

namespace {

constexpr int kRounds = 40;
constexpr wchar_t kLayout[] = L"InputSettingInst.xml";

double Now() {
  LARGE_INTEGER frequency, counter;
  ::QueryPerformanceFrequency(&frequency);
  ::QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) * 1e3 / static_cast<double>(frequency.QuadPart);
}

std::wstring BesideThisProgram(const wchar_t* name) {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L'\\') + 1) + name;
}


// Everything a window does up to its first frame, from a fresh copy of the resource. Returns the
// pictures that frame loaded (empty on failure).
std::vector<std::wstring> FirstFrame(HINSTANCE module) {
  std::vector<unsigned char> archive;
  kit::SkinPackage package;
  if (!kit::LoadSkinPackageResource(module, &archive) || !package.Open(std::move(archive))) return {};
  kit::CPaintManagerUI manager;
  manager.SetPackage(&package);
  kit::CDialogBuilder builder;
  manager.AttachDialog(builder.Create(kLayout, nullptr, &manager));
  if (manager.GetRoot() == nullptr) return {};
  const SIZE size = manager.GetClientSize();
  kit::DrawingSurface surface;
  if (!surface.Create(size.cx, size.cy)) return {};
  manager.Render(surface, core::PixelRect{0, 0, size.cx, size.cy});
  return manager.GetLoadedPictureNames();
}

bool InflateAndDecode(const kit::SkinPackage& package, const std::vector<std::wstring>& pictures) {
  std::vector<unsigned char> bytes;
  if (!package.Read(kLayout, &bytes)) return false;
  kit::PictureDecoder decoder;
  for (const std::wstring& name : pictures) {
    kit::Picture picture;
    if (!package.Read(name, &bytes) || !decoder.Decode(bytes, &picture)) return false;
  }
  return true;
}

}  // namespace

int main() {
  ::CoInitialize(nullptr);
  const std::wstring dllPath = BesideThisProgram(L"VoVavizo.dll");
  kit::ResourceModule module(dllPath.c_str());
  std::vector<unsigned char> archive;
  kit::SkinPackage package;
  if (module.Get() == nullptr || !kit::LoadSkinPackageResource(module.Get(), &archive)) {
    std::fprintf(stderr, "no skin package in VoVavizo.dll\n");
    return 1;
  }
  const std::size_t packageBytes = archive.size();
  package.Open(std::move(archive));
  const std::vector<std::wstring> pictures = FirstFrame(module.Get());
  if (pictures.empty()) {
    std::fprintf(stderr, "the install window's first frame failed\n");
    return 1;
  }

  // Side by side, round after round, so drift on a shared machine hits both alike.
  double full = 0, floor = 0;
  for (int round = 0; round < kRounds; ++round) {
    double start = Now();
    if (FirstFrame(module.Get()).empty()) return 1;
    full += Now() - start;
    start = Now();
    if (!InflateAndDecode(package, pictures)) return 1;
    floor += Now() - start;
  }
  full /= kRounds;
  floor /= kRounds;
  std::printf("install window first frame          %8.2f ms (package opened, layout built, %zu pictures, frame rendered)\n",
              full, pictures.size());
  std::printf("raw inflate + PNG decode alone       %8.2f ms (the same layout and pictures)\n", floor);
  std::printf("ratio first frame / floor            %8.2f x\n", full / floor);
  std::printf("skin package                         %8.1f KiB (%zu members)\n", packageBytes / 1024.0,
              package.Directory().Members().size());
  ::CoUninitialize();
  return 0;
}
