// The C++ runtime pieces the module links in place of the library's, so that a module built
// without exceptions carries no unwinder, no name demangler and no verbose terminate handler:
//  - endings: the library's last words written as plain text, then abort()
//  - std::terminate
//  - operator new (plain and nothrow, single and array)
//  - the library's throw helpers (std::__throw_*, __cxa_bad_cast and kin), which end the
//    process instead of throwing
//  - guards of function-local statics, on Windows' slim locks
//  - thread_local variables (the compiler's emulated TLS), on Windows' TLS: the library's version
//    alone brought in the posix thread runtime
//  - the one wide-string instantiation the module's code calls into
//
// Every ending prints what the library prints to stderr for the same fault, where nothing
// catches (and nothing in the module does), and ends with abort() as the library's terminate
// handler does: the process ends the same way, only the code that gets it there is smaller.
// win_module_runtime_test holds both to that (tests/win/runtime_probe.cpp, built with each).
//
// A helper of the library that is not replaced here and gets used later pulls in the library's
// member that defines it together with these: the link then fails on a second definition
// instead of quietly bringing the unwinder back.
#include <windows.h>

#include <bits/functexcept.h>  // the helpers' declarations, attributes included

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>

namespace {

// The library's out_of_range formats are under a hundred characters with two numbers; a longer
// text is cut here.
constexpr std::size_t kOutOfRangeTextCapacity = 1024;
constexpr std::size_t kDecimalDigitsCapacity = 24;

[[noreturn]] void EndWith(const char* first, const char* second = nullptr, const char* third = nullptr) {
  for (const char* part : {first, second, third}) {
    if (part != nullptr) std::fputs(part, stderr);
  }
  std::abort();
}

// The text the library's terminate handler prints for an uncaught exception of `type`.
[[noreturn]] void EndAsThrown(const char* type, const char* what) {
  std::fputs("terminate called after throwing an instance of '", stderr);
  std::fputs(type, stderr);
  EndWith("'\n  what():  ", what, "\n");
}

void Append(char* out, std::size_t capacity, std::size_t* length, const char* text, std::size_t count) {
  for (std::size_t i = 0; i < count && *length + 1 < capacity; ++i) out[(*length)++] = text[i];
  out[*length] = '\0';
}

// The directives the library's own out_of_range formats use: %s, %zu and %%.
void FormatOutOfRangeText(char* out, std::size_t capacity, const char* format, va_list arguments) {
  std::size_t length = 0;
  out[0] = '\0';
  for (const char* cursor = format; *cursor != '\0'; ++cursor) {
    if (cursor[0] == '%' && cursor[1] == 's') {
      const char* text = va_arg(arguments, const char*);
      Append(out, capacity, &length, text, std::strlen(text));
      ++cursor;
    } else if (cursor[0] == '%' && cursor[1] == 'z' && cursor[2] == 'u') {
      std::size_t value = va_arg(arguments, std::size_t);
      char digits[kDecimalDigitsCapacity];
      std::size_t start = kDecimalDigitsCapacity;
      do {
        digits[--start] = static_cast<char>('0' + value % 10);
        value /= 10;
      } while (value != 0);
      Append(out, capacity, &length, digits + start, kDecimalDigitsCapacity - start);
      cursor += 2;
    } else if (cursor[0] == '%' && cursor[1] == '%') {
      Append(out, capacity, &length, "%", 1);
      ++cursor;
    } else {
      Append(out, capacity, &length, cursor, 1);
    }
  }
}

void* Allocate(std::size_t size) {
  // malloc(0) may answer null; new must give a distinct block.
  if (size == 0) size = 1;
  for (;;) {
    if (void* block = std::malloc(size)) return block;
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) return nullptr;
    handler();
  }
}

[[noreturn]] void EndOutOfMemory() { EndAsThrown("std::bad_alloc", "std::bad_alloc"); }

}  // namespace

// ---- std::terminate

// The library's handler says this when no exception is in flight, which is always the case in
// a module that throws none.
void std::terminate() noexcept { EndWith("terminate called without an active exception\n"); }

// ---- operator new

void* operator new(std::size_t size) {
  void* block = Allocate(size);
  if (block == nullptr) EndOutOfMemory();
  return block;
}

void* operator new[](std::size_t size) { return ::operator new(size); }

void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }

// ---- throw helpers

namespace std {

void __throw_bad_exception() { EndAsThrown("std::bad_exception", "std::bad_exception"); }
void __throw_bad_alloc() { EndOutOfMemory(); }
void __throw_bad_array_new_length() { EndAsThrown("std::bad_array_new_length", "std::bad_array_new_length"); }
void __throw_bad_cast() { EndAsThrown("std::bad_cast", "std::bad_cast"); }
void __throw_bad_typeid() { EndAsThrown("std::bad_typeid", "std::bad_typeid"); }
void __throw_logic_error(const char* what) { EndAsThrown("std::logic_error", what); }
void __throw_domain_error(const char* what) { EndAsThrown("std::domain_error", what); }
void __throw_invalid_argument(const char* what) { EndAsThrown("std::invalid_argument", what); }
void __throw_length_error(const char* what) { EndAsThrown("std::length_error", what); }
void __throw_out_of_range(const char* what) { EndAsThrown("std::out_of_range", what); }
void __throw_runtime_error(const char* what) { EndAsThrown("std::runtime_error", what); }
void __throw_range_error(const char* what) { EndAsThrown("std::range_error", what); }
void __throw_overflow_error(const char* what) { EndAsThrown("std::overflow_error", what); }
void __throw_underflow_error(const char* what) { EndAsThrown("std::underflow_error", what); }

void __throw_out_of_range_fmt(const char* format, ...) {
  char message[kOutOfRangeTextCapacity];
  va_list arguments;
  va_start(arguments, format);
  FormatOutOfRangeText(message, kOutOfRangeTextCapacity, format, arguments);
  va_end(arguments);
  EndAsThrown("std::out_of_range", message);
}

}  // namespace std

// Called by compiled code: dynamic_cast to a reference, typeid of a null pointer, new[] with a
// length that does not fit.
extern "C" void __cxa_bad_cast() { EndAsThrown("std::bad_cast", "std::bad_cast"); }
extern "C" void __cxa_bad_typeid() { EndAsThrown("std::bad_typeid", "std::bad_typeid"); }
extern "C" void __cxa_throw_bad_array_new_length() {
  EndAsThrown("std::bad_array_new_length", "std::bad_array_new_length");
}

// ---- guards of function-local statics
//
// The compiler tests the guard's first byte itself and calls in only while it is zero. The
// second byte marks an initialisation under way; other threads wait for its end. A thread that
// re-enters its own initialisation waits for ever, as it does with the library's guards.

namespace {
SRWLOCK g_guardLock = SRWLOCK_INIT;
CONDITION_VARIABLE g_guardChanged = CONDITION_VARIABLE_INIT;

unsigned char* GuardBytes(std::uint64_t* guard) { return reinterpret_cast<unsigned char*>(guard); }
}  // namespace

extern "C" int __cxa_guard_acquire(std::uint64_t* guard) {
  unsigned char* bytes = GuardBytes(guard);
  if (__atomic_load_n(&bytes[0], __ATOMIC_ACQUIRE) != 0) return 0;
  ::AcquireSRWLockExclusive(&g_guardLock);
  for (;;) {
    if (__atomic_load_n(&bytes[0], __ATOMIC_ACQUIRE) != 0) {
      ::ReleaseSRWLockExclusive(&g_guardLock);
      return 0;
    }
    if (bytes[1] == 0) {
      bytes[1] = 1;
      ::ReleaseSRWLockExclusive(&g_guardLock);
      return 1;
    }
    ::SleepConditionVariableSRW(&g_guardChanged, &g_guardLock, INFINITE, 0);
  }
}

extern "C" void __cxa_guard_release(std::uint64_t* guard) noexcept {
  unsigned char* bytes = GuardBytes(guard);
  ::AcquireSRWLockExclusive(&g_guardLock);
  bytes[1] = 0;
  __atomic_store_n(&bytes[0], 1, __ATOMIC_RELEASE);
  ::ReleaseSRWLockExclusive(&g_guardLock);
  ::WakeAllConditionVariable(&g_guardChanged);
}

// Only an exception leaving the initialiser calls this; kept for code built with them.
extern "C" void __cxa_guard_abort(std::uint64_t* guard) noexcept {
  unsigned char* bytes = GuardBytes(guard);
  ::AcquireSRWLockExclusive(&g_guardLock);
  bytes[1] = 0;
  ::ReleaseSRWLockExclusive(&g_guardLock);
  ::WakeAllConditionVariable(&g_guardChanged);
}

// ---- thread_local variables
//
// The compiler gives every thread_local variable a control record and asks for the calling
// thread's copy through __emutls_get_address. Each variable gets an index, once, the first
// time any thread asks; each thread keeps a table of its copies, indexed so, in one TLS slot.
// A copy is made on a thread's first use, from the variable's initial bytes or zero-filled,
// and the thread's copies are freed when it ends (the CRT's TLS callback runs the destructor
// registered for the slot, in programs and modules alike).

namespace {

struct EmulatedTlsControl {
  std::size_t size;
  std::size_t align;
  std::uintptr_t index;  // 0 until the variable's first use
  const void* initial;   // null: zero-filled
};

// Slot 0 of a thread's table holds its length; copies start at 1.
using CopyTable = void*;
constexpr std::uintptr_t kTableGrowth = 16;

INIT_ONCE g_tlsSlotOnce = INIT_ONCE_STATIC_INIT;
DWORD g_tlsSlot = TLS_OUT_OF_INDEXES;
SRWLOCK g_tlsIndexLock = SRWLOCK_INIT;
std::uintptr_t g_tlsIndexCount = 0;

// Each copy keeps the block malloc gave just before itself, so that alignment padding can be
// given back.
void FreeCopy(void* copy) { std::free(static_cast<void**>(copy)[-1]); }

void __cdecl FreeThreadCopies(void* value) {
  auto* table = static_cast<CopyTable*>(value);
  if (table == nullptr) return;
  const auto length = reinterpret_cast<std::uintptr_t>(table[0]);
  for (std::uintptr_t i = 1; i <= length; ++i) {
    if (table[i] != nullptr) FreeCopy(table[i]);
  }
  std::free(table);
}

}  // namespace

// The CRT's own registration of a destructor for a TLS slot, run as each thread ends.
extern "C" int __mingwthr_key_dtor(DWORD slot, void(__cdecl* destructor)(void*));

namespace {

BOOL CALLBACK AllocateTlsSlot(INIT_ONCE*, void*, void**) {
  g_tlsSlot = ::TlsAlloc();
  if (g_tlsSlot == TLS_OUT_OF_INDEXES) return FALSE;
  __mingwthr_key_dtor(g_tlsSlot, FreeThreadCopies);
  return TRUE;
}

// Thread-local storage that cannot be had ends the program, as it does with the library.
[[noreturn]] void EndWithoutTls() { std::abort(); }

std::uintptr_t IndexOf(EmulatedTlsControl* control) {
  std::uintptr_t index = __atomic_load_n(&control->index, __ATOMIC_ACQUIRE);
  if (index != 0) return index;
  if (!::InitOnceExecuteOnce(&g_tlsSlotOnce, AllocateTlsSlot, nullptr, nullptr)) EndWithoutTls();
  ::AcquireSRWLockExclusive(&g_tlsIndexLock);
  index = control->index;
  if (index == 0) {
    index = ++g_tlsIndexCount;
    __atomic_store_n(&control->index, index, __ATOMIC_RELEASE);
  }
  ::ReleaseSRWLockExclusive(&g_tlsIndexLock);
  return index;
}

void* MakeCopy(const EmulatedTlsControl& control) {
  const std::size_t align = control.align > sizeof(void*) ? control.align : sizeof(void*);
  void* block = std::malloc(control.size + sizeof(void*) + align - 1);
  if (block == nullptr) EndWithoutTls();
  const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(block) + sizeof(void*);
  void* copy = reinterpret_cast<void*>((first + align - 1) & ~static_cast<std::uintptr_t>(align - 1));
  static_cast<void**>(copy)[-1] = block;
  if (control.initial != nullptr) {
    std::memcpy(copy, control.initial, control.size);
  } else {
    std::memset(copy, 0, control.size);
  }
  return copy;
}

}  // namespace

extern "C" void* __emutls_get_address(EmulatedTlsControl* control) {
  const std::uintptr_t index = IndexOf(control);
  auto* table = static_cast<CopyTable*>(::TlsGetValue(g_tlsSlot));
  const std::uintptr_t length = table == nullptr ? 0 : reinterpret_cast<std::uintptr_t>(table[0]);
  if (index > length) {
    const std::uintptr_t grown = index + kTableGrowth;
    auto* larger = static_cast<CopyTable*>(std::realloc(table, (grown + 1) * sizeof(CopyTable)));
    if (larger == nullptr) EndWithoutTls();
    std::memset(larger + length + 1, 0, (grown - length) * sizeof(CopyTable));
    larger[0] = reinterpret_cast<void*>(grown);
    table = larger;
    ::TlsSetValue(g_tlsSlot, table);
  }
  if (table[index] == nullptr) table[index] = MakeCopy(*control);
  return table[index];
}

// Emitted for variables whose control record is shared across objects ("common"): the record
// takes the largest size and alignment asked for, with the initial bytes of that size.
extern "C" void __emutls_register_common(EmulatedTlsControl* control, std::size_t size,
                                         std::size_t align, const void* initial) {
  if (control->size < size) {
    control->size = size;
    control->initial = nullptr;
  }
  if (control->align < align) control->align = align;
  if (initial != nullptr && size == control->size) control->initial = initial;
}

// ---- the wide string
//
// The library's own instantiation is one object file: calling any member links every member,
// built with unwind tables that keep them all. Instantiated here, without exceptions and one
// section per function, only the members the module calls stay.
template class std::__cxx11::basic_string<wchar_t>;
