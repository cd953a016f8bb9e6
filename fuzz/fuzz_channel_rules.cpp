// The file-name and command-line rules take any text without fault, and their results are
// always cut from the input they were given.
#include <cstdint>

#include "core/ascii.h"
#include "core/channel_rules.h"
#include "fuzz/fuzz_input.h"

namespace {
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

  const std::wstring stem = core::RemoveExtension(all);
  // substr clamps its count, so a stem longer than the text compares unequal here instead of
  // reading past the end.
  Require(all.substr(0, stem.size()) == stem);

  // Five units split into the first two and the last three; an empty text gives two empty halves.
  const auto channel = core::ReadChannelNumber(all.substr(0, half), all.substr(half));
  Require(IsPartOf(channel.number, core::LowerAscii(all.substr(0, half))) ||
          IsPartOf(channel.number, text) || channel.number == L"251001" ||
          channel.number == L"251000" || channel.number == L"250000");

  const std::wstring channelId = core::ChannelIdForName(all);
  Require(channelId == L"gw" || IsPartOf(channelId, stem));
  Require(IsPartOf(core::PackageIdForName(all), stem));
  core::IsBambooPage(all);

  if (const auto tail = core::CommandLineTail(all)) {
    // The tail must be a suffix of at least two units. One longer than the text would wrap the
    // subtraction, and substr would then throw, which ends the run too.
    Require(tail->size() >= 2 && all.substr(text.size() - tail->size()) == *tail);
  }
  if (const auto vip = core::VipNumberFromPath(all)) Require(IsPartOf(*vip, text));
  Require(core::EqualsIgnoringAsciiCase(all, core::LowerAscii(all)));
  return 0;
}
