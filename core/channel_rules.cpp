#include "core/channel_rules.h"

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

// The "_" piece at `index` (from 0) of the name without extension, or nothing. Only that
// piece is copied: a name of many pieces costs no allocation per piece.
std::optional<std::wstring> NamePiece(std::wstring_view fileName, std::size_t index) {
  const std::wstring stem = RemoveExtension(fileName);
  std::size_t seen = 0;
  std::optional<std::wstring> found;
  ForEachPiece(stem, L"_", [&](std::wstring_view piece) {
    if (seen++ == index) found.emplace(piece);
  });
  return found;
}

}  // namespace

std::wstring RemoveExtension(std::wstring_view name) {
  // The shell forgets a "." once it meets a "\" or a space after it.
  const std::size_t dot = name.rfind(L'.');
  const std::size_t forget = name.find_last_of(L"\\ ");
  const bool cut = dot != std::wstring_view::npos && (forget == std::wstring_view::npos || forget < dot);
  return std::wstring(name.substr(0, cut ? dot : std::wstring_view::npos));
}

bool IsDigitGroupName(std::wstring_view nameWithoutExtension) {
  std::size_t pieces = 0;
  bool digitGroups = true;
  ForEachPiece(nameWithoutExtension, L"_", [&](std::wstring_view piece) {
    if (pieces++ == 0) return;
    if (piece.size() != kDigitGroupLength || !IsDecimalDigits(piece)) digitGroups = false;
  });
  return pieces == kDigitGroupPieces && digitGroups;
}

ChannelNumber ReadChannelNumber(std::wstring_view commandLine, std::wstring_view fileName) {
  ChannelNumber result;
  const std::wstring lower = LowerAscii(commandLine);
  ForEachPiece(lower, L" ", [&](std::wstring_view token) {
    const std::size_t option = token.find(kQudaoOption);
    if (option != std::wstring_view::npos) {
      result.number = token.substr(option + kQudaoOption.size());
    } else if (Contains(token, kSilentOption)) {
      result.flag = true;
    }
  });
  if (!result.number.empty()) return result;

  const std::wstring name = RemoveExtension(fileName);
  const std::size_t marker = name.find(kChannelMarker);
  if (marker != std::wstring::npos) {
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
  return NamePiece(fileName, 1).value_or(kDefaultChannelId);
}

std::wstring PackageIdForName(std::wstring_view fileName) { return NamePiece(fileName, 2).value_or(std::wstring()); }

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
