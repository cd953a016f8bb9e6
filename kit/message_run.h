// Running and waiting on a window thread:
//  - RunMessages: the one routine behind every message run of the kit: MessageLoop of the main
//    windows and the modal run of CWindowWnd::ShowModal
//  - WaitAnsweringSentMessages: a wait that still answers messages sent to the thread
//
// A window thread must answer sent messages whatever it is doing: the host sends progress-bar
// messages to the window while the script runs on a worker, a worker's query waits for the
// window thread, and a thread that waits without answering deadlocks them.
#pragma once

#include <windows.h>

namespace kit {

// ---- running messages

enum class RunEnd {
  kQuit,        // the quit message came out of the queue (and is gone from it)
  kWindowGone,  // the watched window no longer exists; a quit message still waiting stays
  kFailed,      // the thread's queue could not be waited on
};

struct RunResult {
  RunEnd end = RunEnd::kFailed;
  // The quit message's exit code; 0 for the other endings.
  int quitCode = 0;
};

// Sees each message taken from the queue before the pre-translate filters do (the modal run
// takes its result from the WM_CLOSE posted to its window).
class IMessageTap {
 public:
  virtual void OnMessageTaken(const MSG& message) = 0;

 protected:
  ~IMessageTap() = default;
};

// Takes the thread's messages and offers each to the pre-translate filters, translating and
// dispatching it when none uses it up, until the quit message, or, with a `watched` window of
// this thread, until that window is gone (destroyed by a handler, by the system close, or by a
// message another thread sent while the run waited). A window already gone ends the run before
// anything is taken.
RunResult RunMessages(HWND watched = nullptr, IMessageTap* tap = nullptr);

// The run of a main window: until the quit message, whose exit code it answers.
int MessageLoop();
// The same, ending also when `watched` is gone (0 then; a waiting quit message stays for the
// caller's own loop).
int MessageLoop(HWND watched);

// ---- waiting

enum class WaitOutcome {
  kSignalled,  // the handle was signalled (an abandoned mutex counts: it is now owned)
  kTimedOut,
  kFailed,     // not a handle that can be waited on
};

// Waits for `handle` while answering messages sent to this thread. Posted messages, the quit
// message among them, stay in the queue for the thread's message run. True when signalled.
bool WaitAnsweringSentMessages(HANDLE handle);
// The same, giving up after `timeoutMilliseconds` (INFINITE never does).
WaitOutcome WaitAnsweringSentMessages(HANDLE handle, DWORD timeoutMilliseconds);

}  // namespace kit
