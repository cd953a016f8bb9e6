// The file-name and command-line rules take any text without fault, and their results are
// always cut from the input they were given. The rules get what the module can hand them: a
// command line popped into 1,024 units and a file name popped into 260 (the NUL included each
// time), the running installer's path read into 1,024; longer texts never reach them.
#include <algorithm>
#include <cstdint>

#include "core/ascii.h"
#include "core/channel_rules.h"
#include "fuzz/fuzz_input.h"

namespace {
constexpr std::size_t kCommandLineUnits = 1023;
constexpr std::size_t kFileNameUnits = 259;
constexpr std::size_t kInstallerPathUnits = 1023;

// Traps instead of using assert, so a broken rule stops the fuzzer even in builds that define
// NDEBUG.
void Require(bool condition) {
  if (!condition) __builtin_trap();
}
// An empty part is found in any text, so an empty result passes.
bool IsPartOf(const std::wstring& part, const std::wstring& whole) {
  return whole.find(part) != std::wstring::npos;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::wstring text = FuzzText(data, size);
  const std::wstring_view all(text);
  const std::size_t half = text.size() / 2;
  // The first half is the command line, the second the file name, each cut to what a pop
  // into its buffer keeps.
  const std::wstring_view commandLine = all.substr(0, std::min(half, kCommandLineUnits));
  const std::wstring_view fileName = all.substr(half, kFileNameUnits);

  const std::wstring stem = core::RemoveExtension(fileName);
  Require(fileName.substr(0, stem.size()) == stem);

  const std::wstring lowerCommandLine = core::LowerAscii(commandLine);
  Require(core::EqualsIgnoringAsciiCase(commandLine, lowerCommandLine));
  const auto channel = core::ReadChannelNumber(commandLine, fileName);
  Require(IsPartOf(channel.number, lowerCommandLine) || IsPartOf(channel.number, stem) ||
          channel.number == L"251001" || channel.number == L"251000" || channel.number == L"250000");

  const std::wstring channelId = core::ChannelIdForName(fileName);
  Require(channelId == L"gw" || IsPartOf(channelId, stem));
  Require(IsPartOf(core::PackageIdForName(fileName), stem));
  core::IsBambooPage(fileName);

  if (const auto tail = core::CommandLineTail(all)) {
    Require(tail->size() >= 2 && all.substr(text.size() - tail->size()) == *tail);
  }
  const std::wstring_view installerPath = all.substr(0, kInstallerPathUnits);
  if (const auto vip = core::VipNumberFromPath(installerPath)) Require(installerPath.find(*vip) != std::wstring_view::npos);
  return 0;
}
