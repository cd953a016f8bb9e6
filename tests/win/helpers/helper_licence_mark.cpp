// Stands in for the licence page in the install window's tests: opened by the shell, it leaves
// "licence-opened.txt" beside itself and ends.
#include <windows.h>

#include <string>

int wmain() {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring mark(path);
  mark = mark.substr(0, mark.rfind(L'\\') + 1) + L"licence-opened.txt";
  const HANDLE file = ::CreateFileW(mark.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  ::CloseHandle(file);
  return 0;
}
