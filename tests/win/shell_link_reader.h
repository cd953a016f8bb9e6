// Reads a shortcut file back with the shell's own link object (tests of the link exports).
#pragma once

#include <objbase.h>
#include <shlobj.h>
#include <windows.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "common/com_ref.h"

struct LinkContent {
  bool loaded = false;
  std::wstring target;
  std::wstring workingFolder;
};

// Reads a shortcut file back with the shell's own link object, on the calling (COM) thread.
inline LinkContent ReadLink(const std::wstring& path) {
  LinkContent content;
  common::ComRef<IShellLinkW> link;
  common::ComRef<IPersistFile> file;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(link.Receive()))) ||
      FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.Receive()))) ||
      FAILED(file->Load(path.c_str(), STGM_READ))) {
    return content;
  }
  content.loaded = true;
  wchar_t buffer[MAX_PATH] = {};
  link->GetPath(buffer, MAX_PATH, nullptr, SLGP_RAWPATH);
  content.target = buffer;
  std::fill(std::begin(buffer), std::end(buffer), L'\0');
  link->GetWorkingDirectory(buffer, MAX_PATH);
  content.workingFolder = buffer;
  return content;
}
