#include "tests/win/guarded_memory.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

std::size_t PageSize() {
  SYSTEM_INFO info = {};
  ::GetSystemInfo(&info);
  return info.dwPageSize;
}

GuardedNodes* g_nodes = nullptr;  // the one whose hooks are in place

}  // namespace

// ---- GuardedBlock ----

GuardedBlock::GuardedBlock(std::size_t bytes) : bytes_(bytes) {
  const std::size_t page = PageSize();
  const std::size_t dataPages = (bytes + page - 1) / page;
  reserved_ = (dataPages + 1) * page;
  reservation_ = static_cast<BYTE*>(::VirtualAlloc(nullptr, reserved_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  if (reservation_ == nullptr) throw std::runtime_error("VirtualAlloc failed");
  BYTE* guard = reservation_ + dataPages * page;
  DWORD old = 0;
  ::VirtualProtect(guard, page, PAGE_NOACCESS, &old);
  // Nodes hold a pointer: keep the start aligned for it, at the cost of up to three bytes of
  // slack before the guard when the size is not a multiple of four.
  const auto start = reinterpret_cast<std::uintptr_t>(guard - bytes) & ~std::uintptr_t{alignof(void*) - 1};
  data_ = reinterpret_cast<BYTE*>(start);
}

GuardedBlock::~GuardedBlock() { ::VirtualFree(reservation_, 0, MEM_RELEASE); }

void GuardedBlock::Revoke() {
  DWORD old = 0;
  ::VirtualProtect(reservation_, reserved_, PAGE_NOACCESS, &old);
}

bool GuardedBlock::Holds(const void* address, std::ptrdiff_t* offset) const {
  const auto* byte = static_cast<const BYTE*>(address);
  if (byte < reservation_ || byte >= reservation_ + reserved_) return false;
  *offset = byte - data_;
  return true;
}

// ---- GuardedNodes ----

GuardedNodes::GuardedNodes(HMODULE module, int stringSize)
    : nodeBytes_(FakeHost::NodeBytes(stringSize)),
      allocHook_(module, "kernel32.dll", "GlobalAlloc", reinterpret_cast<void*>(&ModuleGlobalAlloc)),
      freeHook_(module, "kernel32.dll", "GlobalFree", reinterpret_cast<void*>(&ModuleGlobalFree)) {
  g_nodes = this;
}

GuardedNodes::~GuardedNodes() {
  g_nodes = nullptr;
}

stack_t* GuardedNodes::Track(Maker maker) {
  auto block = std::make_unique<GuardedBlock>(nodeBytes_);
  auto* node = static_cast<stack_t*>(block->data());
  std::lock_guard<std::mutex> lock(mutex_);
  nodes_[node] = Node{std::move(block), maker, true, 0};
  return node;
}

stack_t* GuardedNodes::AllocateNode(std::size_t bytes) {
  if (bytes != nodeBytes_) throw std::logic_error("the host asked for a node of another size");
  return Track(Maker::Host);
}

void GuardedNodes::FreeNode(stack_t* node) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = nodes_.find(node);
  if (it == nodes_.end()) {
    problems_.push_back("the host was handed a node it does not know");
  } else if (!it->second.live) {
    problems_.push_back("the host popped a node the module had already freed");
  } else {
    it->second.live = false;
    it->second.block->Revoke();
  }
}

wchar_t* GuardedNodes::AllocateVariables(std::size_t units) { return AllocateBuffer(units); }

wchar_t* GuardedNodes::AllocateBuffer(std::size_t units) {
  auto block = std::make_unique<GuardedBlock>(units * sizeof(wchar_t));
  auto* data = static_cast<wchar_t*>(block->data());
  std::lock_guard<std::mutex> lock(mutex_);
  buffers_.push_back(std::move(block));
  return data;
}

bool GuardedNodes::IsTracked(const void* node) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return nodes_.count(node) != 0;
}

bool GuardedNodes::IsLive(const void* node) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = nodes_.find(node);
  return it != nodes_.end() && it->second.live;
}

GuardedNodes::Maker GuardedNodes::MakerOf(const void* node) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = nodes_.find(node);
  return it != nodes_.end() ? it->second.maker : Maker::Host;
}

std::vector<const stack_t*> GuardedNodes::LiveNodes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<const stack_t*> live;
  for (const auto& [address, node] : nodes_) {
    if (node.live) live.push_back(static_cast<const stack_t*>(address));
  }
  return live;
}

int GuardedNodes::ModuleFreesOf(const void* node) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = nodes_.find(node);
  return it != nodes_.end() ? it->second.moduleFrees : 0;
}

std::vector<std::string> GuardedNodes::TakeProblems() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> taken;
  taken.swap(problems_);
  return taken;
}

void GuardedNodes::ReleaseFreed() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = nodes_.begin(); it != nodes_.end();) {
    it = it->second.live ? std::next(it) : nodes_.erase(it);
  }
}

bool GuardedNodes::Describe(const void* address, char* out, std::size_t capacity) const {
  std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
  if (!lock.owns_lock()) {
    std::snprintf(out, capacity, "at %p (the node table was busy)", address);
    return true;
  }
  std::ptrdiff_t offset = 0;
  for (const auto& [start, node] : nodes_) {
    if (!node.block->Holds(address, &offset)) continue;
    const char* maker = node.maker == Maker::Host ? "host" : "module";
    if (!node.live) {
      std::snprintf(out, capacity, "at %p, inside a freed node made by the %s", address, maker);
    } else if (offset >= static_cast<std::ptrdiff_t>(node.block->size())) {
      std::snprintf(out, capacity, "at %p, %d bytes past the end of a node made by the %s", address,
                    static_cast<int>(offset - static_cast<std::ptrdiff_t>(node.block->size()) + 1), maker);
    } else {
      std::snprintf(out, capacity, "at %p, before a node made by the %s", address, maker);
    }
    return true;
  }
  for (std::size_t i = 0; i < buffers_.size(); ++i) {
    if (!buffers_[i]->Holds(address, &offset)) continue;
    std::snprintf(out, capacity, "at %p, %d bytes past the end of %s", address,
                  static_cast<int>(offset - static_cast<std::ptrdiff_t>(buffers_[i]->size()) + 1),
                  i == 0 ? "the variables block" : "a host buffer");
    return true;
  }
  return false;
}

HGLOBAL WINAPI GuardedNodes::ModuleGlobalAlloc(UINT flags, SIZE_T bytes) {
  GuardedNodes* self = g_nodes;
  if (self != nullptr && flags == GPTR && bytes == self->nodeBytes_) {
    try {
      return self->Track(Maker::Module);
    } catch (...) {
      return nullptr;
    }
  }
  // Not a node: the system's own allocator, which the test program reaches directly.
  return ::GlobalAlloc(flags, bytes);
}

HGLOBAL WINAPI GuardedNodes::ModuleGlobalFree(HGLOBAL memory) {
  GuardedNodes* self = g_nodes;
  if (self != nullptr) {
    std::lock_guard<std::mutex> lock(self->mutex_);
    auto it = self->nodes_.find(memory);
    if (it != self->nodes_.end()) {
      ++it->second.moduleFrees;
      if (!it->second.live) {
        self->problems_.push_back(std::string("the module freed a node made by the ") +
                                  (it->second.maker == Maker::Host ? "host" : "module") + " a second time");
        return memory;  // GlobalFree's failure answer
      }
      it->second.live = false;
      it->second.block->Revoke();
      return nullptr;
    }
  }
  return ::GlobalFree(memory);
}

// ---- FaultWatch ----

namespace {

constexpr std::size_t kLabelCapacity = 512;
constexpr std::size_t kFaultTextCapacity = 256;
constexpr LONG kFaultSlots = 16;

char g_label[kLabelCapacity] = {};
char g_faults[kFaultSlots][kFaultTextCapacity] = {};
volatile LONG g_faultCount = 0;
const GuardedNodes* g_watched = nullptr;
PVOID g_vectoredHandler = nullptr;
LPTOP_LEVEL_EXCEPTION_FILTER g_previousFilter = nullptr;

void WriteOut(const char* text) {
  DWORD written = 0;
  ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
}

LONG CALLBACK NoteGuardFault(EXCEPTION_POINTERS* pointers) {
  const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
  if (record->ExceptionCode != EXCEPTION_ACCESS_VIOLATION || record->NumberParameters < 2 || g_watched == nullptr) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  char where[kFaultTextCapacity] = {};
  if (!g_watched->Describe(reinterpret_cast<const void*>(record->ExceptionInformation[1]), where, sizeof(where))) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  const LONG slot = ::InterlockedIncrement(&g_faultCount) - 1;
  if (slot < kFaultSlots) {
    const char* kind = record->ExceptionInformation[0] == 1 ? "write" : record->ExceptionInformation[0] == 8 ? "execute" : "read";
    std::snprintf(g_faults[slot], kFaultTextCapacity, "%s %s (instruction at %p)", kind, where,
                  record->ExceptionAddress);
  }
  return EXCEPTION_CONTINUE_SEARCH;
}

LONG WINAPI NameTheCrash(EXCEPTION_POINTERS* pointers) {
  const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
  char text[kLabelCapacity + 2 * kFaultTextCapacity] = {};
  std::snprintf(text, sizeof(text),
                "\n*** CRASH in %s: exception %08lx at %p%s%s\n", g_label,
                static_cast<unsigned long>(record->ExceptionCode), record->ExceptionAddress,
                g_faultCount > 0 ? "; first guard fault: " : "", g_faultCount > 0 ? g_faults[0] : "");
  std::fflush(stdout);
  WriteOut(text);
  ::TerminateProcess(::GetCurrentProcess(), 3);
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

FaultWatch::FaultWatch(const GuardedNodes& nodes) {
  g_watched = &nodes;
  g_faultCount = 0;
  g_vectoredHandler = ::AddVectoredExceptionHandler(1, &NoteGuardFault);
  g_previousFilter = ::SetUnhandledExceptionFilter(&NameTheCrash);
}

FaultWatch::~FaultWatch() {
  ::SetUnhandledExceptionFilter(g_previousFilter);
  if (g_vectoredHandler != nullptr) ::RemoveVectoredExceptionHandler(g_vectoredHandler);
  g_vectoredHandler = nullptr;
  g_watched = nullptr;
}

void FaultWatch::Label(const std::string& text) {
  std::snprintf(g_label, kLabelCapacity, "%s", text.c_str());
}

std::vector<std::string> FaultWatch::TakeFaults() {
  std::vector<std::string> faults;
  const LONG count = g_faultCount;
  for (LONG i = 0; i < count && i < kFaultSlots; ++i) faults.emplace_back(g_faults[i]);
  if (count > kFaultSlots) faults.push_back("and " + std::to_string(count - kFaultSlots) + " more");
  g_faultCount = 0;
  return faults;
}
