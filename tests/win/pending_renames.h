// Windows' restart list (PendingFileRenameOperations) as the tests read and restore it:
//  - ReadRaw / WriteRaw: the value's bytes, or its absence
//  - Entries: the multi-string split by length, so each deletion's empty partner is kept
//  - Snapshot: the list as found, given back when the object goes; Added() is what came since
//  - Deletions: the entries a list of deletions at restart makes
// Header-only so the test programs and the helper programs share it.
#pragma once

#include <windows.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace pending {

constexpr wchar_t kSessionManagerKey[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr wchar_t kPendingValue[] = L"PendingFileRenameOperations";

class Key {
 public:
  explicit Key(REGSAM access) {
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManagerKey, 0, access | KEY_WOW64_64KEY, &key_) != ERROR_SUCCESS) {
      key_ = nullptr;
    }
  }
  ~Key() {
    if (key_ != nullptr) ::RegCloseKey(key_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

struct RawValue {
  bool exists = false;
  DWORD type = REG_MULTI_SZ;
  std::vector<BYTE> bytes;
};

inline RawValue ReadRaw() {
  RawValue raw;
  Key key(KEY_QUERY_VALUE);
  if (key.get() == nullptr) return raw;
  DWORD size = 0;
  if (::RegQueryValueExW(key.get(), kPendingValue, nullptr, &raw.type, nullptr, &size) != ERROR_SUCCESS) return raw;
  raw.bytes.resize(size);
  if (size > 0 &&
      ::RegQueryValueExW(key.get(), kPendingValue, nullptr, &raw.type, raw.bytes.data(), &size) != ERROR_SUCCESS) {
    return RawValue{};
  }
  raw.bytes.resize(size);
  raw.exists = true;
  return raw;
}

inline bool WriteRaw(const RawValue& raw) {
  Key key(KEY_SET_VALUE);
  if (key.get() == nullptr) return false;
  if (!raw.exists) {
    const LONG result = ::RegDeleteValueW(key.get(), kPendingValue);
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
  }
  return ::RegSetValueExW(key.get(), kPendingValue, 0, raw.type, raw.bytes.data(),
                          static_cast<DWORD>(raw.bytes.size())) == ERROR_SUCCESS;
}

inline std::vector<std::wstring> Entries(const RawValue& raw) {
  std::vector<std::wstring> entries;
  std::size_t units = raw.bytes.size() / sizeof(wchar_t);
  const auto* text = reinterpret_cast<const wchar_t*>(raw.bytes.data());
  if (units > 0 && text[units - 1] == L'\0') --units;  // the list's own closing NUL
  std::size_t start = 0;
  for (std::size_t i = 0; i < units; ++i) {
    if (text[i] != L'\0') continue;
    entries.emplace_back(text + start, i - start);
    start = i + 1;
  }
  if (start < units) entries.emplace_back(text + start, units - start);
  return entries;
}

inline std::vector<std::wstring> Entries() { return Entries(ReadRaw()); }

// The form Windows keeps a path in: the NT prefix before the full path.
inline std::wstring NtPath(const std::wstring& path) { return L"\\??\\" + path; }

inline std::vector<std::wstring> Deletions(std::initializer_list<std::wstring> paths) {
  std::vector<std::wstring> entries;
  for (const auto& path : paths) {
    entries.push_back(NtPath(path));
    entries.emplace_back();
  }
  return entries;
}

class Snapshot {
 public:
  Snapshot() : found_(ReadRaw()) {}
  ~Snapshot() { WriteRaw(found_); }
  Snapshot(const Snapshot&) = delete;
  Snapshot& operator=(const Snapshot&) = delete;

  // The entries after those found; all of them when the found ones are no longer in front.
  std::vector<std::wstring> Added() const {
    const std::vector<std::wstring> before = Entries(found_);
    std::vector<std::wstring> now = Entries();
    if (now.size() < before.size() || !std::equal(before.begin(), before.end(), now.begin())) return now;
    return std::vector<std::wstring>(now.begin() + static_cast<std::ptrdiff_t>(before.size()), now.end());
  }

 private:
  RawValue found_;
};

}  // namespace pending
