#include "tests/win/debug_capture.h"

#include <cstring>

#include <cwchar>

namespace {
std::mutex g_linesMutex;
std::vector<std::wstring> g_lines;
std::wstring g_redirectedFolderRoot;
}  // namespace

void** FindImportSlot(HMODULE module, const char* dll, const char* function) {
  auto* base = reinterpret_cast<BYTE*>(module);
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const auto& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (directory.VirtualAddress == 0) return nullptr;
  for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress); entry->Name != 0; ++entry) {
    if (_stricmp(reinterpret_cast<char*>(base + entry->Name), dll) != 0) continue;
    // Names and slots run in parallel, so both pointers advance together. Once loaded, FirstThunk
    // holds addresses, and the names remain readable through OriginalFirstThunk.
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + (entry->OriginalFirstThunk ? entry->OriginalFirstThunk : entry->FirstThunk));
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<char*>(byName->Name), function) == 0) {
        return reinterpret_cast<void**>(&slots->u1.Function);
      }
    }
  }
  return nullptr;
}

void WriteSlot(void** slot, void* value) {
  // The slot's page may be read-only, so it is made writable for the store and then given back its
  // earlier protection.
  DWORD old = 0;
  ::VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &old);
  *slot = value;
  ::VirtualProtect(slot, sizeof(void*), old, &old);
}

RedirectedFolderLookup::RedirectedFolderLookup(HMODULE module, const std::wstring& root)
    : hook_(module, "shell32.dll", "SHGetSpecialFolderPathW", reinterpret_cast<void*>(&Lookup)) {
  g_redirectedFolderRoot = root;
}

RedirectedFolderLookup::~RedirectedFolderLookup() { g_redirectedFolderRoot.clear(); }

std::wstring RedirectedFolderLookup::FolderOf(int csidl) {
  wchar_t name[16] = {};
  ::swprintf(name, 16, L"csidl-%02x", static_cast<unsigned>(csidl & 0xFF));
  return g_redirectedFolderRoot + L"\\" + name;
}

BOOL WINAPI RedirectedFolderLookup::Lookup(HWND, LPWSTR out, int csidl, BOOL create) {
  const std::wstring folder = FolderOf(csidl);
  if (out == nullptr || g_redirectedFolderRoot.empty() || folder.size() >= MAX_PATH) return FALSE;
  if (create) ::CreateDirectoryW(folder.c_str(), nullptr);
  if (::GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES) return FALSE;
  std::wmemcpy(out, folder.c_str(), folder.size() + 1);
  return TRUE;
}

DebugOutputCapture::DebugOutputCapture(HMODULE module)
    : hook_(module, "kernel32.dll", "OutputDebugStringW", reinterpret_cast<void*>(&DebugOutputCapture::Record)) {
  Clear();
}

DebugOutputCapture::~DebugOutputCapture() = default;

std::vector<std::wstring> DebugOutputCapture::Lines() const {
  std::lock_guard<std::mutex> lock(g_linesMutex);
  return g_lines;
}

void DebugOutputCapture::Clear() {
  std::lock_guard<std::mutex> lock(g_linesMutex);
  g_lines.clear();
}

void WINAPI DebugOutputCapture::Record(LPCWSTR text) {
  std::lock_guard<std::mutex> lock(g_linesMutex);
  // A null text still adds an empty line, so the line count matches the calls.
  g_lines.emplace_back(text ? text : L"");
}
