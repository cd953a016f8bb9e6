// Every heap allocation of the test program that includes this header is counted, so that a test
// can tell that a path the window takes at every mouse move or frame allocates nothing. Include
// it from one source file of a program only: it replaces the program's operator new.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace heapcount {
inline std::atomic<long> g_allocations{0};
}  // namespace heapcount

void* operator new(std::size_t size) {
  ++heapcount::g_allocations;
  if (void* block = std::malloc(size != 0 ? size : 1)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
