// The install window's layout as a live layered window: from Create to its first layered update,
// then, on its installing page, the cost of a full repaint and of a progress-bar-only repaint,
// each from the invalidation to the update on the screen, against the floor of one bare layered
// update of the ready frame (the whole window) and beside the frame's drawing alone.
//  - the present hook: this program's import of UpdateLayeredWindowIndirect, timed
//  - the window: a window over InputSettingInst.xml from the package this program carries
//  - modes: measure (default), --hold (show until ended, for the launch-to-visible timing),
//    --bare (return at once, for the bare process start)
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "kit/control.h"
#include "kit/progress.h"
#include "tests/layout_window.h"

namespace {

constexpr int kRepaintRounds = 200;
constexpr DWORD kModuleWindowStyle = 0x96C80000;
constexpr wchar_t kTitle[] = L"vovavizo-bench-window";
constexpr int kProgressSteps = 100;

double NowMs() {
  LARGE_INTEGER frequency, counter;
  ::QueryPerformanceFrequency(&frequency);
  ::QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) * 1e3 / static_cast<double>(frequency.QuadPart);
}

// ---- the present hook -----------------------------------------------------------------------

using UpdateIndirect = BOOL(WINAPI*)(HWND, const UPDATELAYEREDWINDOWINFO*);
UpdateIndirect g_realUpdate = nullptr;
double g_lastPresentMs = 0;
int g_presents = 0;

BOOL WINAPI TimedUpdate(HWND window, const UPDATELAYEREDWINDOWINFO* info) {
  const BOOL done = g_realUpdate(window, info);
  g_lastPresentMs = NowMs();
  ++g_presents;
  return done;
}

// Points this program's import of user32!UpdateLayeredWindowIndirect, which the statically
// linked kit calls, at TimedUpdate. False when the import is not there.
bool HookPresent() {
  auto* base = reinterpret_cast<unsigned char*>(::GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (auto* module = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       module->Name != 0; ++module) {
    auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + module->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), "UpdateLayeredWindowIndirect") != 0) continue;
      DWORD old = 0;
      if (!::VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &old)) return false;
      g_realUpdate = reinterpret_cast<UpdateIndirect>(slots->u1.Function);
      slots->u1.Function = reinterpret_cast<ULONG_PTR>(&TimedUpdate);
      ::VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, old, &old);
      return true;
    }
  }
  return false;
}

// Runs the thread's messages until the window has presented `count` frames in all; false when
// no frame came within the wait.
constexpr DWORD kPresentWaitMs = 5000;
bool PumpUntilPresents(int count) {
  const DWORD start = ::GetTickCount();
  MSG message = {};
  while (g_presents < count) {
    if (::GetTickCount() - start > kPresentWaitMs) return false;
    if (!::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      continue;
    }
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return true;
}

// ---- modes ----------------------------------------------------------------------------------

int Hold() {
  testwindows::LayoutWindow window(L"VoVavizoBenchWindow", L"InputSettingInst.xml");
  if (window.Create(nullptr, kTitle, kModuleWindowStyle, 0) == nullptr) return 1;
  window.CenterWindow();
  window.ShowWindow(true, true);
  kit::CPaintManagerUI::MessageLoop();
  return 0;
}

int Measure() {
  if (!HookPresent()) {
    std::printf("the import of UpdateLayeredWindowIndirect was not found\n");
    return 1;
  }
  testwindows::LayoutWindow window(L"VoVavizoBenchWindow", L"InputSettingInst.xml");
  const double start = NowMs();
  if (window.Create(nullptr, kTitle, kModuleWindowStyle, 0) == nullptr) return 1;
  window.CenterWindow();
  window.ShowWindow(true, true);
  if (!PumpUntilPresents(1)) {
    std::printf("no first frame\n");
    return 1;
  }
  const double firstPresent = g_lastPresentMs - start;

  kit::CPaintManagerUI& manager = window.GetPaintManager();
  auto* progress = static_cast<kit::CProgressUI*>(manager.FindControl(L"prgInstall"));
  if (progress == nullptr || progress->GetClass() != std::wstring_view(L"ProgressUI")) {
    std::printf("the layout has no progress bar prgInstall\n");
    return 1;
  }
  // The repaints are measured on the installing page, where the progress bar moves.
  kit::CControlUI* startPage = manager.FindControl(L"pageStart");
  kit::CControlUI* installPage = manager.FindControl(L"pageInstallOn");
  if (startPage == nullptr || installPage == nullptr) {
    std::printf("the layout lacks its pages\n");
    return 1;
  }
  startPage->SetVisible(false);
  installPage->SetVisible(true);
  if (!PumpUntilPresents(g_presents + 1)) {
    std::printf("no frame of the installing page\n");
    return 1;
  }
  const SIZE size = manager.GetClientSize();
  const core::PixelRect whole{0, 0, size.cx, size.cy};
  kit::DrawingSurface* frame = manager.GetFrameSurface();
  kit::DrawingSurface scratch;
  if (frame == nullptr || !scratch.Create(size.cx, size.cy)) {
    std::printf("no frame surface\n");
    return 1;
  }
  // The floor of a repaint: the frame as it stands handed to the layered update, whole.
  RECT placed{};
  ::GetWindowRect(window.GetHWND(), &placed);
  POINT destination{placed.left, placed.top};
  SIZE extent = size;
  POINT origin{0, 0};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  const RECT everything{0, 0, size.cx, size.cy};
  UPDATELAYEREDWINDOWINFO bare{};
  bare.cbSize = sizeof bare;
  bare.pptDst = &destination;
  bare.psize = &extent;
  bare.hdcSrc = frame->Dc();
  bare.pptSrc = &origin;
  bare.pblend = &blend;
  bare.dwFlags = ULW_ALPHA;
  bare.prcDirty = &everything;

  // Round after round, each kind once, so drift on a shared machine hits all alike.
  double full = 0, partial = 0, update = 0, render = 0;
  for (int round = 0; round < kRepaintRounds; ++round) {
    double begin = NowMs();
    manager.Invalidate(whole);
    if (!PumpUntilPresents(g_presents + 1)) {
      std::printf("no frame after a full invalidation\n");
      return 1;
    }
    full += g_lastPresentMs - begin;

    begin = NowMs();
    progress->SetValue(round % kProgressSteps + 1);
    if (!PumpUntilPresents(g_presents + 1)) {
      std::printf("no frame after a progress step\n");
      return 1;
    }
    partial += g_lastPresentMs - begin;

    begin = NowMs();
    if (!g_realUpdate(window.GetHWND(), &bare)) {
      std::printf("the bare layered update failed\n");
      return 1;
    }
    update += NowMs() - begin;

    begin = NowMs();
    manager.Render(scratch, whole);
    render += NowMs() - begin;
  }
  const core::PixelRect& lastArea = manager.GetLastFrameArea();
  std::printf("create_to_first_present_ms %.3f\n", firstPresent);
  std::printf("full_repaint_ms %.4f\n", full / kRepaintRounds);
  std::printf("progress_repaint_ms %.4f\n", partial / kRepaintRounds);
  std::printf("bare_update_ms %.4f\n", update / kRepaintRounds);
  std::printf("render_only_ms %.4f\n", render / kRepaintRounds);
  std::printf("progress_repaint_area_px %d\n", lastArea.Width() * lastArea.Height());
  std::printf("window_area_px %ld\n", size.cx * size.cy);
  std::printf("repaint_rounds %d\n", kRepaintRounds);
  ::DestroyWindow(window.GetHWND());
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc > 1 && std::wcscmp(argv[1], L"--bare") == 0) return 0;
  if (argc > 1 && std::wcscmp(argv[1], L"--hold") == 0) return Hold();
  return Measure();
}
