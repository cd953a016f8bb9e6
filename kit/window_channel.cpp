// The window channel:
//  - the table: one place per open channel, found by window handle, all under one lock
//  - wake-ups: the channel's message-only window, posted to, or notified when a post is refused
//  - serving on the window thread: changes and progress in order, then queries
//  - adding work: coalescing, and waiting for room when every place is taken
//  - WindowChannel: open, refuse, close; post, progress, query
//
// Work waits in the channel's own table, not in the thread's queue: the queue carries at most
// one posted wake-up per channel, whatever the worker reports, so a script that also posts
// thousands of messages of its own cannot crowd out a change.
#include "kit/window_channel.h"

#include <array>
#include <cstring>

#include "common/handles.h"
#include "kit/message_run.h"
#include "kit/private_messages.h"
#include "kit/window_channel_testing.h"
#include "kit/window_wnd.h"

namespace kit {

namespace {

// ---- the table ------------------------------------------------------------------------------

// Changes and progress values waiting for one window thread. Scripts post a few changes (the
// finish) and progress coalesces into one place, so a full table means a stalled window thread.
constexpr std::size_t kMaxPendingItems = 512;
// How often a waiting query looks whether its window went without its channel being closed
// (its thread ended): then nobody is left to answer it.
constexpr DWORD kQueryCheckMilliseconds = 250;
constexpr wchar_t kWakeWindowClass[] = L"KitWindowChannel";

class ExclusiveLock {
 public:
  explicit ExclusiveLock(SRWLOCK& lock) : lock_(lock) { ::AcquireSRWLockExclusive(&lock_); }
  ~ExclusiveLock() { ::ReleaseSRWLockExclusive(&lock_); }
  ExclusiveLock(const ExclusiveLock&) = delete;
  ExclusiveLock& operator=(const ExclusiveLock&) = delete;

 private:
  SRWLOCK& lock_;
};

// A query waiting for the window thread. It lives on the asking thread's stack, which leaves
// only once the query is answered or released, always under the lock.
struct PendingQuery {
  enum class State { kWaiting, kAnswering, kAnswered, kReleased };
  int query = 0;
  wchar_t* answer = nullptr;
  std::size_t capacity = 0;
  HANDLE settled = nullptr;
  State state = State::kWaiting;
  PendingQuery* next = nullptr;
};

struct PendingItem {
  bool progress = false;
  int change = 0;
  std::intptr_t value = 0;
};

struct Channel {
  HWND window = nullptr;  // null: a free place
  HWND wake = nullptr;
  DWORD thread = 0;
  ChannelHandler* handler = nullptr;
  bool accepting = false;
  // A wake-up is on its way and no serving has begun since: further work needs none.
  bool wakePending = false;
  // A thread waits for a free place among the items.
  bool roomWanted = false;
  bool delivered = false;
  int lastDelivered = 0;
  std::array<PendingItem, kMaxPendingItems> items{};
  std::size_t first = 0;
  std::size_t count = 0;
  PendingQuery* queries = nullptr;  // oldest first

  PendingItem& Last() { return items[(first + count - 1) % kMaxPendingItems]; }
  bool Push(const PendingItem& item) {
    if (count == kMaxPendingItems) return false;
    items[(first + count) % kMaxPendingItems] = item;
    ++count;
    return true;
  }
  void DropLast() { --count; }
  PendingItem Pop() {
    const PendingItem item = items[first];
    first = (first + 1) % kMaxPendingItems;
    --count;
    return item;
  }
  void Append(PendingQuery* query) {
    PendingQuery** end = &queries;
    while (*end != nullptr) end = &(*end)->next;
    *end = query;
  }
  void Unlink(PendingQuery* query) {
    for (PendingQuery** at = &queries; *at != nullptr; at = &(*at)->next) {
      if (*at == query) {
        *at = query->next;
        query->next = nullptr;
        return;
      }
    }
  }
  // Every waiting query gets the no-window answer.
  void ReleaseQueries() {
    while (queries != nullptr) {
      PendingQuery* query = queries;
      queries = query->next;
      query->next = nullptr;
      query->state = PendingQuery::State::kReleased;
      ::SetEvent(query->settled);
    }
  }
};

SRWLOCK g_lock = SRWLOCK_INIT;
std::array<Channel, WindowChannel::kMaxWindows> g_channels;
// One per place, made when the place is first used and kept: a thread may still be waiting on
// it while the channel closes.
std::array<common::OwnedHandle, WindowChannel::kMaxWindows> g_roomEvents;
channel_testing::PostFunction g_postWake = nullptr;

Channel* FindByWindow(HWND window) {
  if (window == nullptr) return nullptr;
  for (Channel& channel : g_channels) {
    if (channel.window == window) return &channel;
  }
  return nullptr;
}

Channel* FindByWake(HWND wake) {
  for (Channel& channel : g_channels) {
    if (channel.window != nullptr && channel.wake == wake) return &channel;
  }
  return nullptr;
}

Channel* FreePlace() {
  for (Channel& channel : g_channels) {
    if (channel.window == nullptr) return &channel;
  }
  return nullptr;
}

HANDLE RoomEventOf(const Channel& channel) {
  return g_roomEvents[static_cast<std::size_t>(&channel - g_channels.data())].Get();
}

// Under the lock: threads waiting for room look again.
void OfferRoom(Channel& channel) {
  if (!channel.roomWanted) return;
  channel.roomWanted = false;
  ::SetEvent(RoomEventOf(channel));
}

Channel* FindAccepting(HWND window) {
  Channel* channel = FindByWindow(window);
  return channel != nullptr && channel->accepting ? channel : nullptr;
}

void ZeroAnswer(wchar_t* answer, std::size_t capacity) {
  if (answer != nullptr && capacity > 0) std::memset(answer, 0, capacity * sizeof(wchar_t));
}

void TerminateAnswer(wchar_t* answer, std::size_t capacity) {
  if (answer != nullptr && capacity > 0) answer[capacity - 1] = L'\0';
}

// ---- wake-ups -------------------------------------------------------------------------------

// Under the lock. A post is taken from the queue only by a message run, in its turn among the
// window's own messages. The thread's queue holds a limited number of posted messages (about
// 10,000 on Windows); when it refuses the post, a notification, which that limit does not
// count, still reaches the thread: the newest progress value and a finish are never lost.
bool WakeForWork(Channel& channel) {
  if (channel.wakePending) return true;
  const auto post = g_postWake != nullptr ? g_postWake : &::PostMessageW;
  if (post(channel.wake, kChannelWork, 0, 0) == FALSE &&
      ::SendNotifyMessageW(channel.wake, kChannelWork, 0, 0) == FALSE) {
    return false;
  }
  channel.wakePending = true;
  return true;
}

// Under the lock. A query is always notified: a window thread that waits answering sent
// messages (for its worker, say) takes no posted message, and the worker waits for the answer.
bool WakeForQuery(Channel& channel) {
  return ::SendNotifyMessageW(channel.wake, kChannelQuery, 0, 0) != FALSE;
}

// ---- serving on the window thread -----------------------------------------------------------

struct Delivery {
  ChannelHandler* handler = nullptr;
  HWND window = nullptr;
  PendingItem item;
};

// The next item of the channel behind `wake`, or false when there is none (or no channel).
// A progress value equal to the one the window shows is passed over.
bool TakeNextItem(HWND wake, Delivery* delivery) {
  ExclusiveLock lock(g_lock);
  for (;;) {
    Channel* channel = FindByWake(wake);
    if (channel == nullptr || channel->count == 0) return false;
    const PendingItem item = channel->Pop();
    OfferRoom(*channel);
    if (item.progress) {
      const int value = static_cast<int>(item.value);
      if (channel->delivered && channel->lastDelivered == value) continue;
      channel->delivered = true;
      channel->lastDelivered = value;
    }
    *delivery = Delivery{channel->handler, channel->window, item};
    return true;
  }
}

void ServeWork(HWND wake) {
  {
    ExclusiveLock lock(g_lock);
    Channel* channel = FindByWake(wake);
    if (channel == nullptr) return;
    // Cleared before anything is carried out: work arriving while a handler runs a message box
    // wakes that box's loop instead of waiting for the handler to return.
    channel->wakePending = false;
  }
  Delivery delivery;
  // One item at a time, the channel found afresh each time: a handler may close it.
  while (TakeNextItem(wake, &delivery)) {
    // Once the window is gone its changes are dropped; its handler may already be half gone.
    if (::IsWindow(delivery.window) == FALSE) continue;
    // The kit is built without exceptions: a handler that throws ends the process, so nothing
    // can unwind through the window procedure.
    if (delivery.item.progress) {
      delivery.handler->OnChannelProgress(static_cast<int>(delivery.item.value));
    } else {
      delivery.handler->OnChannelChange(delivery.item.change, delivery.item.value);
    }
  }
}

bool AnswerQuery(ChannelHandler* handler, HWND window, int query, wchar_t* answer,
                 std::size_t capacity) {
  if (::IsWindow(window) == FALSE) return false;
  handler->OnChannelQuery(query, answer, capacity);
  TerminateAnswer(answer, capacity);
  return true;
}

void ServeQueries(HWND wake) {
  for (;;) {
    PendingQuery* query = nullptr;
    ChannelHandler* handler = nullptr;
    HWND window = nullptr;
    {
      ExclusiveLock lock(g_lock);
      Channel* channel = FindByWake(wake);
      if (channel == nullptr || channel->queries == nullptr) return;
      query = channel->queries;
      channel->Unlink(query);
      // The asker keeps waiting from now on, whatever happens to the channel.
      query->state = PendingQuery::State::kAnswering;
      handler = channel->handler;
      window = channel->window;
    }
    const bool answered =
        AnswerQuery(handler, window, query->query, query->answer, query->capacity);
    ExclusiveLock lock(g_lock);
    query->state = answered ? PendingQuery::State::kAnswered : PendingQuery::State::kReleased;
    // Under the lock: the asker may leave, and close the event, as soon as it sees the state.
    ::SetEvent(query->settled);
  }
}

LRESULT CALLBACK WakeProcedure(HWND wake, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kChannelWork:
      ServeWork(wake);
      return 0;
    case kChannelQuery:
      ServeQueries(wake);
      return 0;
    default:
      return ::DefWindowProcW(wake, message, wParam, lParam);
  }
}

HWND CreateWakeWindow() {
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = &WakeProcedure;
  windowClass.hInstance = ModuleInstance();
  windowClass.lpszClassName = kWakeWindowClass;
  if (::RegisterClassW(&windowClass) == 0 && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    return nullptr;
  }
  return ::CreateWindowExW(0, kWakeWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           ModuleInstance(), nullptr);
}

void DestroyWakeWindow(HWND wake, DWORD thread) {
  if (wake == nullptr) return;
  if (thread == ::GetCurrentThreadId()) {
    ::DestroyWindow(wake);
  } else {
    // Only its own thread can destroy it; the default handling of WM_CLOSE does.
    ::PostMessageW(wake, WM_CLOSE, 0, 0);
  }
}

// ---- adding work ----------------------------------------------------------------------------

enum class Added { kAdded, kNotNeeded, kFull, kRefused };

// Under the lock.
Added AddTo(Channel& channel, const PendingItem& item) {
  if (item.progress && channel.count > 0 && channel.Last().progress) {
    // Coalesced: only the newest value waits. A value behind a change waits in its own place,
    // so that what was reported before a change is shown before it.
    channel.Last().value = item.value;
    return WakeForWork(channel) ? Added::kAdded : Added::kRefused;
  }
  if (item.progress && channel.count == 0 && channel.delivered &&
      channel.lastDelivered == static_cast<int>(item.value)) {
    return Added::kNotNeeded;
  }
  if (!channel.Push(item)) return Added::kFull;
  if (!WakeForWork(channel)) {
    // Nothing will carry it out: the caller hears so, and a retry is not carried out twice.
    channel.DropLast();
    return Added::kRefused;
  }
  return Added::kAdded;
}

// Adds a change or a progress value. With every place taken, a thread other than the window
// thread waits for the window thread to make room, rather than lose a change; the window
// thread itself cannot, and hears false.
bool AddWork(HWND window, const PendingItem& item) {
  if (window == nullptr || ::IsWindow(window) == FALSE) return false;
  for (;;) {
    HANDLE room = nullptr;
    {
      ExclusiveLock lock(g_lock);
      Channel* channel = FindAccepting(window);
      if (channel == nullptr) return false;
      switch (AddTo(*channel, item)) {
        case Added::kAdded:
        case Added::kNotNeeded:
          return true;
        case Added::kRefused:
          return false;
        case Added::kFull:
          break;
      }
      if (channel->thread == ::GetCurrentThreadId()) return false;
      room = RoomEventOf(*channel);
      ::ResetEvent(room);
      channel->roomWanted = true;
      // Notified, whatever wake-up is already on its way: a window thread that waits answering
      // sent messages (for this very thread, maybe) serves it too.
      ::SendNotifyMessageW(channel->wake, kChannelWork, 0, 0);
    }
    // Looked at again after each slice: a window whose thread ended frees no place.
    WaitAnsweringSentMessages(room, kQueryCheckMilliseconds);
    if (::IsWindow(window) == FALSE) return false;
  }
}

}  // namespace

// ---- WindowChannel --------------------------------------------------------------------------

bool WindowChannel::Open(HWND window, ChannelHandler* handler) {
  if (window == nullptr || handler == nullptr || ::IsWindow(window) == FALSE ||
      ::GetWindowThreadProcessId(window, nullptr) != ::GetCurrentThreadId()) {
    return false;
  }
  {
    ExclusiveLock lock(g_lock);
    if (FindByWindow(window) != nullptr || FreePlace() == nullptr) return false;
  }
  // Made outside the lock: creating a window sends messages to this thread.
  const HWND wake = CreateWakeWindow();
  if (wake == nullptr) return false;
  {
    ExclusiveLock lock(g_lock);
    Channel* place = FindByWindow(window) == nullptr ? FreePlace() : nullptr;
    if (place != nullptr) {
      common::OwnedHandle& room = g_roomEvents[static_cast<std::size_t>(place - g_channels.data())];
      if (!room.IsOpen()) room.Reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
      if (!room.IsOpen()) place = nullptr;
    }
    if (place != nullptr) {
      place->window = window;
      place->wake = wake;
      place->thread = ::GetCurrentThreadId();
      place->handler = handler;
      place->accepting = true;
      return true;
    }
  }
  ::DestroyWindow(wake);
  return false;
}

void WindowChannel::Close(HWND window) {
  HWND wake = nullptr;
  DWORD thread = 0;
  {
    ExclusiveLock lock(g_lock);
    Channel* channel = FindByWindow(window);
    if (channel == nullptr) return;
    channel->ReleaseQueries();
    OfferRoom(*channel);
    wake = channel->wake;
    thread = channel->thread;
    *channel = Channel{};
  }
  // A wake-up still in the queue goes with its window.
  DestroyWakeWindow(wake, thread);
}

void WindowChannel::Refuse(HWND window) {
  ExclusiveLock lock(g_lock);
  Channel* channel = FindByWindow(window);
  if (channel == nullptr) return;
  channel->accepting = false;
  channel->ReleaseQueries();
  OfferRoom(*channel);
}

void WindowChannel::NoteShownProgress(HWND window, int value) {
  ExclusiveLock lock(g_lock);
  Channel* channel = FindByWindow(window);
  if (channel == nullptr) return;
  channel->delivered = true;
  channel->lastDelivered = value;
}

bool WindowChannel::IsOpen(HWND window) {
  if (window == nullptr || ::IsWindow(window) == FALSE) return false;
  ExclusiveLock lock(g_lock);
  return FindAccepting(window) != nullptr;
}

bool WindowChannel::Post(HWND window, int change, std::intptr_t value) {
  return AddWork(window, PendingItem{false, change, value});
}

bool WindowChannel::Progress(HWND window, int value) {
  return AddWork(window, PendingItem{true, 0, value});
}

bool WindowChannel::Query(HWND window, int query, wchar_t* answer, std::size_t capacity) {
  if (answer == nullptr) capacity = 0;
  ZeroAnswer(answer, capacity);
  if (window == nullptr || ::IsWindow(window) == FALSE) return false;
  ChannelHandler* handler = nullptr;
  {
    ExclusiveLock lock(g_lock);
    Channel* channel = FindAccepting(window);
    if (channel == nullptr) return false;
    if (channel->thread == ::GetCurrentThreadId()) handler = channel->handler;
  }
  if (handler != nullptr) {
    return AnswerQuery(handler, window, query, answer, capacity);
  }

  common::OwnedHandle settled(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!settled.IsOpen()) return false;
  PendingQuery pending;
  pending.query = query;
  pending.answer = answer;
  pending.capacity = capacity;
  pending.settled = settled.Get();
  {
    ExclusiveLock lock(g_lock);
    Channel* channel = FindAccepting(window);
    if (channel == nullptr) return false;
    channel->Append(&pending);
    if (!WakeForQuery(*channel)) {
      channel->Unlink(&pending);
      return false;
    }
  }
  for (;;) {
    // Answering sent messages: the asking thread may own windows of its own.
    WaitOutcome waited = WaitAnsweringSentMessages(settled.Get(), kQueryCheckMilliseconds);
    if (waited == WaitOutcome::kFailed) {
      waited = ::WaitForSingleObject(settled.Get(), kQueryCheckMilliseconds) == WAIT_OBJECT_0
                   ? WaitOutcome::kSignalled
                   : WaitOutcome::kTimedOut;
    }
    const bool windowGone = waited != WaitOutcome::kSignalled && ::IsWindow(window) == FALSE;
    ExclusiveLock lock(g_lock);
    switch (pending.state) {
      case PendingQuery::State::kAnswered:
        return true;
      case PendingQuery::State::kReleased:
        ZeroAnswer(answer, capacity);
        return false;
      case PendingQuery::State::kWaiting:
        if (windowGone) {
          if (Channel* channel = FindByWindow(window)) channel->Unlink(&pending);
          return false;
        }
        break;
      case PendingQuery::State::kAnswering:
        // The window thread is at it; it settles the query whatever happens to the channel.
        break;
    }
  }
}

// ---- testing --------------------------------------------------------------------------------

void channel_testing::SetWakePoster(PostFunction post) {
  ExclusiveLock lock(g_lock);
  g_postWake = post;
}

}  // namespace kit
