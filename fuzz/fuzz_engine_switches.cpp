// The switch reader takes any line: the folder is always the line's own tail after "/D=", and
// a line with no "/S" or no "/D=" anywhere gives neither.
#include <cstdint>

#include "core/engine_switches.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::wstring text = FuzzText(data, size);
  const core::EngineSwitches switches = core::ReadEngineSwitches(text);
  const std::wstring_view line(text);
  if (switches.silent && line.find(L"/S") == std::wstring_view::npos) __builtin_trap();
  if (switches.hasInstallFolder) {
    const std::wstring_view folder = switches.installFolder;
    if (folder.size() + 3 > line.size()) __builtin_trap();
    const std::size_t start = line.size() - folder.size();
    if (folder.data() != line.data() + start) __builtin_trap();
    if (line.compare(start - 3, 3, L"/D=") != 0) __builtin_trap();
    if (start < 4 || line[start - 4] != L' ') __builtin_trap();
  } else if (!switches.installFolder.empty()) {
    __builtin_trap();
  }
  return 0;
}
