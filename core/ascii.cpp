/*
 * Folds case one code unit at a time through a single helper that both the copying and the
 * comparing function use, so two names compare equal exactly when their lowered copies would.
 */
#include "core/ascii.h"

namespace core {

namespace {
wchar_t LowerAsciiLetter(wchar_t c) {
  return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}
}  // namespace

std::wstring LowerAscii(std::wstring_view text) {
  std::wstring lower(text);
  for (wchar_t& c : lower) c = LowerAsciiLetter(c);
  return lower;
}

bool EqualsIgnoringAsciiCase(std::wstring_view first, std::wstring_view second) {
  if (first.size() != second.size()) return false;
  for (std::size_t i = 0; i < first.size(); ++i) {
    if (LowerAsciiLetter(first[i]) != LowerAsciiLetter(second[i])) return false;
  }
  return true;
}

}  // namespace core
