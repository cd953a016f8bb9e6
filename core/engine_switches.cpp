#include "core/engine_switches.h"

#include <cstddef>

namespace core {

namespace {

constexpr wchar_t kSpace = L' ';
constexpr wchar_t kQuote = L'"';

bool EndsParameter(std::wstring_view line, std::size_t at) { return at >= line.size() || line[at] == kSpace; }

// The first position at or after `from` that holds `wanted`, or the end.
std::size_t Find(std::wstring_view line, std::size_t from, wchar_t wanted) {
  const std::size_t found = line.find(wanted, from);
  return found == std::wstring_view::npos ? line.size() : found;
}

}  // namespace

EngineSwitches ReadEngineSwitches(std::wstring_view line) {
  EngineSwitches switches;
  std::size_t at = 0;
  // The program's name; the character that closes it (a quote or a space) is skipped too.
  if (!line.empty() && line[0] == kQuote) {
    at = Find(line, 1, kQuote);
  } else {
    at = Find(line, 0, kSpace);
  }
  if (at < line.size()) ++at;

  while (at < line.size()) {
    while (at < line.size() && line[at] == kSpace) ++at;
    if (at >= line.size()) break;
    wchar_t closer = kSpace;
    if (line[at] == kQuote) {
      closer = kQuote;
      ++at;
    }
    if (at < line.size() && line[at] == L'/') {
      if (at + 1 < line.size() && line[at + 1] == L'S' && EndsParameter(line, at + 2)) switches.silent = true;
      // A quote before the switch is no space: a quoted "/D=" is the script's own parameter.
      const bool afterSpace = at > 0 && line[at - 1] == kSpace;
      if (afterSpace && line.compare(at, 3, L"/D=") == 0) {
        switches.hasInstallFolder = true;
        switches.installFolder = line.substr(at + 3);
        break;
      }
    }
    at = Find(line, at, closer);
    if (at < line.size() && line[at] == kQuote) ++at;
  }
  return switches;
}

}  // namespace core
