// The module's runtime pieces against the library's: the probe program, built once with each,
// must print the same and end with the same exit code for every case, and the endings must be
// the ones the library gives (its terminate handler's text, then abort's exit code).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/handles.h"
#include "tests/win/fake_host.h"

namespace {

constexpr DWORD kProbeWaitMilliseconds = 30000;
constexpr DWORD kAbortExitCode = 3;  // the C runtime's abort()
constexpr DWORD kNotRunExitCode = 0xFFFFFFFFu;
// The probe's output is a few lines; a larger file would mean a runaway probe.
constexpr DWORD kOutputCapacity = 64 * 1024;

struct Outcome {
  DWORD exitCode = kNotRunExitCode;
  std::string out;
  std::string err;
};

// INVALID_HANDLE_VALUE when it cannot be made.
HANDLE InheritableFile(const std::wstring& path) {
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  return ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
}

std::string ReadWhole(HANDLE file) {
  std::string text(kOutputCapacity, '\0');
  DWORD read = 0;
  ::SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  if (!::ReadFile(file, text.data(), kOutputCapacity, &read, nullptr)) return "<unreadable>";
  text.resize(read);
  // The C runtime's text mode writes line ends as CR LF; compare lines, not line ends.
  std::string lines;
  for (char c : text) {
    if (c != '\r') lines.push_back(c);
  }
  return lines;
}

// Runs one probe build on one case, its output sent to two files of this test's own.
Outcome RunProbe(const wchar_t* probe, const char* caseName) {
  Outcome outcome;
  const std::wstring folder = ProgramFolder();
  const std::wstring base = folder + L"runtime_probe_" + std::to_wstring(::GetCurrentProcessId());
  const std::wstring outPath = base + L".out";
  const std::wstring errPath = base + L".err";
  {
    const common::OwnedHandle out(InheritableFile(outPath));
    const common::OwnedHandle err(InheritableFile(errPath));
    if (!out.IsOpen() || !err.IsOpen()) return outcome;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = out.Get();
    startup.hStdError = err.Get();
    const std::wstring program = folder + probe;
    std::wstring commandLine = L"\"" + program + L"\" " + std::wstring(caseName, caseName + std::strlen(caseName));
    PROCESS_INFORMATION info{};
    if (::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                         nullptr, &startup, &info)) {
      const common::OwnedHandle process(info.hProcess);
      const common::OwnedHandle thread(info.hThread);
      if (::WaitForSingleObject(process.Get(), kProbeWaitMilliseconds) == WAIT_OBJECT_0) {
        ::GetExitCodeProcess(process.Get(), &outcome.exitCode);
      } else {
        ::TerminateProcess(process.Get(), kNotRunExitCode);
        ::WaitForSingleObject(process.Get(), kProbeWaitMilliseconds);
      }
    }
    outcome.out = ReadWhole(out.Get());
    outcome.err = ReadWhole(err.Get());
  }
  ::DeleteFileW(outPath.c_str());
  ::DeleteFileW(errPath.c_str());
  return outcome;
}

struct ProbeCase {
  const char* name;
  DWORD exitCode;
  const char* outStart;  // stdout begins with this
  const char* errStart;  // stderr begins with this; the C runtime's abort adds its own words
};

const ProbeCase kProbeCases[] = {
    {"out_of_memory", kAbortExitCode, "",
     "terminate called after throwing an instance of 'std::bad_alloc'\n  what():  std::bad_alloc\n"},
    {"nothrow_out_of_memory", 0, "nothrow gave null\nnothrow single gave null\nreturned\n", ""},
    {"vector_too_long", kAbortExitCode, "",
     "terminate called after throwing an instance of 'std::length_error'\n  what():  vector::reserve\n"},
    {"string_at", kAbortExitCode, "",
     "terminate called after throwing an instance of 'std::out_of_range'\n"
     "  what():  basic_string::at: __n (which is 5) >= this->size() (which is 2)\n"},
    {"string_substr", kAbortExitCode, "",
     "terminate called after throwing an instance of 'std::out_of_range'\n"
     "  what():  basic_string::substr: __pos (which is 5) > this->size() (which is 3)\n"},
    {"string_from_null", kAbortExitCode, "",
     "terminate called after throwing an instance of 'std::logic_error'\n"
     "  what():  basic_string: construction from null is not valid\n"},
    {"array_too_long", kAbortExitCode, "",
     "terminate called after throwing an instance of 'std::bad_alloc'\n  what():  std::bad_alloc\n"},
    {"bad_cast", kAbortExitCode, "",
     "terminate called after throwing an instance of 'std::bad_cast'\n  what():  std::bad_cast\n"},
    {"typeid_of_null", kAbortExitCode, "",
     "terminate called after throwing an instance of 'std::bad_typeid'\n  what():  std::bad_typeid\n"},
    {"terminate", kAbortExitCode, "before\n", "terminate called without an active exception\n"},
    {"statics", 0, "initialisations 1\n42 42 42 42 42 42 42 42 \nreturned\n", ""},
    {"thread_locals", 0,
     "6 0 3 0\n7 1 3 0\n8 2 3 0\n9 3 3 0\n10 4 3 0\n11 5 3 0\n12 6 3 0\n13 7 3 0\nmain 1000 0\nreturned\n", ""},
};

bool StartsWith(const std::string& text, const char* start) { return text.rfind(start, 0) == 0; }

TEST(ModuleRuntime, EndsAndBehavesAsTheLibrarysRuntime) {
  for (const ProbeCase& c : kProbeCases) {
    SCOPED_TRACE(c.name);
    const Outcome ours = RunProbe(L"runtime_probe_module.exe", c.name);
    const Outcome library = RunProbe(L"runtime_probe_library.exe", c.name);
    EXPECT_EQ(ours.exitCode, library.exitCode);
    EXPECT_EQ(ours.out, library.out);
    EXPECT_EQ(ours.err, library.err);
    EXPECT_EQ(ours.exitCode, c.exitCode);
    EXPECT_TRUE(StartsWith(ours.out, c.outStart)) << ours.out;
    EXPECT_TRUE(StartsWith(ours.err, c.errStart)) << ours.err;
  }
}

// The wrong case name answers 2 from both: the probe really tells its cases apart.
TEST(ModuleRuntime, ProbesRefuseAnUnknownCase) {
  EXPECT_EQ(RunProbe(L"runtime_probe_module.exe", "no_such_case").exitCode, 2u);
  EXPECT_EQ(RunProbe(L"runtime_probe_library.exe", "no_such_case").exitCode, 2u);
}

}  // namespace
