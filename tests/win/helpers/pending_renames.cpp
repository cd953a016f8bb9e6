// Reads and tidies Windows' restart list for the nsis tests, which check it from outside:
//   pending_renames.exe save FILE      the value's bytes to FILE ("absent" when there is none)
//   pending_renames.exe restore FILE   the value put back as saved
//   pending_renames.exe dump FILE      the entries, one a line, as UTF-16LE text
//   pending_renames.exe drop TEXT      removes every pair whose path contains TEXT
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "../pending_renames.h"

namespace {

constexpr char kAbsentMarker[] = "absent";

int Save(const wchar_t* file) {
  const pending::RawValue raw = pending::ReadRaw();
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!raw.exists) {
    out << kAbsentMarker;
  } else {
    out.write(reinterpret_cast<const char*>(raw.bytes.data()), static_cast<std::streamsize>(raw.bytes.size()));
  }
  return out ? 0 : 1;
}

int Restore(const wchar_t* file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return 1;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  pending::RawValue raw;
  raw.exists = bytes != kAbsentMarker;
  raw.bytes.assign(bytes.begin(), bytes.end());
  return pending::WriteRaw(raw) ? 0 : 1;
}

int Dump(const wchar_t* file) {
  std::wstring text = L"\xFEFF";
  for (const auto& entry : pending::Entries()) text += entry + L"\r\n";
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(text.data()), static_cast<std::streamsize>(text.size() * sizeof(wchar_t)));
  return out ? 0 : 1;
}

int Drop(const std::wstring& needle) {
  const pending::RawValue raw = pending::ReadRaw();
  if (!raw.exists) return 0;
  const auto entries = pending::Entries(raw);
  std::wstring kept;
  for (std::size_t i = 0; i + 1 < entries.size() + 1; i += 2) {
    const std::wstring& path = entries[i];
    const std::wstring partner = i + 1 < entries.size() ? entries[i + 1] : std::wstring();
    if (path.find(needle) != std::wstring::npos) continue;
    kept += path;
    kept.push_back(L'\0');
    kept += partner;
    kept.push_back(L'\0');
  }
  pending::RawValue result;
  result.exists = !kept.empty();
  result.type = raw.type;
  kept.push_back(L'\0');
  const auto* bytes = reinterpret_cast<const BYTE*>(kept.data());
  result.bytes.assign(bytes, bytes + kept.size() * sizeof(wchar_t));
  return pending::WriteRaw(result) ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  const std::wstring verb = argv[1];
  if (verb == L"save") return Save(argv[2]);
  if (verb == L"restore") return Restore(argv[2]);
  if (verb == L"dump") return Dump(argv[2]);
  if (verb == L"drop") return Drop(argv[2]);
  return 2;
}
