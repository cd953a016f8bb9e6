// The run of a main window (install or uninstall), shared by ShowInstall and ShowUnInstall:
//  - MainWindowKind, OpenMainWindow: how a worker names the open window of a kind
//  - MainWindowQuery, MainWindowChange: what workers ask and tell a main window through its
//    channel (kit/window_channel.h)
//  - WorkerThread: the owned handle of a window's worker (common::OwnedHandle)
//  - MainWindowRunSlot: one window run of the module at a time
//  - RunMainWindow: create, publish, show, run, close, wait for the worker, unpublish
//  - RunPublishedMainWindow: a window object made, published and released around the run
//
// A show export runs
//
//   ui::RunPublishedMainWindow<CMyWindow>(ui::MainWindowKind::kX, g_myWindow, L"title", ...);
//
// (the window made from `...`, published in g_myWindow for the window thread while it runs)
// and starts its worker from a handler with workerThread.Reset(StartXWorker(GetHWND())).
#pragma once

#include <windows.h>

#include <memory>
#include <utility>

#include "common/handles.h"
#include "kit/window_channel.h"
#include "kit/window_impl_base.h"

namespace ui {

enum class MainWindowKind { kInstall, kUninstall };

// The window of that kind while its channel accepts work; null before it is made, once it
// is closing and after it is gone. Any thread.
HWND OpenMainWindow(MainWindowKind kind);

// Queries a main window answers in OnChannelQuery; the answer is text.
enum MainWindowQuery : int {
  kQueryInstallPath = 1,        // install window: the text of edtSetInstallPath
  kQueryReleaseFolder = 2,      // install window: the release folder name ShowInstall popped
  kQueryDefaultInput = 3,       // install window: "1" when ckSetDefaultInput is selected
  kQueryDeletePersonalConfig = 4,  // uninstall window: "1" when ckDeletePersonalConfig is
                                   // selected (GetCheckValue 3000 asks it)
};

// Changes a main window carries out in OnChannelChange.
enum MainWindowChange : int {
  kChangeInstallFinished = 1,   // install window: the finished state
  kChangeUninstallPage = 2,     // uninstall window: the page numbered by the value
};

// Asks the open window of that kind; with none open, the unattended run of that kind going on
// (ui/unattended_run.h); false, with `answer` empty, when neither answers.
bool AskMainWindow(MainWindowKind kind, int query, wchar_t* answer, std::size_t capacity);
template <std::size_t N>
bool AskMainWindow(MainWindowKind kind, int query, wchar_t (&answer)[N]) {
  return AskMainWindow(kind, query, answer, N);
}
// Whether the open window of that kind answers "1".
bool MainWindowSaysYes(MainWindowKind kind, int query);

// The handle of a window's worker; closed when replaced or released.
using WorkerThread = common::OwnedHandle;

// The module runs one main window at a time: a show export called while either window runs
// (from a worker's script code, say) finds the slot taken and returns at once.
class MainWindowRunSlot {
 public:
  MainWindowRunSlot();
  ~MainWindowRunSlot();
  MainWindowRunSlot(const MainWindowRunSlot&) = delete;
  MainWindowRunSlot& operator=(const MainWindowRunSlot&) = delete;
  bool Taken() const { return taken_; }

 private:
  bool taken_ = false;
};

// The style every main window is created with (WS_POPUP, WS_VISIBLE, WS_CAPTION, WS_SYSMENU,
// WS_CLIPSIBLINGS, WS_CLIPCHILDREN); the frame goes when the window builds itself.
inline constexpr DWORD kMainWindowStyle = 0x96C80000;

// The whole run of a main window on the calling thread, which becomes the window's thread:
//  1. a COM apartment for the run (the picture decoder, the folder browser);
//  2. the window created hidden and centred, so that it first appears where it stays; its
//     channel opened with `handler` and the handle published for workers of `kind`;
//  3. shown with activation; messages run until the quit message or until the window is
//     gone, however it went;
//  4. the channel closed (a worker's calls get the no-window answer at once, a waiting query
//     is released), the handle unpublished, the window destroyed;
//  5. the worker waited for, answering messages sent to the thread meanwhile, then its handle
//     closed: no script code runs on the worker once this returns.
// Returns at once, doing nothing, when the window cannot be created.
void RunMainWindow(MainWindowKind kind, kit::WindowImplBase& window, kit::ChannelHandler& handler,
                   const wchar_t* title, WorkerThread& worker);

// The run of a window object of class Window (with a WorkerThread member `workerThread`) made
// from `arguments`, in the one run slot; `published` points to it for the length of the run,
// for the window thread's code. Nothing runs when the other window is running.
template <class Window, class... Arguments>
void RunPublishedMainWindow(MainWindowKind kind, Window*& published, const wchar_t* title,
                            Arguments&&... arguments) {
  MainWindowRunSlot slot;
  if (!slot.Taken()) return;
  auto window = std::make_unique<Window>(std::forward<Arguments>(arguments)...);
  published = window.get();
  // Cleared before the object goes, on every way out.
  struct Unpublish {
    Window*& published;
    ~Unpublish() { published = nullptr; }
  } unpublish{published};
  RunMainWindow(kind, *window, *window, title, window->workerThread);
}

// Ends the run from a handler of the window: its channel refuses new work from now on, and
// the thread's quit message is posted.
void EndMainWindowRun(HWND window);

}  // namespace ui
