/*
 * Calls a tool's entry point as a plain function, collecting its exit code and output, and handles
 * the scratch folders and files around such runs. Folder and file failures show up as empty
 * results, not as errors.
 */
#include "tests/gl/harness/tool_runs.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

CommandRun runInProcess(ToolCommand command, const std::string& name, std::vector<std::string> args) {
  args.insert(args.begin(), name);
  std::vector<char*> argv;
  // The pointers refer to the strings in `args`, which must not change until the command returns.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  CommandRun run;
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  run.exitCode = command(static_cast<int>(args.size()), argv.data());
  run.out = testing::internal::GetCapturedStdout();
  run.err = testing::internal::GetCapturedStderr();
  return run;
}

std::string toolProgramPath() {
#ifdef OMBREVALISSE_RENDER_PATH
  return OMBREVALISSE_RENDER_PATH;
#else
  return "ombrevalisse-render";
#endif
}

std::string makeScratchFolder(const std::string& stem) {
  std::string pattern = testing::TempDir() + stem + "-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // mkdtemp replaces the X's in place, hence the writable, null-terminated copy.
  if (mkdtemp(name.data()) == nullptr) return "";
  return name.data();
}

std::vector<std::string> folderEntries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

void removeFolder(const std::string& folder) {
  if (folder.empty()) return;
  for (const std::string& name : folderEntries(folder)) {
    const std::string path = folder + "/" + name;
    // remove() deletes files and empty folders; it fails on a folder with contents, which the
    // recursion then empties and removes.
    if (std::remove(path.c_str()) != 0) removeFolder(path);
  }
  std::remove(folder.c_str());
}

std::vector<unsigned char> readFileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), {});
}

std::string exactDecimal(double value) {
  // The longest result, such as -1.2345678901234567e-308, takes 24 characters and the null.
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}
