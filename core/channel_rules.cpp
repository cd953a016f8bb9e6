/*
 * Derives channel numbers, ids and flags from plain text: a command line, a file name or a path.
 * The channel number is looked for on the lowered command line first, and the file name is
 * consulted only if that gives none. Rules that work on pieces of a name cut the extension first
 * and then split at "_". No state is kept between calls, so their order does not matter.
 */
#include "core/channel_rules.h"

#include <vector>

#include "core/ascii.h"
#include "core/split.h"

namespace core {

namespace {

constexpr std::wstring_view kQudaoOption = L"/qudao=";
constexpr std::wstring_view kSilentOption = L"/s";

// File-name channel markers, tested in this order; the first that matches decides.
constexpr std::wstring_view kChannelMarker = L"vantrime_cl";
constexpr std::wstring_view kLatestMarker = L"vantrime_latest";
constexpr std::wstring_view kWeMarker = L"vantrime_we";
constexpr wchar_t kLatestChannel[] = L"251001";
constexpr wchar_t kWeChannel[] = L"251000";
constexpr wchar_t kDigitGroupChannel[] = L"250000";

constexpr std::size_t kDigitGroupPieces = 4;
constexpr std::size_t kDigitGroupLength = 4;

constexpr wchar_t kDefaultChannelId[] = L"gw";
constexpr std::wstring_view kBambooMarker = L"-bamboo_";
constexpr std::wstring_view kTailMarker = L"sxx";
constexpr std::wstring_view kExeSuffix = L".exe";

bool Contains(std::wstring_view text, std::wstring_view part) {
  return text.find(part) != std::wstring_view::npos;
}

// Empty text passes too; IsDigitGroupName checks the length first, so an empty piece fails there.
bool IsDecimalDigits(std::wstring_view text) {
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return false;
  }
  return true;
}

std::vector<std::wstring> NamePieces(std::wstring_view fileName) {
  return SplitString(RemoveExtension(fileName), L"_");
}

}  // namespace

std::wstring RemoveExtension(std::wstring_view name) {
  // The shell forgets a "." once it meets a "\" or a space after it.
  std::size_t dot = std::wstring_view::npos;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == L'\\' || name[i] == L' ') {
      dot = std::wstring_view::npos;
    } else if (name[i] == L'.') {
      dot = i;
    }
  }
  // With no dot left, npos makes substr keep the whole name: "a.b.c" becomes "a.b", while "a.b\c"
  // stays as it is.
  return std::wstring(name.substr(0, dot));
}

bool IsDigitGroupName(std::wstring_view nameWithoutExtension) {
  const auto pieces = SplitString(nameWithoutExtension, L"_");
  if (pieces.size() != kDigitGroupPieces) return false;
  // Starts at 1 because the first piece may be any text: "setup_1234_5678_9012" passes,
  // "setup_123_5678_9012" does not.
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    if (pieces[i].size() != kDigitGroupLength || !IsDecimalDigits(pieces[i])) return false;
  }
  return true;
}

ChannelNumber ReadChannelNumber(std::wstring_view commandLine, std::wstring_view fileName) {
  ChannelNumber result;
  for (const auto& token : SplitString(LowerAscii(commandLine), L" ")) {
    const std::size_t option = token.find(kQudaoOption);
    if (option != std::wstring::npos) {
      // A later option overwrites an earlier one, even with empty text. The number comes from the
      // lowered line, so "/QUDAO=AB12" gives "ab12".
      result.number = token.substr(option + kQudaoOption.size());
    } else if (Contains(token, kSilentOption)) {
      result.flag = true;
    }
  }
  // A number from the command line keeps the flag as the tokens left it. Below, a matching marker
  // overwrites the flag, and without a match an earlier "/s" still counts.
  if (!result.number.empty()) return result;

  const std::wstring name = RemoveExtension(fileName);
  const std::size_t marker = name.find(kChannelMarker);
  if (marker != std::wstring::npos) {
    // Everything after the marker is the number: "vantrime_cl123.exe" gives "123" and sets the
    // flag.
    result.number = name.substr(marker + kChannelMarker.size());
    result.flag = true;
  } else if (Contains(name, kLatestMarker)) {
    result.number = kLatestChannel;
    result.flag = false;
  } else if (Contains(name, kWeMarker)) {
    result.number = kWeChannel;
    result.flag = false;
  } else if (IsDigitGroupName(name)) {
    result.number = kDigitGroupChannel;
    result.flag = false;
  }
  return result;
}

std::wstring ChannelIdForName(std::wstring_view fileName) {
  const auto pieces = NamePieces(fileName);
  return pieces.size() >= 2 ? pieces[1] : std::wstring(kDefaultChannelId);
}

std::wstring PackageIdForName(std::wstring_view fileName) {
  const auto pieces = NamePieces(fileName);
  return pieces.size() >= 3 ? pieces[2] : std::wstring();
}

bool IsBambooPage(std::wstring_view fileName) { return Contains(fileName, kBambooMarker); }

std::optional<std::wstring> CommandLineTail(std::wstring_view commandLine) {
  // The last marker wins: "sxx1 sxx2" returns "xx2".
  const std::size_t marker = commandLine.rfind(kTailMarker);
  if (marker == std::wstring_view::npos) return std::nullopt;
  // Scripts written for the module expect the marker's last two letters at the start.
  return std::wstring(commandLine.substr(marker + 1));
}

std::optional<std::wstring> VipNumberFromPath(std::wstring_view path) {
  const std::size_t underscore = path.rfind(L'_');
  const std::size_t exe = path.rfind(kExeSuffix);
  if (underscore == std::wstring_view::npos || exe == std::wstring_view::npos || underscore > exe) {
    return std::nullopt;
  }
  // "setup_88.exe" gives "88"; an underscore directly before ".exe" gives empty text, which
  // differs from no result.
  return std::wstring(path.substr(underscore + 1, exe - underscore - 1));
}

}  // namespace core
