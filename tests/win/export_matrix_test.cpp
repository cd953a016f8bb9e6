// Every service export under the host string sizes 16, 1,024 and 8,192, with arguments of each
// length that meets a boundary: the empty text, the string size and its neighbours, 40,000
// characters, and each buffer size the export uses and its neighbours. Stack nodes, host
// buffers and the variables block end at guard pages; a sentinel node lies below the
// arguments. After every call:
//  - no fault in guarded memory, and no crash (one is printed with the call that made it)
//  - the export's stack effect: its arguments popped and freed once each, its results pushed
//    on the sentinel, each terminated within the string size, no node left behind
//  - WOW64 file-system redirection on again for the calling thread
//  - the current folder (a scratch folder of canary files) untouched
// What the exports act on lies in the test's own folders and keys: special folders answered
// with scratch folders, both registry roots redirected to a test key, process names nobody has.
//
// In this file:
//  - argument kinds and their texts
//  - the table of exports (a row per export; the window exports have their own tests)
//  - the environment: redirected registry, redirection probe, the module's export names
//  - the run and its checks
#include <windows.h>

#include <shlobj.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <cwchar>
#include <set>
#include <string>
#include <vector>

#include "tests/win/debug_capture.h"
#include "tests/win/fake_host.h"
#include "tests/win/guarded_memory.h"
#include "tests/win/pending_renames.h"
#include "tests/win/redirected_registry.h"
#include "tests/win/scratch.h"

namespace {

constexpr int kStringSizes[] = {16, 1024, 8192};
constexpr std::size_t kLongArgument = 40000;
// A node's text and its four spare bytes: what a host that does not cut can fill.
constexpr std::size_t kSpareUnits = 2;
constexpr wchar_t kSentinelText[] = L"matrix-sentinel";

// ---- argument kinds and their texts ----

enum class Kind { Path, FileName, Name, ProcessName, Version, Number, KeyPath, Text };

// Fills `length` code units by repeating `unit`.
std::wstring Repeat(const std::wstring& unit, std::size_t length) {
  std::wstring text;
  text.reserve(length);
  while (text.size() < length) text += unit;
  text.resize(length);
  return text;
}

class Arguments {
 public:
  explicit Arguments(std::wstring work) : work_(std::move(work)) {}

  // A text of exactly `length` code units of the kind. Paths lie in the work folder (folders
  // of 100 characters), or, too short for that, are relative names in the current folder.
  std::wstring Of(Kind kind, std::size_t length) const {
    switch (kind) {
      case Kind::Path: {
        if (length < work_.size() + 2) return std::wstring(length, L'a');
        std::wstring path = work_;
        while (path.size() < length) path += L"\\" + std::wstring(100, L'a');
        path.resize(length);
        if (path.back() == L'\\') path.back() = L'b';
        return path;
      }
      case Kind::FileName: return Repeat(L"vantrime_cl7_-bamboo_1.exe", length);
      case Kind::Name: return Repeat(L"n", length);
      case Kind::ProcessName: return length == 0 ? L"" : Repeat(L"vovavizo-nobody-", length);
      case Kind::Version: return Repeat(L"10.", length);
      case Kind::Number: return Repeat(L"1234567890", length);
      case Kind::KeyPath: return Repeat(L"VoVavizoMatrix\\k", length);
      case Kind::Text: return Repeat(L"t输/s ", length);
    }
    return L"";
  }

  // An ordinary value, for the arguments a case does not stretch.
  std::wstring Plain(Kind kind) const {
    switch (kind) {
      case Kind::Path: return work_ + L"\\plain.txt";
      case Kind::FileName: return L"vantrime_ch042_pk7.exe";
      case Kind::Name: return L"2.0.0.1";
      case Kind::ProcessName: return L"vovavizo-nobody.exe";
      case Kind::Version: return L"1.0.0.1";
      case Kind::Number: return L"12";
      case Kind::KeyPath: return L"VoVavizoMatrix\\plain";
      case Kind::Text: return L"plain";
    }
    return L"";
  }

 private:
  std::wstring work_;
};

// ---- the table of exports ----

// How the export is called: the plug-in form by name, or one of the four native primitives.
enum class Form { Plugin, PushInt, PopInt, PushString, PopString };
// What a row needs in place before each call.
enum class Setup { None, ProductKeys, NoSharedDataFolder };

struct Row {
  const char* name;
  std::vector<Kind> pops;            // stack arguments, the first popped first
  int pushes;                        // results left on the stack
  std::vector<std::size_t> buffers;  // capacities the export pops into or builds in
  Form form = Form::Plugin;
  Setup setup = Setup::None;
};

constexpr char kSetRtlSymbol[] = "?SetRTL@@YAXPAUHWND__@@HPA_WPAPAU_stack_t@@PAUextra_parameters@@@Z";

const Row kRows[] = {
    // The frame and its stack primitives.
    {"Init", {}, 0, {}},
    {kSetRtlSymbol, {Kind::Number}, 0, {128}},
    {"OutPutMyString", {Kind::Text, Kind::Text}, 0, {260}},
    {"PushInt", {}, 1, {}, Form::PushInt},
    {"PopInt", {Kind::Number}, 0, {128}, Form::PopInt},
    {"PushString", {}, 1, {1024}, Form::PushString},  // its lengths are its parameter's
    {"PopString", {Kind::Text}, 0, {}, Form::PopString},
    // Versions and names.
    {"CompareVersion", {Kind::Version, Kind::Version}, 1, {260}},
    {"GetChannelNumber", {Kind::Text, Kind::FileName}, 2, {1024, 260}},
    {"GetChannelId", {}, 1, {}},
    {"GetChannelIdForName", {Kind::FileName}, 1, {260}},
    {"GetPackageId", {Kind::FileName}, 1, {260}},
    {"GetPageType", {Kind::FileName}, 1, {260}},
    {"GetCmdLine", {}, 1, {}},
    {"SaveVipNum", {}, 0, {}},
    // Files and folders.
    {"CopyFileTo", {Kind::Path, Kind::Path}, 0, {1024, 1204}},
    {"CopyFolderTo", {Kind::Path, Kind::Path}, 0, {260, 1024, 1204}},
    {"DeleteFileNext", {Kind::Path}, 0, {260}},
    {"DeleteFolderNext", {Kind::Path}, 0, {260}},
    {"RenameFile", {Kind::Path}, 0, {1024}},
    {"CleanOldFolder", {Kind::Name, Kind::Name}, 0, {260}, Form::Plugin, Setup::NoSharedDataFolder},
    {"MoveFileToSystemx64", {Kind::Path}, 0, {1024, 260}},
    {"DeleteFileFromSystemx64", {}, 0, {}},
    {"GetSytemDir", {}, 1, {}},
    {"GetSytemX86Dir", {}, 1, {}},
    // Shortcuts.
    {"SlientCreateStartMenuLink", {Kind::Path}, 0, {1024, 260}},
    {"SlientCreateDesktopLink", {Kind::Name}, 0, {100}},
    {"DeleteStartMenuLink", {}, 0, {}},
    {"DeleteDesktopLink", {}, 0, {}},
    {"GetStartMenuPath", {}, 1, {}},
    // Registry.
    {"CleanOldVersion", {Kind::Name, Kind::Name}, 0, {260, 255}, Form::Plugin, Setup::ProductKeys},
    {"UninstallServer", {Kind::Text, Kind::Text}, 1, {260}, Form::Plugin, Setup::ProductKeys},
    {"DeleteStartkey", {Kind::KeyPath}, 0, {260}},
    {"NeedReboot", {}, 1, {}},
    {"GetServiceUninstall", {Kind::Text}, 1, {260}},
    // Processes and folders.
    {"KillProc", {Kind::ProcessName}, 0, {260}},
    {"GetProgramDataDir", {}, 1, {}},
    {"GetUserTempPath", {}, 1, {}},
    // Script callbacks: the hooks store or drop a function address; the message number.
    {"OnSetup", {Kind::Number}, 0, {128}},
    {"OnSetupPost", {Kind::Number}, 0, {128}},
    {"OnUninstall", {Kind::Number}, 0, {128}},
    {"OnRepair", {Kind::Number}, 0, {128}},
    {"OnInstallRecSoft", {Kind::Number}, 0, {128}},
    {"GetCallbackMsg", {}, 1, {}},
    {"GetCallbackWnd", {}, 1, {}},  // "0": no install window is open
    {"InstallFinishNUI", {Kind::Text, Kind::Text, Kind::Text, Kind::Text, Kind::Text}, 0, {}},
    // Recommended software: fixed answers, nothing kept.
    {"GetRecSoftUrl", {}, 1, {}},
    {"GetRecSoftFileName", {}, 1, {}},
    {"GetRecSoftMd5", {}, 1, {}},
    {"GetCurrRecSoft", {}, 1, {}},
    {"GetNeedCalculateMd5", {}, 1, {}},
    {"GoToNextRecSoft", {}, 1, {}},
    {"GetSrcSoftID", {}, 1, {}},
    {"SetRecSoftUrl", {Kind::Text}, 0, {260}},
    {"SetSrcRecSoft", {Kind::Number}, 0, {128}},
};

// The window exports, called here with no window open: each then answers as its reference
// says for that case (SetProgress, InstallFinish and SetUninstProgress only pop, GetInstDir
// pushes "", GetCheckValue the code or "0", CreateStartMenuLink makes no link, UninstallFinish
// records the time, into the redirected registry). Their tests with a window are their own.
const Row kWindowRows[] = {
    {"SetProgress", {Kind::Number}, 0, {128}},
    {"InstallFinish", {Kind::Text, Kind::Text, Kind::Text, Kind::Text, Kind::Text}, 0, {}},
    {"GetCheckValue", {Kind::Number}, 1, {128}},
    {"GetInstDir", {}, 1, {}},
    {"CreateStartMenuLink", {}, 0, {}},
    {"SetUninstProgress", {Kind::Number}, 0, {128}},
    {"UninstallFinish", {Kind::Text, Kind::Text, Kind::Text}, 0, {}},
};
// The window exports that open a window and run it until a user ends it: not called here.
const char* const kShowExports[] = {"ShowInstall", "ShowUnInstall"};

// ---- the environment ----

// A marker file in the native system folder only: seen through this thread's system32 exactly
// when WOW64 redirection is off.
class RedirectionProbe {
 public:
  RedirectionProbe() {
    BOOL wow64 = FALSE;
    ::IsWow64Process(::GetCurrentProcess(), &wow64);
    wchar_t folder[MAX_PATH] = {};
    ::GetSystemDirectoryW(folder, MAX_PATH);
    marker_ = std::wstring(folder) + L"\\vovavizo-matrix-" + std::to_wstring(::GetCurrentProcessId()) + L".probe";
    if (!wow64) return;
    PVOID saved = nullptr;
    if (!::Wow64DisableWow64FsRedirection(&saved)) return;
    made_ = scratch::WriteFileAt(marker_, "native");
    const bool seenNatively = ::GetFileAttributesW(marker_.c_str()) != INVALID_FILE_ATTRIBUTES;
    ::Wow64RevertWow64FsRedirection(saved);
    usable_ = made_ && seenNatively && RedirectionOn();
  }
  ~RedirectionProbe() {
    if (!made_) return;
    PVOID saved = nullptr;
    ::Wow64DisableWow64FsRedirection(&saved);
    ::DeleteFileW(marker_.c_str());
    ::Wow64RevertWow64FsRedirection(saved);
  }
  // False on a 32-bit system, where there is no redirection to look at.
  bool Usable() const { return usable_; }
  bool RedirectionOn() const { return ::GetFileAttributesW(marker_.c_str()) == INVALID_FILE_ATTRIBUTES; }

 private:
  std::wstring marker_;
  bool made_ = false;
  bool usable_ = false;
};

// The module, with its special folders answered by folders under `work` and its registry roots
// redirected to a test key.
struct Surroundings {
  explicit Surroundings(const std::wstring& work)
      : module(::LoadLibraryW(L"VoVavizo.dll")),
        folders(module, work),
        registry(module, L"Software\\VoVavizoMatrix-" + std::to_wstring(::GetCurrentProcessId())) {}
  bool Ready() const { return module != nullptr && folders.Hooked() && registry.Ready(); }

  HMODULE module;
  RedirectedFolderLookup folders;
  RedirectedRegistry registry;
};

std::vector<std::string> ExportNames(HMODULE module) {
  auto* base = reinterpret_cast<const BYTE*>(module);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const auto& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + directory.VirtualAddress);
  const auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
  std::vector<std::string> result;
  for (DWORD i = 0; i < exports->NumberOfNames; ++i) result.emplace_back(reinterpret_cast<const char*>(base + names[i]));
  return result;
}

bool SharedDataFolderExists() { return scratch::PathExists(L"C:\\ProgramData\\vantrime"); }

// ---- the run and its checks ----

// The lengths of one row at one string size, each with the units a host that does not cut
// writes for it; lengths that write the same units are one case.
std::vector<std::size_t> LengthsFor(const Row& row, int stringSize) {
  const std::size_t size = static_cast<std::size_t>(stringSize);
  std::vector<std::size_t> wanted = {0, size - 1, size, size + 1, kLongArgument};
  for (std::size_t buffer : row.buffers) {
    for (std::size_t length : {buffer - 1, buffer, buffer + 1}) wanted.push_back(length);
  }
  std::sort(wanted.begin(), wanted.end());
  std::vector<std::size_t> lengths;
  std::set<std::size_t> written;
  for (std::size_t length : wanted) {
    // PushString's parameter is a buffer of its own length; stack texts stop at the node.
    const std::size_t units = row.form == Form::PushString ? length : std::min(length, size + kSpareUnits);
    if (written.insert(units).second) lengths.push_back(length);
  }
  return lengths;
}

class ExportMatrix : public ::testing::Test {
 protected:
  // One call: `texts` are the row's stack arguments (or PushString's parameter) in pop order.
  void RunCall(const Row& row, int stringSize, const std::vector<std::wstring>& texts, const std::string& label);

  scratch::CanaryCurrentFolder current_;
  scratch::ScratchFolder work_{L"matrix"};
  pending::Snapshot pending_;
  std::size_t calls_ = 0;
  std::size_t failedCalls_ = 0;
  GuardedNodes* nodes_ = nullptr;
  FaultWatch* watch_ = nullptr;
  FakeHost* host_ = nullptr;
  RedirectedRegistry* registry_ = nullptr;
  RedirectionProbe probe_;
  bool sharedDataFolderWasAbsent_ = !SharedDataFolderExists();
};

std::string Describe(const Row& row, int stringSize) {
  return std::string(std::strcmp(row.name, kSetRtlSymbol) == 0 ? "SetRTL (decorated)" : row.name) + ", string size " +
         std::to_string(stringSize);
}

void ExportMatrix::RunCall(const Row& row, int stringSize, const std::vector<std::wstring>& texts,
                           const std::string& label) {
  ++calls_;
  if (row.setup == Setup::ProductKeys) registry_->MakeProductKeys();
  const std::size_t size = static_cast<std::size_t>(stringSize);
  host_->Push(kSentinelText);
  stack_t* const sentinel = host_->Top();
  std::vector<const stack_t*> arguments;
  const bool stackArguments = row.form != Form::PushString;
  if (stackArguments) {
    for (auto it = texts.rbegin(); it != texts.rend(); ++it) arguments.push_back(host_->PushFilling(*it));
  }
  watch_->Label(label);

  std::vector<std::string> problems;
  wchar_t* hostBuffer = nullptr;
  switch (row.form) {
    case Form::Plugin:
      host_->Call(row.name);
      break;
    case Form::PushInt:
      reinterpret_cast<void(__cdecl*)(int)>(host_->Find(row.name))(INT_MIN);
      break;
    case Form::PopInt:
      reinterpret_cast<int(__cdecl*)()>(host_->Find(row.name))();
      break;
    case Form::PushString: {
      hostBuffer = nodes_->AllocateBuffer(texts[0].size() + 1);
      std::wmemcpy(hostBuffer, texts[0].c_str(), texts[0].size() + 1);
      reinterpret_cast<void(__cdecl*)(const wchar_t*)>(host_->Find(row.name))(hostBuffer);
      break;
    }
    case Form::PopString: {
      hostBuffer = nodes_->AllocateBuffer(size);  // the g_stringsize characters the caller promises
      if (reinterpret_cast<int(__cdecl*)(wchar_t*)>(host_->Find(row.name))(hostBuffer) != 0) {
        problems.push_back("PopString found nothing to pop");
      }
      if (::wcsnlen(hostBuffer, size) >= size) problems.push_back("PopString's result is not terminated within the string size");
      break;
    }
  }

  for (const auto& fault : watch_->TakeFaults()) problems.push_back("fault: " + fault);
  for (const auto& problem : nodes_->TakeProblems()) problems.push_back(problem);

  // The stack from the top: the results, then the sentinel, then nothing. No node is read
  // before the tracker vouches for it.
  std::vector<const stack_t*> results;
  std::vector<const stack_t*> onStack;
  const stack_t* node = host_->Top();
  bool broken = false;
  while (node != nullptr && node != sentinel) {
    if (!nodes_->IsTracked(node) || !nodes_->IsLive(node)) {
      problems.push_back(nodes_->IsTracked(node) ? "the stack holds a freed node"
                                                 : "the stack holds a node not made by GlobalAlloc(GPTR, node size)");
      broken = true;
      break;
    }
    onStack.push_back(node);
    if (std::find(arguments.begin(), arguments.end(), node) != arguments.end()) {
      problems.push_back("an argument is still on the stack");
    } else if (nodes_->MakerOf(node) == GuardedNodes::Maker::Module) {
      results.push_back(node);
    } else {
      problems.push_back("a node of the host above the sentinel that is no argument");
    }
    node = node->next;
  }
  if (!broken) {
    if (node != sentinel) {
      problems.push_back("the sentinel below the arguments was popped");
    } else if (sentinel->next != nullptr || std::wcscmp(sentinel->text, kSentinelText) != 0) {
      problems.push_back("the sentinel was changed");
    }
  }
  if (!broken && static_cast<int>(results.size()) != row.pushes) {
    problems.push_back("pushed " + std::to_string(results.size()) + " results instead of " + std::to_string(row.pushes));
  }
  for (const stack_t* result : results) {
    if (::wcsnlen(result->text, size) >= size) problems.push_back("a pushed text is not terminated within the string size");
  }
  if (row.form == Form::PushString && results.size() == 1 &&
      std::wstring(results[0]->text) != texts[0].substr(0, size - 1)) {
    problems.push_back("PushString pushed another text than its parameter cut to the string size");
  }
  for (const stack_t* argument : arguments) {
    const int frees = nodes_->ModuleFreesOf(argument);
    if (nodes_->IsLive(argument)) {
      // One still on the stack was named above.
      if (frees == 0 && std::find(onStack.begin(), onStack.end(), argument) == onStack.end()) {
        problems.push_back("an argument node was taken off the stack but never freed");
      }
    } else if (frees != 1) {
      problems.push_back("an argument node was freed " + std::to_string(frees) + " times by the module");
    }
  }
  for (const stack_t* live : nodes_->LiveNodes()) {
    const bool accounted = live == sentinel || std::find(results.begin(), results.end(), live) != results.end() ||
                           std::find(arguments.begin(), arguments.end(), live) != arguments.end();
    if (!accounted) problems.push_back("a node made during the call was left off the stack (leaked)");
  }
  if (probe_.Usable() && !probe_.RedirectionOn()) problems.push_back("WOW64 redirection is still off for this thread");
  if (const std::wstring damage = current_.Damage(); !damage.empty()) {
    problems.push_back("the current folder was changed: " + testing::PrintToString(damage));
    current_.Refill();
  }
  if (row.setup == Setup::NoSharedDataFolder && SharedDataFolderExists()) {
    problems.push_back("the shared data folder came into being");
  }

  if (!problems.empty()) {
    ++failedCalls_;
    std::string text;
    for (const auto& problem : problems) text += "\n    " + problem;
    ADD_FAILURE() << label << text;
  }
  if (broken) {
    host_->AbandonStack();
  } else {
    host_->Drain();
  }
  nodes_->ReleaseFreed();
}

TEST_F(ExportMatrix, EveryServiceExportHasARow) {
  FakeHost host;
  std::set<std::string> known;
  for (const auto& row : kRows) known.insert(row.name);
  for (const auto& row : kWindowRows) known.insert(row.name);
  for (const char* name : kShowExports) known.insert(name);
  for (const auto& name : ExportNames(host.Module())) {
    EXPECT_TRUE(known.count(name) != 0) << name << " is exported but has no row in the matrix";
  }
}

TEST_F(ExportMatrix, EveryExportAtEveryStringSizeAndBoundaryLength) {
  ASSERT_TRUE(current_.Moved());
  if (!probe_.Usable()) std::printf("(32-bit system: redirection is not checked)\n");
  const auto started = std::chrono::steady_clock::now();
  const Arguments argumentTexts(work_.path());
  Surroundings surroundings(work_.path());
  ASSERT_TRUE(surroundings.Ready());
  const HMODULE module = surroundings.module;
  RedirectedRegistry& registry = surroundings.registry;
  registry_ = &registry;

  for (int stringSize : kStringSizes) {
    GuardedNodes nodes(module, stringSize);
    ASSERT_TRUE(nodes.Hooked());
    FaultWatch watch(nodes);
    FakeHost host(stringSize, L"VoVavizo.dll", &nodes);
    host.Init();
    nodes_ = &nodes;
    watch_ = &watch;
    host_ = &host;
    std::vector<const Row*> rows;
    for (const Row& row : kRows) rows.push_back(&row);
    for (const Row& row : kWindowRows) rows.push_back(&row);
    for (const Row* const rowPointer : rows) {
      const Row& row = *rowPointer;
      if (row.setup == Setup::NoSharedDataFolder && !sharedDataFolderWasAbsent_) {
        std::printf("skipped %s: the shared data folder exists on this machine\n", row.name);
        continue;
      }
      const std::string name = Describe(row, stringSize);
      const std::vector<Kind> kinds = row.form == Form::PushString ? std::vector<Kind>{Kind::Text} : row.pops;
      if (kinds.empty()) {
        RunCall(row, stringSize, {}, name);
        continue;
      }
      for (std::size_t length : LengthsFor(row, stringSize)) {
        const std::string lengthText = std::to_string(length);
        std::vector<std::wstring> all;
        for (Kind kind : kinds) all.push_back(argumentTexts.Of(kind, length));
        RunCall(row, stringSize, all, name + ", every argument " + lengthText + " long");
        if (kinds.size() < 2) continue;
        for (std::size_t stretched = 0; stretched < kinds.size(); ++stretched) {
          std::vector<std::wstring> texts;
          for (std::size_t i = 0; i < kinds.size(); ++i) {
            texts.push_back(i == stretched ? all[i] : argumentTexts.Plain(kinds[i]));
          }
          RunCall(row, stringSize, texts,
                  name + ", argument " + std::to_string(stretched + 1) + " " + lengthText + " long");
        }
      }
    }
    host_ = nullptr;
    watch_ = nullptr;
    nodes_ = nullptr;
  }
  registry_ = nullptr;
  EXPECT_TRUE(registry.HoldsUninstallTime()) << "UninstallFinish wrote its time past the redirected registry";
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("%zu calls, %zu with problems, %.2f s\n", calls_, failedCalls_, seconds);
}

// The answers of the window exports when no window is open, one call each, over the same
// guarded nodes: what a script's function gets once the user has closed the window.
TEST_F(ExportMatrix, WindowExportsWithoutAWindowGiveTheirNoWindowAnswers) {
  Surroundings surroundings(work_.path());
  ASSERT_TRUE(surroundings.Ready());
  const HMODULE module = surroundings.module;
  RedirectedRegistry& registry = surroundings.registry;
  GuardedNodes nodes(module, 1024);
  ASSERT_TRUE(nodes.Hooked());
  FakeHost host(1024, L"VoVavizo.dll", &nodes);
  host.Init();
  using Stack = std::vector<std::wstring>;
  const auto call = [&](const char* name, std::initializer_list<std::wstring> arguments) {
    host.Push(kSentinelText);
    host.PushMany(arguments);
    host.Call(name);
    const Stack left = host.Drain();
    EXPECT_TRUE(nodes.TakeProblems().empty()) << name;
    nodes.ReleaseFreed();
    return left;
  };
  EXPECT_EQ(call("SetProgress", {L"45"}), (Stack{kSentinelText}));
  EXPECT_EQ(call("InstallFinish", {L"a", L"b", L"c", L"d", L"e"}), (Stack{kSentinelText}));
  EXPECT_EQ(call("SetUninstProgress", {L"30"}), (Stack{kSentinelText}));
  EXPECT_EQ(call("GetInstDir", {}), (Stack{L"", kSentinelText}));
  EXPECT_EQ(call("GetCheckValue", {L"2003"}), (Stack{L"0", kSentinelText}));
  EXPECT_EQ(call("GetCheckValue", {L"3000"}), (Stack{L"0", kSentinelText}));
  EXPECT_EQ(call("GetCheckValue", {L"2004"}), (Stack{L"2004", kSentinelText}));
  EXPECT_EQ(call("GetCallbackWnd", {}), (Stack{L"0", kSentinelText}));
  EXPECT_EQ(call("CreateStartMenuLink", {}), (Stack{kSentinelText}));
  EXPECT_TRUE(scratch::EntryNames(RedirectedFolderLookup::FolderOf(CSIDL_COMMON_PROGRAMS)).empty())
      << "CreateStartMenuLink made a link with no install window";
  EXPECT_FALSE(registry.HoldsUninstallTime());
  EXPECT_EQ(call("UninstallFinish", {L"a", L"b", L"c"}), (Stack{kSentinelText}));
  EXPECT_TRUE(registry.HoldsUninstallTime()) << "UninstallFinish recorded no time without a window";
}

}  // namespace
