// The installer's file-name and command-line conventions, as pure text rules.
//  - RemoveExtension: the extension cut as the shell's path functions make it
//  - ReadChannelNumber: channel number and flag from the command line, else the file name
//  - ChannelIdForName / PackageIdForName: pieces of the file name
//  - IsBambooPage: the page-type marker
//  - CommandLineTail: the text from one character into the last "sxx"
//  - VipNumberFromPath: the text between the last "_" and the last ".exe"
// Every comparison is by UTF-16 code unit and case-sensitive unless a rule says otherwise.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace core {

// The name without its extension: the last "." after the last "\" is cut with what follows,
// unless a space comes after that "." (the shell then sees no extension, "a.b c" stays whole).
std::wstring RemoveExtension(std::wstring_view name);

struct ChannelNumber {
  std::wstring number;  // possibly empty
  bool flag = false;    // pushed as "1" or "0"
};

// Command-line tokens first ("/qudao=" gives the number, "/s" sets the flag; case ignored),
// then, when no number came from there, the file-name markers in their fixed order.
ChannelNumber ReadChannelNumber(std::wstring_view commandLine, std::wstring_view fileName);

// Four "_" pieces, the last three each exactly four decimal digits.
bool IsDigitGroupName(std::wstring_view nameWithoutExtension);

// The second "_" piece of the name without extension, or "gw" when there is none.
std::wstring ChannelIdForName(std::wstring_view fileName);

// The third "_" piece of the name without extension, or the empty text.
std::wstring PackageIdForName(std::wstring_view fileName);

// True when the name as given (extension kept) holds "-bamboo_".
bool IsBambooPage(std::wstring_view fileName);

// From the second character of the last "sxx" to the end; nothing when there is no marker.
std::optional<std::wstring> CommandLineTail(std::wstring_view commandLine);

// The text strictly between the last "_" and the last ".exe" (lower case only) of the whole
// path; nothing when either is missing or the "_" does not come first.
std::optional<std::wstring> VipNumberFromPath(std::wstring_view path);

}  // namespace core
