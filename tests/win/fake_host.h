// A host of our own for the module's exports, as the engine presents itself to a plug-in:
// stack nodes from GlobalAlloc, a service block whose RegisterPluginCallback and
// ExecuteCodeSegment record their calls, and exports called through GetProcAddress.
//
// ExecuteCodeSegment runs C++ callbacks registered per script position, so a test can play
// the script functions a window's worker runs. A test may bring its own memory for the nodes
// and the variables block (HostMemory), to put guard pages behind them.
//
// A test program that builds the module's sources into itself hosts that copy instead
// (FakeHost(size, kInProgram)) and calls its exports by their symbols.
//
// Script code on two threads at once is what the engine's unlocked stack cannot survive, so
// the host counts the threads that are in script code and records every time a second one
// joins. The rule it holds the module to:
//  - a script function's body (an ExecuteCodeSegment callback) is script code for its whole
//    length, on the worker;
//  - an export the test calls is script code for its whole length, on the calling thread:
//    the script thread is in the engine's interpreter until the export returns;
//  - except a show export (CallShow, or Call by a name beginning "Show"): it takes the thread
//    into its window loop, where it runs no script code, so only its entry and its return
//    count, each as an instant. A worker the window started must have left script code before
//    the export returns, and the export's return must find no other thread in it.
// A thread already in script code (a worker's body calling exports) is counted once.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "plugin/host.h"

// Where the host gets its stack nodes and its variables block, and where it gives its nodes
// back: GlobalAlloc and GlobalFree unless a test brings its own.
class HostMemory {
 public:
  virtual ~HostMemory() = default;
  virtual stack_t* AllocateNode(std::size_t bytes) = 0;  // zero-filled, as GPTR gives it
  virtual void FreeNode(stack_t* node) = 0;
  virtual wchar_t* AllocateVariables(std::size_t units) = 0;  // zero-filled, lives as long as this
};

class FakeHost {
 public:
  struct ExecuteCall {
    int position;
    HWND window;
    DWORD threadId;
  };

  // The engine's variables: 25 strings of the string size each.
  static constexpr std::size_t kVariableCount = 25;
  // A node: the link, the string size in characters, four spare bytes.
  static std::size_t NodeBytes(int stringSize) { return sizeof(void*) + sizeof(wchar_t) * stringSize + 4; }

  using ExportFunction = void(__cdecl*)(HWND, int, wchar_t*, stack_t**, extra_parameters*);
  struct InProgram {};
  static constexpr InProgram kInProgram{};

  explicit FakeHost(int stringSize = 1024, const wchar_t* module = L"VoVavizo.dll", HostMemory* memory = nullptr);
  FakeHost(int stringSize, InProgram);
  ~FakeHost();
  FakeHost(const FakeHost&) = delete;
  FakeHost& operator=(const FakeHost&) = delete;

  HMODULE Module() const { return module_; }
  int StringSize() const { return stringSize_; }

  // Calls an export in the plug-in form with this host's frame.
  void Call(const char* exportName);
  void Call(ExportFunction function);
  // Calls a show export: its window loop is not script code (see the rule above).
  void CallShow(const char* exportName);
  void CallShow(ExportFunction function);
  // Calls Init, as every script does first.
  void Init() { Call("Init"); }
  FARPROC Find(const char* exportName) const;

  void Push(const std::wstring& text);
  // Writes as much of `text` as the node holds, its four spare bytes included, with no NUL of
  // its own: a host that does not cut. A text of the string size or more arrives unterminated.
  stack_t* PushFilling(const std::wstring& text);
  void PushMany(std::initializer_list<std::wstring> topFirst);  // first argument ends on top
  bool Pop(std::wstring* text);
  std::wstring PopOr(const std::wstring& fallback = L"<empty>");
  std::vector<std::wstring> Drain();  // every node, top first
  std::size_t Depth() const;
  // The top node, for tests that look at the nodes themselves.
  stack_t* Top() const { return top_; }
  // Lets go of the nodes without reading or freeing them: for a stack a check found broken,
  // whose nodes the test's own HostMemory takes back.
  void AbandonStack() { top_ = nullptr; }

  // A script function the host runs when ExecuteCodeSegment is asked for `position`.
  void OnExecute(int position, std::function<void(HWND)> body);
  std::vector<ExecuteCall> ExecuteCalls() const;
  int RegisterCalls() const { return registerCalls_; }
  // How often a thread entered script code while another was in it, since the host was made.
  int ScriptOverlaps() const { return scriptOverlaps_.load(); }
  // Threads in script code now.
  int ThreadsInScript() const { return threadsInScript_.load(); }
  PluginCallback RegisteredCallback() const { return callback_; }
  HMODULE RegisteredModule() const { return registeredModule_; }

 private:
  // Script code on the calling thread for the object's life; nested scopes count once.
  class ScriptScope {
   public:
    explicit ScriptScope(FakeHost& host);
    ~ScriptScope();
    ScriptScope(const ScriptScope&) = delete;
    ScriptScope& operator=(const ScriptScope&) = delete;

   private:
    FakeHost& host_;
  };

  static int __stdcall ExecuteCodeSegment(int position, HWND window);
  static int __stdcall RegisterPluginCallback(HMODULE module, PluginCallback callback);

  stack_t* NewNode();

  int stringSize_;
  HMODULE module_ = nullptr;
  HostMemory* memory_ = nullptr;
  stack_t* top_ = nullptr;
  std::vector<wchar_t> ownVariables_;
  wchar_t* variables_ = nullptr;
  extra_parameters extra_ = {};
  mutable std::mutex mutex_;
  std::map<int, std::function<void(HWND)>> scripts_;
  std::vector<ExecuteCall> executeCalls_;
  int registerCalls_ = 0;
  std::atomic<int> threadsInScript_{0};
  std::atomic<int> scriptOverlaps_{0};
  PluginCallback callback_ = nullptr;
  HMODULE registeredModule_ = nullptr;
};

// Folder of the running test program, with a trailing backslash.
std::wstring ProgramFolder();
