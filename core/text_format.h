// Printf-style formatting of the module's few texts into fixed buffers, without a C library's
// printf family behind it:
//  - FormatArgument: one number or text, typed where the call is written
//  - FormatText: a format and its arguments into a buffer, cut to fit, always terminated
//
// The directives are printf's, read as the module's platform reads them (32-bit int):
//   %d %i  signed decimal        %u  unsigned decimal      %x %X  hexadecimal, lower / upper
//   %s     a wide text (%ls too) %%  a per-cent sign
// with the flags '-' (pad on the right) and '0' (pad numbers with zeros) and a decimal width,
// e.g. "%08X", "%-6s", "%5d". An 'l' before the letter is accepted and changes nothing. Numbers
// are taken as 32 bits whatever type they came in: %d of 4294967295u gives -1 and %u of -1 gives
// 4294967295, as printf gives on the module's platform.
//
// Unlike printf, a mistake cannot read the wrong memory:
//   - a directive without an argument, or with an argument of the other kind (a number for %s,
//     a text for %d), writes nothing and uses that argument up;
//   - arguments left over are ignored;
//   - a directive this formatter does not know (precision, '+', %c, %p, "ll", ...) is copied to
//     the output as written, so it shows up in the text instead of misreading the arguments;
//   - a null text prints "(null)", as both C libraries we test against do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace core {

class FormatArgument {
 public:
  enum class Kind { kNumber, kText };

  // Implicit, so that a call reads like printf's: FormatText(out, L"%d%s", {percent, L"%"}).
  FormatArgument(int value) : kind_(Kind::kNumber), bits_(static_cast<std::uint32_t>(value)) {}
  FormatArgument(unsigned value) : kind_(Kind::kNumber), bits_(value) {}
  FormatArgument(long value) : kind_(Kind::kNumber), bits_(static_cast<std::uint32_t>(value)) {}
  FormatArgument(unsigned long value) : kind_(Kind::kNumber), bits_(static_cast<std::uint32_t>(value)) {}
  FormatArgument(long long value) : kind_(Kind::kNumber), bits_(static_cast<std::uint32_t>(value)) {}
  FormatArgument(unsigned long long value) : kind_(Kind::kNumber), bits_(static_cast<std::uint32_t>(value)) {}
  FormatArgument(const wchar_t* text)
      : kind_(Kind::kText), text_(text != nullptr ? std::wstring_view(text) : std::wstring_view()), textIsNull_(text == nullptr) {}
  FormatArgument(std::wstring_view text) : kind_(Kind::kText), text_(text) {}
  FormatArgument(const std::wstring& text) : kind_(Kind::kText), text_(text) {}

  Kind kind() const { return kind_; }
  // The number's 32 bits; %d reads them as signed, %u and %x as unsigned.
  std::uint32_t bits() const { return bits_; }
  std::wstring_view text() const { return text_; }
  bool textIsNull() const { return textIsNull_; }

 private:
  Kind kind_;
  std::uint32_t bits_ = 0;
  std::wstring_view text_;
  bool textIsNull_ = false;
};

// A width above this is taken as this: the texts are short, and a width read from a mistyped
// format must not make the formatter count for ever.
constexpr std::size_t kFormatWidthLimit = 4096;

// Writes `format` with its directives replaced by `arguments`, in order, into `out`, which holds
// `capacity` code units. The text is cut to capacity - 1 units and always ends with a NUL
// (nothing is written when capacity is 0 or out is null). Returns the length the whole text
// has, NUL not counted: the result is whole exactly when it is less than `capacity`.
std::size_t FormatText(wchar_t* out, std::size_t capacity, std::wstring_view format,
                       std::initializer_list<FormatArgument> arguments);

template <std::size_t N>
std::size_t FormatText(wchar_t (&out)[N], std::wstring_view format,
                       std::initializer_list<FormatArgument> arguments) {
  return FormatText(out, N, format, arguments);
}

}  // namespace core
