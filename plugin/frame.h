// The frame recorded by Init and the stack primitives every export uses.
//  - module-wide record of the host's frame
//  - pushstring / popstring / pushint / popint
//  - bounded pops into fixed buffers
#pragma once

#include <windows.h>

#include <cstddef>

#include "plugin/host.h"

extern HINSTANCE g_hInstance;
extern int g_stringsize;
extern stack_t** g_stacktop;
extern wchar_t* g_variables;
extern extra_parameters* g_extra;
extern HWND g_hwndParent;

// Every number argument is read through a buffer of this size (127 characters and the NUL).
constexpr std::size_t kNumberArgumentCapacity = 128;
// The buffer pushint formats into.
constexpr std::size_t kNumberTextCapacity = 1024;

// Pushes `text` cut to g_stringsize - 1 characters; dropped without a recorded stack or when
// no node can be allocated.
void pushstring(const wchar_t* text);

// Copies the whole top text into `out`, which must hold g_stringsize characters. Returns 1,
// leaving `out` alone, when there is nothing to pop. Prefer PopStringInto.
int popstring(wchar_t* out);

void pushint(int value);

// 0 on an empty stack; otherwise myatoi of the first 127 characters of the top text.
int popint();

// Pops the top text into a buffer of `capacity` characters: it is zero-filled first, and a
// longer text is cut to capacity - 1 characters. Returns 1 when there was nothing to pop.
int PopStringInto(wchar_t* out, std::size_t capacity);

template <std::size_t N>
int PopStringInto(wchar_t (&out)[N]) {
  return PopStringInto(out, N);
}

// Pops up to `most` strings without reading them, fewer when the stack runs out; returns how
// many went.
int DiscardStrings(int most);

int myatoi(const wchar_t* text);
