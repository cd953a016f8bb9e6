// Memory that ends at a guard page, and the watch over it that the export matrix relies on:
//  - GuardedBlock: one zero-filled allocation whose last byte lies just before a PAGE_NOACCESS
//    page, so a read or write one byte past its end faults at once
//  - GuardedNodes: the host's stack nodes and variables block (a HostMemory) and the module's
//    own GlobalAlloc / GlobalFree (its imports pointed here), all guarded and tracked by address:
//    who made each node, which are live, which were freed twice
//  - FaultWatch: access violations in guarded memory named with the call that made them, and
//    a crash named (call, code, address) before the process ends
#pragma once

#include <windows.h>

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/win/debug_capture.h"
#include "tests/win/fake_host.h"

class GuardedBlock {
 public:
  explicit GuardedBlock(std::size_t bytes);
  ~GuardedBlock();
  GuardedBlock(const GuardedBlock&) = delete;
  GuardedBlock& operator=(const GuardedBlock&) = delete;

  void* data() const { return data_; }
  std::size_t size() const { return bytes_; }
  // The whole block becomes PAGE_NOACCESS: what a freed node is, so a use after the free faults.
  void Revoke();
  // True when `address` lies in the block's reservation; `offset` is then its distance from the
  // block's start (size() or more: in the guard; negative: in the slack before the start).
  bool Holds(const void* address, std::ptrdiff_t* offset) const;

 private:
  BYTE* reservation_ = nullptr;
  std::size_t reserved_ = 0;
  BYTE* data_ = nullptr;
  std::size_t bytes_ = 0;
};

class GuardedNodes : public HostMemory {
 public:
  enum class Maker { Host, Module };

  // Serves nodes of NodeBytes(stringSize) and points `module`'s GlobalAlloc and GlobalFree at
  // this object for its life. One object at a time.
  GuardedNodes(HMODULE module, int stringSize);
  ~GuardedNodes() override;

  bool Hooked() const { return allocHook_.Hooked() && freeHook_.Hooked(); }

  stack_t* AllocateNode(std::size_t bytes) override;
  void FreeNode(stack_t* node) override;
  wchar_t* AllocateVariables(std::size_t units) override;
  // A guarded buffer of `units` characters for a native export's argument or result.
  wchar_t* AllocateBuffer(std::size_t units);

  bool IsTracked(const void* node) const;
  bool IsLive(const void* node) const;
  Maker MakerOf(const void* node) const;
  // Live nodes, in no order.
  std::vector<const stack_t*> LiveNodes() const;
  // Times the module freed `node` through its GlobalFree.
  int ModuleFreesOf(const void* node) const;
  // Double frees and frees of tracked nodes by the wrong side since the last call, as text.
  std::vector<std::string> TakeProblems();
  // Gives back the memory of freed nodes; their addresses may then be handed out again.
  void ReleaseFreed();

  // Names `address` when it lies in guarded memory (the guard behind a node, a freed node, the
  // variables block, a buffer) into `out`; false elsewhere. Safe in an exception handler: it
  // takes no lock it cannot get at once and allocates nothing.
  bool Describe(const void* address, char* out, std::size_t capacity) const;

 private:
  struct Node {
    std::unique_ptr<GuardedBlock> block;
    Maker maker;
    bool live;
    int moduleFrees;
  };

  static HGLOBAL WINAPI ModuleGlobalAlloc(UINT flags, SIZE_T bytes);
  static HGLOBAL WINAPI ModuleGlobalFree(HGLOBAL memory);
  stack_t* Track(Maker maker);

  std::size_t nodeBytes_;
  mutable std::mutex mutex_;
  std::map<const void*, Node> nodes_;
  std::vector<std::unique_ptr<GuardedBlock>> buffers_;  // the variables block comes first
  std::vector<std::string> problems_;
  ImportHook allocHook_;
  ImportHook freeHook_;
};

// While it lives: a vectored handler notes every access violation in the nodes' guarded
// memory, and a crash that nobody handles is printed with the current label before the
// process ends with exit code 3.
class FaultWatch {
 public:
  explicit FaultWatch(const GuardedNodes& nodes);
  ~FaultWatch();
  FaultWatch(const FaultWatch&) = delete;
  FaultWatch& operator=(const FaultWatch&) = delete;

  // What runs now, printed with any fault (cut to fit a fixed buffer).
  void Label(const std::string& text);
  // Faults in guarded memory noted since the last call.
  std::vector<std::string> TakeFaults();
};
