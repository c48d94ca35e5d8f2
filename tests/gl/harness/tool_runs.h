// Runs the tool's commands from tests: in this process with stderr and stdout captured, or
// the built program as a child process; and the scratch folders their files go to.
#pragma once

#include <string>
#include <vector>

struct CommandRun {
  int exitCode = -1;
  std::string err;
  std::string out;
};

using ToolCommand = int (*)(int argc, char** argv);

// Calls `command` with argv = {name, args...}.
CommandRun runInProcess(ToolCommand command, const std::string& name, std::vector<std::string> args);

// The built ombrevalisse-render program.
std::string toolProgramPath();

// A new empty folder under the test's temporary folder.
std::string makeScratchFolder(const std::string& stem);

// The names in `folder` (without "." and ".."), sorted.
std::vector<std::string> folderEntries(const std::string& folder);

// Removes `folder` and everything in it.
void removeFolder(const std::string& folder);

// The bytes of a file; empty if it cannot be read.
std::vector<unsigned char> readFileBytes(const std::string& path);

// "%.17g": a double written so that reading it back gives the same double.
std::string exactDecimal(double value);
