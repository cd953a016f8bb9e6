#include "tests/win/fake_host.h"

#include <stdexcept>

namespace {
FakeHost* g_current = nullptr;
// How deep the calling thread is in script code: only its first entry and last exit count.
thread_local int t_scriptDepth = 0;

bool IsShowExport(const char* exportName) { return std::string(exportName).rfind("Show", 0) == 0; }
}  // namespace

FakeHost::ScriptScope::ScriptScope(FakeHost& host) : host_(host) {
  if (t_scriptDepth++ == 0 && host_.threadsInScript_.fetch_add(1) > 0) ++host_.scriptOverlaps_;
}

FakeHost::ScriptScope::~ScriptScope() {
  if (--t_scriptDepth == 0) host_.threadsInScript_.fetch_sub(1);
}

FakeHost::FakeHost(int stringSize, const wchar_t* module, HostMemory* memory)
    : stringSize_(stringSize), memory_(memory) {
  module_ = ::LoadLibraryW(module);
  if (module_ == nullptr) throw std::runtime_error("module did not load");
  const std::size_t variableUnits = kVariableCount * static_cast<std::size_t>(stringSize);
  if (memory_ != nullptr) {
    variables_ = memory_->AllocateVariables(variableUnits);
  } else {
    ownVariables_.assign(variableUnits, L'\0');
    variables_ = ownVariables_.data();
  }
  extra_.ExecuteCodeSegment = &FakeHost::ExecuteCodeSegment;
  extra_.RegisterPluginCallback = &FakeHost::RegisterPluginCallback;
  g_current = this;
}

FakeHost::FakeHost(int stringSize, InProgram) : stringSize_(stringSize) {
  module_ = ::GetModuleHandleW(nullptr);
  ownVariables_.assign(kVariableCount * static_cast<std::size_t>(stringSize), L'\0');
  variables_ = ownVariables_.data();
  extra_.ExecuteCodeSegment = &FakeHost::ExecuteCodeSegment;
  extra_.RegisterPluginCallback = &FakeHost::RegisterPluginCallback;
  g_current = this;
}

FakeHost::~FakeHost() {
  Drain();
  if (g_current == this) g_current = nullptr;
  // The module stays loaded, as the engine keeps a plug-in that registered a callback; its
  // frame is replaced by the next host's Init.
}

FARPROC FakeHost::Find(const char* exportName) const { return ::GetProcAddress(module_, exportName); }

void FakeHost::Call(const char* exportName) {
  auto function = reinterpret_cast<ExportFunction>(Find(exportName));
  if (function == nullptr) throw std::runtime_error(std::string("no export ") + exportName);
  if (IsShowExport(exportName)) {
    CallShow(function);
  } else {
    Call(function);
  }
}

void FakeHost::Call(ExportFunction function) {
  const ScriptScope scope(*this);
  function(nullptr, stringSize_, variables_, &top_, &extra_);
}

void FakeHost::CallShow(const char* exportName) {
  auto function = reinterpret_cast<ExportFunction>(Find(exportName));
  if (function == nullptr) throw std::runtime_error(std::string("no export ") + exportName);
  CallShow(function);
}

void FakeHost::CallShow(ExportFunction function) {
  { const ScriptScope entry(*this); }
  function(nullptr, stringSize_, variables_, &top_, &extra_);
  { const ScriptScope back(*this); }
}

stack_t* FakeHost::NewNode() {
  const std::size_t bytes = NodeBytes(stringSize_);
  auto* node = memory_ != nullptr ? memory_->AllocateNode(bytes) : static_cast<stack_t*>(::GlobalAlloc(GPTR, bytes));
  if (node == nullptr) throw std::runtime_error("no memory for a stack node");
  node->next = top_;
  top_ = node;
  return node;
}

void FakeHost::Push(const std::wstring& text) {
  stack_t* node = NewNode();
  const std::size_t length = text.size() < static_cast<std::size_t>(stringSize_ - 1) ? text.size() : stringSize_ - 1;
  text.copy(node->text, length);
}

stack_t* FakeHost::PushFilling(const std::wstring& text) {
  stack_t* node = NewNode();
  const std::size_t room = (NodeBytes(stringSize_) - sizeof(void*)) / sizeof(wchar_t);
  text.copy(node->text, text.size() < room ? text.size() : room);
  return node;
}

void FakeHost::PushMany(std::initializer_list<std::wstring> topFirst) {
  std::vector<std::wstring> items(topFirst);
  // Pushed last to first: {a, b} pushes b, then a, so a pops first.
  for (auto it = items.rbegin(); it != items.rend(); ++it) Push(*it);
}

bool FakeHost::Pop(std::wstring* text) {
  if (top_ == nullptr) return false;
  stack_t* node = top_;
  top_ = node->next;
  // Never read past the node: its text has room for stringSize_ characters.
  std::size_t length = 0;
  while (length < static_cast<std::size_t>(stringSize_) && node->text[length] != 0) ++length;
  if (text) text->assign(node->text, length);
  if (memory_ != nullptr) {
    memory_->FreeNode(node);
  } else {
    ::GlobalFree(node);
  }
  return true;
}

std::wstring FakeHost::PopOr(const std::wstring& fallback) {
  std::wstring text;
  return Pop(&text) ? text : fallback;
}

std::vector<std::wstring> FakeHost::Drain() {
  std::vector<std::wstring> all;
  std::wstring text;
  while (Pop(&text)) all.push_back(text);
  return all;
}

std::size_t FakeHost::Depth() const {
  std::size_t depth = 0;
  for (stack_t* node = top_; node != nullptr; node = node->next) ++depth;
  return depth;
}

void FakeHost::OnExecute(int position, std::function<void(HWND)> body) {
  std::lock_guard<std::mutex> lock(mutex_);
  scripts_[position] = std::move(body);
}

std::vector<FakeHost::ExecuteCall> FakeHost::ExecuteCalls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return executeCalls_;
}

int __stdcall FakeHost::ExecuteCodeSegment(int position, HWND window) {
  FakeHost* host = g_current;
  if (host == nullptr) return 1;
  std::function<void(HWND)> body;
  {
    std::lock_guard<std::mutex> lock(host->mutex_);
    host->executeCalls_.push_back({position, window, ::GetCurrentThreadId()});
    auto it = host->scripts_.find(position);
    if (it != host->scripts_.end()) body = it->second;
  }
  if (position >= 0 && body) {
    const ScriptScope scope(*host);
    body(window);
  }
  return 0;
}

int __stdcall FakeHost::RegisterPluginCallback(HMODULE module, PluginCallback callback) {
  FakeHost* host = g_current;
  if (host == nullptr) return 1;
  ++host->registerCalls_;
  host->callback_ = callback;
  host->registeredModule_ = module;
  // The first registration answers 0 and later ones 1, though each replaces the stored callback
  // and module.
  return host->registerCalls_ > 1 ? 1 : 0;
}

std::wstring ProgramFolder() {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path);
  // Adding 1 keeps the backslash: "C:\t\a.exe" has its last one at index 4, so five characters
  // remain. With no backslash, npos + 1 wraps to 0 and the result is empty.
  return folder.substr(0, folder.find_last_of(L'\\') + 1);
}
