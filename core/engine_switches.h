// The engine's own switches on a setup program's command line, read the way the engine reads
// them, so the module's idea of an unattended run and of the chosen folder is the engine's:
//  - EngineSwitches: what the line asks of the engine
//  - ReadEngineSwitches: the line taken apart
#pragma once

#include <string_view>

namespace core {

struct EngineSwitches {
  // "/S" as a whole parameter, in capitals: the unattended run.
  bool silent = false;
  // "/D=" opening a parameter that follows a space; it takes the rest of the line.
  bool hasInstallFolder = false;
  // The text after "/D=", spaces included, unquoted and unchanged; a view into the line.
  std::wstring_view installFolder;
};

// The program's own name comes first and is skipped: up to its closing quote when it opens
// with one, else up to the first space. Parameters follow, separated by spaces; one that opens
// with a quote runs to the closing quote. "/S" counts only when a space or the end follows it
// ("/s", "/SILENT" and a quoted "/S" do not); "/D=" counts only after a space and ends the
// reading, since the folder takes the whole rest of the line.
EngineSwitches ReadEngineSwitches(std::wstring_view commandLine);

}  // namespace core
