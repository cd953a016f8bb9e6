#include "core/text_format.h"

namespace core {

namespace {

// "-4294967296" does not occur: 32-bit values give at most ten digits and a sign.
constexpr std::size_t kNumberDigitsCapacity = 12;
constexpr std::wstring_view kNullText = L"(null)";

// Appends to the caller's buffer, keeping room for the NUL, and counts every unit it was given,
// so the caller learns the whole length even when the buffer is full.
class Output {
 public:
  Output(wchar_t* out, std::size_t capacity) : out_(capacity > 0 ? out : nullptr), capacity_(capacity) {}

  void Put(wchar_t unit) {
    if (out_ != nullptr && length_ + 1 < capacity_) out_[length_] = unit;
    ++length_;
  }
  void Put(std::wstring_view text) {
    for (wchar_t unit : text) Put(unit);
  }
  void Repeat(wchar_t unit, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) Put(unit);
  }
  std::size_t Finish() {
    if (out_ != nullptr) out_[length_ < capacity_ ? length_ : capacity_ - 1] = L'\0';
    return length_;
  }

 private:
  wchar_t* out_;
  std::size_t capacity_;
  std::size_t length_ = 0;
};

struct Directive {
  bool leftAlign = false;
  bool zeroPad = false;
  std::size_t width = 0;
  wchar_t conversion = 0;
  std::size_t end = 0;  // index just past the directive in the format
};

bool IsDigit(wchar_t unit) { return unit >= L'0' && unit <= L'9'; }

// Reads the directive that starts at format[start] == '%'. No value when the directive is not
// one this formatter knows; it is then copied as written.
bool ReadDirective(std::wstring_view format, std::size_t start, Directive* directive) {
  std::size_t i = start + 1;
  for (; i < format.size(); ++i) {
    if (format[i] == L'-') {
      directive->leftAlign = true;
    } else if (format[i] == L'0') {
      directive->zeroPad = true;
    } else {
      break;
    }
  }
  for (; i < format.size() && IsDigit(format[i]); ++i) {
    const std::size_t digit = static_cast<std::size_t>(format[i] - L'0');
    directive->width = directive->width * 10 + digit;
    if (directive->width > kFormatWidthLimit) directive->width = kFormatWidthLimit;
  }
  if (i < format.size() && format[i] == L'l') ++i;
  if (i >= format.size()) return false;
  switch (format[i]) {
    case L'd': case L'i': case L'u': case L'x': case L'X': case L's': case L'%':
      directive->conversion = format[i];
      directive->end = i + 1;
      return true;
    default:
      return false;
  }
}

// The digits of `magnitude` in `base`, into the end of `digits`; returns where they start.
std::size_t WriteDigits(std::uint32_t magnitude, std::uint32_t base, bool upper, wchar_t* digits) {
  const wchar_t* symbols = upper ? L"0123456789ABCDEF" : L"0123456789abcdef";
  std::size_t start = kNumberDigitsCapacity;
  do {
    digits[--start] = symbols[magnitude % base];
    magnitude /= base;
  } while (magnitude != 0);
  return start;
}

void PutNumber(Output* output, const Directive& directive, std::uint32_t bits) {
  wchar_t digits[kNumberDigitsCapacity];
  bool negative = false;
  std::uint32_t magnitude = bits;
  std::uint32_t base = 10;
  if (directive.conversion == L'd' || directive.conversion == L'i') {
    negative = (bits & 0x80000000u) != 0;
    // Two's complement negation in unsigned arithmetic: also right for INT32_MIN.
    if (negative) magnitude = 0u - bits;
  } else if (directive.conversion == L'x' || directive.conversion == L'X') {
    base = 16;
  }
  const std::size_t start = WriteDigits(magnitude, base, directive.conversion == L'X', digits);
  const std::wstring_view text(digits + start, kNumberDigitsCapacity - start);
  const std::size_t length = text.size() + (negative ? 1 : 0);
  const std::size_t padding = directive.width > length ? directive.width - length : 0;
  if (directive.leftAlign) {
    if (negative) output->Put(L'-');
    output->Put(text);
    output->Repeat(L' ', padding);
  } else if (directive.zeroPad) {
    // The sign goes before the zeros: "%05d" of -42 is "-0042".
    if (negative) output->Put(L'-');
    output->Repeat(L'0', padding);
    output->Put(text);
  } else {
    output->Repeat(L' ', padding);
    if (negative) output->Put(L'-');
    output->Put(text);
  }
}

void PutText(Output* output, const Directive& directive, std::wstring_view text) {
  const std::size_t padding = directive.width > text.size() ? directive.width - text.size() : 0;
  // printf pads a text with spaces even under '0' in the C libraries we compare with.
  if (!directive.leftAlign) output->Repeat(L' ', padding);
  output->Put(text);
  if (directive.leftAlign) output->Repeat(L' ', padding);
}

}  // namespace

std::size_t FormatText(wchar_t* out, std::size_t capacity, std::wstring_view format,
                       std::initializer_list<FormatArgument> arguments) {
  Output output(out, capacity);
  const FormatArgument* next = arguments.begin();
  std::size_t i = 0;
  while (i < format.size()) {
    if (format[i] != L'%') {
      output.Put(format[i++]);
      continue;
    }
    Directive directive;
    if (!ReadDirective(format, i, &directive)) {
      output.Put(format[i++]);
      continue;
    }
    i = directive.end;
    if (directive.conversion == L'%') {
      output.Put(L'%');
      continue;
    }
    if (next == arguments.end()) continue;
    const FormatArgument& argument = *next++;
    if (directive.conversion == L's') {
      if (argument.kind() != FormatArgument::Kind::kText) continue;
      PutText(&output, directive, argument.textIsNull() ? kNullText : argument.text());
    } else {
      if (argument.kind() != FormatArgument::Kind::kNumber) continue;
      PutNumber(&output, directive, argument.bits());
    }
  }
  return output.Finish();
}

}  // namespace core
