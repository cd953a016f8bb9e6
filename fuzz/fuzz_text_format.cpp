// The text formatter against the C library's swprintf on formats built from the input, and on
// raw formats of any code units: the same text where both know the directives, the same prefix
// and length in every buffer size, never a unit written past the buffer.
#include <cstdarg>
#include <cstdint>
#include <cwchar>
#include <string>
#include <vector>

#include "core/text_format.h"
#include "fuzz/fuzz_input.h"

namespace {

constexpr std::size_t kBufferCapacity = 96;
constexpr std::size_t kReferenceCapacity = 4096;
constexpr std::size_t kMaxWidth = 40;
constexpr std::size_t kMaxTextLength = 12;
constexpr std::size_t kMaxDirectives = 4;  // the formatter is handed at most this many arguments

std::wstring Printf(const wchar_t* format, ...) {
  std::vector<wchar_t> out(kReferenceCapacity);
  va_list arguments;
  va_start(arguments, format);
  const int written = std::vswprintf(out.data(), out.size(), format, arguments);
  va_end(arguments);
  if (written < 0) __builtin_trap();  // every reference text here fits
  return std::wstring(out.data(), static_cast<std::size_t>(written));
}

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Done() const { return position_ >= size_; }
  std::uint8_t Byte() { return position_ < size_ ? data_[position_++] : 0; }
  std::uint32_t Word() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | Byte();
    return value;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

struct Built {
  std::wstring format;
  std::wstring expected;
  std::vector<std::wstring> texts;  // owns what the text arguments point to
  std::vector<core::FormatArgument> arguments;
};

// Literal units and known directives, each directive with an argument of its own kind.
void Build(Reader* reader, Built* built) {
  static const wchar_t kConversions[] = {L'd', L'i', L'u', L'x', L'X', L's', L'%'};
  built->texts.reserve(kMaxDirectives);
  std::size_t directives = 0;
  while (!reader->Done()) {
    const std::uint8_t byte = reader->Byte();
    if (byte < 0xC0 || directives == kMaxDirectives) {
      // Printable, never '%' or NUL: a literal to both formatters.
      const wchar_t unit = static_cast<wchar_t>(byte % 2 == 0 ? L' ' + byte % 0x5F : 0x4E00 + byte);
      if (unit == L'%') continue;
      built->format.push_back(unit);
      built->expected.push_back(unit);
      continue;
    }
    const std::uint8_t shape = reader->Byte();
    const wchar_t conversion = kConversions[shape % 7];
    std::wstring directive = L"%";
    if (shape & 0x08) directive += L'-';
    if (shape & 0x10) directive += L'0';
    if (shape & 0x20) directive += std::to_wstring(1 + reader->Byte() % kMaxWidth);
    std::wstring reference = directive;
    if ((shape & 0x40) && conversion != L'%') directive += L'l';
    directive += conversion;
    built->format += directive;
    if (conversion == L'%') {
      reference += L'%';
      built->expected += Printf(reference.c_str());
      continue;
    }
    ++directives;
    if (conversion == L's') {
      std::wstring text;
      const std::size_t length = reader->Byte() % (kMaxTextLength + 1);
      for (std::size_t i = 0; i < length; ++i) text.push_back(static_cast<wchar_t>(L'!' + reader->Byte() % 0x5D));
      built->texts.push_back(text);
      built->arguments.emplace_back(built->texts.back().c_str());
      reference += L"ls";
      built->expected += Printf(reference.c_str(), built->texts.back().c_str());
    } else {
      const std::uint32_t value = reader->Word();
      reference += conversion;
      if (conversion == L'd' || conversion == L'i') {
        built->arguments.emplace_back(static_cast<int>(value));
        built->expected += Printf(reference.c_str(), static_cast<int>(value));
      } else {
        built->arguments.emplace_back(value);
        built->expected += Printf(reference.c_str(), value);
      }
    }
  }
}

std::size_t FormatWith(wchar_t* out, std::size_t capacity, std::wstring_view format,
                       const std::vector<core::FormatArgument>& arguments) {
  // The formatter takes an initializer list: hand it the built arguments by count.
  const auto& a = arguments;
  switch (a.size()) {
    case 0: return core::FormatText(out, capacity, format, {});
    case 1: return core::FormatText(out, capacity, format, {a[0]});
    case 2: return core::FormatText(out, capacity, format, {a[0], a[1]});
    case 3: return core::FormatText(out, capacity, format, {a[0], a[1], a[2]});
    default: return core::FormatText(out, capacity, format, {a[0], a[1], a[2], a[3]});
  }
}

// Whole in a large buffer; in every smaller one the same prefix, a NUL, and the canary intact.
void CheckEveryCapacity(std::wstring_view format, const std::vector<core::FormatArgument>& arguments,
                        const std::wstring* expected) {
  const std::size_t length = FormatWith(nullptr, 0, format, arguments);
  std::vector<wchar_t> whole(length + 2, L'#');
  if (FormatWith(whole.data(), length + 1, format, arguments) != length) __builtin_trap();
  if (whole[length] != L'\0' || whole[length + 1] != L'#') __builtin_trap();
  const std::wstring text(whole.data(), length);
  if (expected != nullptr && text != *expected) __builtin_trap();
  for (std::size_t capacity = 0; capacity <= kBufferCapacity && capacity <= length + 1; ++capacity) {
    wchar_t out[kBufferCapacity + 1];
    std::wmemset(out, L'#', kBufferCapacity + 1);
    if (FormatWith(out, capacity, format, arguments) != length) __builtin_trap();
    if (out[capacity] != L'#') __builtin_trap();
    if (capacity == 0) continue;
    const std::size_t kept = length < capacity ? length : capacity - 1;
    if (text.compare(0, kept, out, kept) != 0 || out[kept] != L'\0') __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  if (data[0] & 1) {
    Reader reader(data + 1, size - 1);
    Built built;
    Build(&reader, &built);
    CheckEveryCapacity(built.format, built.arguments, &built.expected);
    return 0;
  }
  // Any code units as the format, NUL and stray '%' included, with a few arguments of both
  // kinds in an order the format knows nothing of.
  const std::wstring format = FuzzText(data + 1, size - 1);
  const std::wstring text = format.substr(0, format.size() / 3);
  std::vector<core::FormatArgument> arguments;
  for (int i = 0; i < 4; ++i) {
    if (data[0] & (2 << i)) {
      arguments.emplace_back(std::wstring_view(text));
    } else {
      arguments.emplace_back(static_cast<int>(data[0]) * -12345 * (i + 1));
    }
  }
  CheckEveryCapacity(format, arguments, nullptr);
  return 0;
}
