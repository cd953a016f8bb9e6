// The progress benchmark's test-only plug-in, never shipped:
//  - Discard: takes one argument off the stack and does nothing, the call a script loop pays
//    for whatever the export does
//  - RunWithoutProgressWindow: runs a script function on the calling thread through the
//    engine, with no progress window, where the install window's worker gives its window
#include <windows.h>

#include "plugin/frame.h"

namespace {

// Wide enough for any number a script passes.
constexpr std::size_t kArgumentCapacity = 64;

void RecordFrame(int stringSize, stack_t** stackTop) {
  g_stringsize = stringSize;
  g_stacktop = stackTop;
}

}  // namespace

PLUGIN_EXPORT(Discard) {
  RecordFrame(stringSize, stackTop);
  wchar_t argument[kArgumentCapacity];
  PopStringInto(argument);
}

// Stack: the function's address as GetFunctionAddress gives it.
PLUGIN_EXPORT(RunWithoutProgressWindow) {
  RecordFrame(stringSize, stackTop);
  const int address = popint();
  if (address > 0 && extra != nullptr && extra->ExecuteCodeSegment != nullptr) {
    extra->ExecuteCodeSegment(address - 1, nullptr);
  }
}
