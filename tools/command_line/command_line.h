// One command's command line: its options parsed by CLI11 as text and then checked by the
// command, so that every mistake gets one line that names the option and the rule, and a
// usage line.
#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <vector>

// One command of the tool: its name, its one-line synopsis and its CLI11 description.
class CommandLine {
 public:
  CommandLine(std::string command, std::string synopsis, std::string description);

  CLI::App& app() { return app_; }

  // An option taking a value, read as text (checked by the command itself).
  void addValue(const std::string& name, std::string* value, const std::string& typeName,
                const std::string& help);
  // A flag: given or not, never with a value (--name=value is a usage error).
  void addFlag(const std::string& name, bool* value, const std::string& help);

  // Parses argv (argv[0] is the command's name). Returns nothing when the command should go
  // on, or the exit code: 0 after printing the help to stdout, 2 after printing a usage
  // error. Unknown options, stray arguments, repeated options and missing `required` ones
  // are errors.
  std::optional<int> parse(int argc, char** argv, const std::vector<std::string>& required);

  // Prints "ombrevalisse-render COMMAND: problem" and the synopsis to stderr; returns 2.
  int usageError(const std::string& problem) const;
  // Prints "ombrevalisse-render COMMAND: problem" to stderr; returns 1.
  int runtimeError(const std::string& problem) const;

  // Whether the option was given.
  bool given(const std::string& name) const;

 private:
  std::string command_;
  std::string synopsis_;
  CLI::App app_;
  std::vector<std::string> flags_;
};

// The tool's version, as --version prints it.
const char* toolVersion();
