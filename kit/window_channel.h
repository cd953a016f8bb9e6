// The one way a worker thread reaches a window's controls.
//  - ChannelHandler: what the window thread carries out for the channel
//  - WindowChannel: open and close on the window thread; post, progress and query from any thread
//
// Only a window's own thread touches its controls, and the kit takes no locks in the control
// tree. A worker therefore never holds a pointer to a window object: it names the window by its
// handle, and every call looks the handle up under the channel's one lock.
//  - Changes are posted and carried out on the window thread, in the order posted.
//  - Progress goes through a coalesced slot: only the newest value waits, so a script that
//    reports 100,000 steps never fills the window's queue and never waits for a repaint.
//  - Queries are answered by the window thread while the asking thread waits.
// All three give the no-window answer at once when the window was never opened, is closing or
// is gone; a query already waiting is released by the close.
//  - A value reported after a change is shown after it; a query does not wait for changes
//    posted before it.
//  - When every place for waiting changes is taken (the window thread stalled), a thread other
//    than the window thread waits, answering sent messages, until the window thread makes room
//    or the channel refuses work; the window thread itself hears false.
//  - A handler that throws is let go: the exception ends there, the next work still comes, and
//    its query gets the no-window answer.
//
// Wake-ups go through a message-only window of the channel rather than to the window itself,
// so any message loop of the window thread serves the channel: the window's own, a message
// box's, the shell's folder browser, a wait that answers sent messages.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace kit {

class ChannelHandler {
 public:
  virtual ~ChannelHandler() = default;
  // A change posted with WindowChannel::Post, on the window thread.
  virtual void OnChannelChange(int change, std::intptr_t value) = 0;
  // The newest progress value reported since the last call, on the window thread.
  virtual void OnChannelProgress(int value) = 0;
  // Writes the answer of `query` into `answer` (`capacity` characters, NUL included; it
  // arrives zero-filled), on the window thread while the asking thread waits.
  virtual void OnChannelQuery(int query, wchar_t* answer, std::size_t capacity) = 0;
};

class WindowChannel {
 public:
  // The most windows that may have an open channel at the same time.
  static constexpr std::size_t kMaxWindows = 8;

  // --- window thread
  // Opens the channel of `window`, whose thread is the calling thread. The handler stays in use
  // until Close. False when the table is full or the window already has a channel.
  static bool Open(HWND window, ChannelHandler* handler);
  // Closes the channel: later calls get the no-window answer, a waiting query is released with
  // it, and nothing already posted is carried out any more. Call before the window and its
  // handler go; safe to call twice.
  static void Close(HWND window);
  // Stops the channel from accepting new work (the window is closing) while it stays open for
  // what the window thread itself still does. Queries get the no-window answer from then on,
  // waiting ones too; changes and progress accepted before are still carried out until Close.
  static void Refuse(HWND window);
  // Tells the channel the value the window now shows by other means, so that a later report
  // of the value it last delivered still counts as a change.
  static void NoteShownProgress(HWND window, int value);

  // --- any thread
  // True while `window` has an open channel that accepts work.
  static bool IsOpen(HWND window);
  // Posts a change; false (nothing done) when the window has no open channel.
  static bool Post(HWND window, int change, std::intptr_t value);
  // Reports progress; only the newest value waits. False when the window has no open channel.
  static bool Progress(HWND window, int value);
  // Asks the window thread. On the window thread itself the handler is called directly.
  // False, with `answer` left empty (zero-filled), when the window has no open channel or
  // closed while the query waited.
  static bool Query(HWND window, int query, wchar_t* answer, std::size_t capacity);
};

}  // namespace kit
