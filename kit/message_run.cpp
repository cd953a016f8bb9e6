// The kit's message runs and waits:
//  - RunMessages and the message loops built on it
//  - WaitAnsweringSentMessages
#include "kit/message_run.h"

#include "kit/window_wnd.h"

namespace kit {

// ---- running messages -----------------------------------------------------------------------

RunResult RunMessages(HWND watched, IMessageTap* tap) {
  // Looked at before every take: a window gone leaves the queue as it is, a quit message in it
  // included, for the loop around this one.
  const auto windowGone = [watched] { return watched != nullptr && ::IsWindow(watched) == FALSE; };
  MSG message = {};
  for (;;) {
    if (windowGone()) {
      return RunResult{RunEnd::kWindowGone, 0};
    }
    if (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) == FALSE) {
      // The peek answered the messages sent to the thread, and one of them may have destroyed
      // the window: GetMessage would then go on waiting for a posted message that may never
      // come. Looked at again before the wait, which ends for sent messages too.
      if (windowGone()) {
        return RunResult{RunEnd::kWindowGone, 0};
      }
      if (::MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT,
                                        MWMO_INPUTAVAILABLE) == WAIT_FAILED) {
        return RunResult{RunEnd::kFailed, 0};
      }
      continue;
    }
    if (message.message == WM_QUIT) {
      const int quitCode = static_cast<int>(message.wParam);
      // The peek that answered a sent message destroying the window may also have handed out
      // a quit message posted on the way: it belongs to the loop around this one.
      if (windowGone()) {
        ::PostQuitMessage(quitCode);
        return RunResult{RunEnd::kWindowGone, 0};
      }
      return RunResult{RunEnd::kQuit, quitCode};
    }
    if (tap != nullptr) {
      tap->OnMessageTaken(message);
    }
    if (!OfferToPreTranslateFilters(message)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
}

int MessageLoop() { return RunMessages().quitCode; }

int MessageLoop(HWND watched) {
  // A window that was never created is as good as gone: waiting for a quit message that no
  // window of it will post would hang the caller.
  if (watched == nullptr) {
    return 0;
  }
  return RunMessages(watched).quitCode;
}

// ---- waiting --------------------------------------------------------------------------------

namespace {

// Answers every message sent to this thread and takes nothing off the queue.
void AnswerSentMessages() {
  MSG message = {};
  ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
}

}  // namespace

WaitOutcome WaitAnsweringSentMessages(HANDLE handle, DWORD timeoutMilliseconds) {
  if (handle == nullptr) {
    return WaitOutcome::kFailed;
  }
  const ULONGLONG start = ::GetTickCount64();
  for (;;) {
    DWORD left = INFINITE;
    if (timeoutMilliseconds != INFINITE) {
      const ULONGLONG elapsed = ::GetTickCount64() - start;
      left = elapsed >= timeoutMilliseconds ? 0 : static_cast<DWORD>(timeoutMilliseconds - elapsed);
    }
    // MWMO_INPUTAVAILABLE: a message sent before the wait began, not only one sent during it,
    // ends the wait, so none is left unanswered while the thread sleeps.
    const DWORD woken =
        ::MsgWaitForMultipleObjectsEx(1, &handle, left, QS_SENDMESSAGE, MWMO_INPUTAVAILABLE);
    switch (woken) {
      case WAIT_OBJECT_0:
      case WAIT_ABANDONED_0:
        return WaitOutcome::kSignalled;
      case WAIT_OBJECT_0 + 1:
        AnswerSentMessages();
        break;
      case WAIT_TIMEOUT:
        return WaitOutcome::kTimedOut;
      default:
        return WaitOutcome::kFailed;
    }
  }
}

bool WaitAnsweringSentMessages(HANDLE handle) {
  return WaitAnsweringSentMessages(handle, INFINITE) == WaitOutcome::kSignalled;
}

}  // namespace kit
