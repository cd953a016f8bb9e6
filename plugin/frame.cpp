#include "plugin/frame.h"

#include <cwchar>

#include "core/numbers.h"
#include "core/text_format.h"

HINSTANCE g_hInstance = nullptr;
int g_stringsize = 0;
stack_t** g_stacktop = nullptr;
wchar_t* g_variables = nullptr;
extra_parameters* g_extra = nullptr;
HWND g_hwndParent = nullptr;

namespace {

// The node layout the host expects: link, then g_stringsize characters, then four spare bytes.
constexpr std::size_t kNodeSpareBytes = 4;

std::size_t NodeBytes() {
  return sizeof(void*) + sizeof(wchar_t) * static_cast<std::size_t>(g_stringsize) + kNodeSpareBytes;
}

bool HaveStack() { return g_stacktop != nullptr && g_stringsize > 0; }

// Unlinks the top node and hands it to the caller, who frees it with GlobalFree.
stack_t* UnlinkTop() {
  if (g_stacktop == nullptr || *g_stacktop == nullptr) return nullptr;
  stack_t* node = *g_stacktop;
  *g_stacktop = node->next;
  return node;
}

}  // namespace

int myatoi(const wchar_t* text) {
  return text == nullptr ? 0 : core::ParseScriptNumber(text);
}

void pushstring(const wchar_t* text) {
  if (!HaveStack()) return;
  auto* node = static_cast<stack_t*>(::GlobalAlloc(GPTR, NodeBytes()));
  if (node == nullptr) return;
  if (text != nullptr) {
    const std::size_t length = ::wcsnlen(text, static_cast<std::size_t>(g_stringsize) - 1);
    std::wmemcpy(node->text, text, length);
  }
  // GPTR zero-fills, so the text is already terminated.
  node->next = *g_stacktop;
  *g_stacktop = node;
}

int popstring(wchar_t* out) {
  if (g_stacktop == nullptr || *g_stacktop == nullptr) return 1;
  return PopStringInto(out, static_cast<std::size_t>(g_stringsize > 0 ? g_stringsize : 1));
}

int PopStringInto(wchar_t* out, std::size_t capacity) {
  if (out != nullptr && capacity > 0) std::wmemset(out, 0, capacity);
  stack_t* node = UnlinkTop();
  if (node == nullptr) return 1;
  if (out != nullptr && capacity > 0) {
    // A node's text has at most g_stringsize characters; never read past that either.
    const std::size_t nodeCapacity = g_stringsize > 0 ? static_cast<std::size_t>(g_stringsize) : 1;
    const std::size_t length = ::wcsnlen(node->text, nodeCapacity < capacity ? nodeCapacity : capacity - 1);
    std::wmemcpy(out, node->text, length < capacity ? length : capacity - 1);
  }
  ::GlobalFree(node);
  return 0;
}

int DiscardStrings(int most) {
  int popped = 0;
  while (popped < most && PopStringInto(nullptr, 0) == 0) ++popped;
  return popped;
}

void pushint(int value) {
  wchar_t buffer[kNumberTextCapacity] = {};
  core::FormatText(buffer, L"%d", {value});
  pushstring(buffer);
}

int popint() {
  wchar_t buffer[kNumberArgumentCapacity] = {};
  if (PopStringInto(buffer) != 0) return 0;
  return myatoi(buffer);
}
