// The shared run of the main windows:
//  - the published handles and the questions workers ask through them
//  - the worker's handle and the one run slot
//  - RunMainWindow, EndMainWindowRun
#include "ui/main_window_run.h"

#include <atomic>
#include <cwchar>

#include "common/com_ref.h"
#include "kit/window_wnd.h"
#include "ui/unattended_run.h"

namespace ui {

// ---- published handles ----------------------------------------------------------------------

namespace {

// Written on the window thread at the start and end of a run, read by workers.
std::atomic<HWND> g_openInstallWindow{nullptr};
std::atomic<HWND> g_openUninstallWindow{nullptr};

std::atomic<HWND>& Published(MainWindowKind kind) {
  return kind == MainWindowKind::kInstall ? g_openInstallWindow : g_openUninstallWindow;
}

// Published for the length of a run; cleared on every way out of it.
class Publication {
 public:
  Publication(MainWindowKind kind, HWND window) : slot_(Published(kind)) { slot_.store(window); }
  ~Publication() { Clear(); }
  Publication(const Publication&) = delete;
  Publication& operator=(const Publication&) = delete;
  void Clear() { slot_.store(nullptr); }

 private:
  std::atomic<HWND>& slot_;
};

constexpr wchar_t kYes[] = L"1";
// Room for "1" or "0" and the NUL, with some to spare for a longer answer that means no.
constexpr std::size_t kYesNoCapacity = 8;

}  // namespace

HWND OpenMainWindow(MainWindowKind kind) {
  const HWND window = Published(kind).load();
  return window != nullptr && kit::WindowChannel::IsOpen(window) ? window : nullptr;
}

bool AskMainWindow(MainWindowKind kind, int query, wchar_t* answer, std::size_t capacity) {
  if (answer == nullptr || capacity == 0) return false;
  std::wmemset(answer, 0, capacity);
  const HWND window = Published(kind).load();
  // No window of that kind: an unattended run answers for it, as it would first have answered.
  if (window == nullptr) return AnswerUnattended(kind, query, answer, capacity);
  return kit::WindowChannel::Query(window, query, answer, capacity);
}

bool MainWindowSaysYes(MainWindowKind kind, int query) {
  wchar_t answer[kYesNoCapacity] = {};
  return AskMainWindow(kind, query, answer) && std::wcscmp(answer, kYes) == 0;
}

// ---- run slot -------------------------------------------------------------

namespace {
std::atomic<bool> g_runSlotTaken{false};
}  // namespace

MainWindowRunSlot::MainWindowRunSlot() : taken_(!g_runSlotTaken.exchange(true)) {}

MainWindowRunSlot::~MainWindowRunSlot() {
  if (taken_) g_runSlotTaken.store(false);
}

// ---- the run --------------------------------------------------------------------------------

namespace {

// Opened once the window exists and closed before it goes, on every way out.
class OpenChannel {
 public:
  OpenChannel(HWND window, kit::ChannelHandler& handler) : window_(window) {
    kit::WindowChannel::Open(window, &handler);
  }
  ~OpenChannel() { kit::WindowChannel::Close(window_); }
  OpenChannel(const OpenChannel&) = delete;
  OpenChannel& operator=(const OpenChannel&) = delete;

 private:
  HWND window_;
};

}  // namespace

void RunMainWindow(MainWindowKind kind, kit::WindowImplBase& window, kit::ChannelHandler& handler,
                   const wchar_t* title, WorkerThread& worker) {
  const common::ComApartment apartment;
  // Created without WS_VISIBLE and shown once placed: the layered window would otherwise be
  // mapped first at the default position and then moved.
  const HWND handle = window.Create(nullptr, title, kMainWindowStyle & ~static_cast<DWORD>(WS_VISIBLE), 0);
  if (handle == nullptr) return;
  {
    OpenChannel channel(handle, handler);
    Publication publication(kind, handle);
    window.CenterWindow();
    window.ShowWindow(true, true);
    // Ends on the quit message the window's handlers post, or when the window is gone however
    // it went, so a window destroyed under the run never leaves it waiting.
    // A filter that runs out of memory ends the process, as any of the module's allocations do.
    kit::RunMessages(handle);
    publication.Clear();
  }
  // The channel is closed: nothing a worker still asks reaches the window from here on.
  if (::IsWindow(handle)) ::DestroyWindow(handle);
  if (worker.IsOpen()) {
    // The host may still send messages to this thread (progress-bar messages to the window
    // that is gone fail at once; others wait for an answer), so the wait answers them.
    kit::WaitAnsweringSentMessages(worker.Get());
    worker.Reset();
  }
}

void EndMainWindowRun(HWND window) {
  kit::WindowChannel::Refuse(window);
  ::PostQuitMessage(0);
}

}  // namespace ui
