#include "tools/command_line/command_line.h"

#include <cstdio>

#ifndef OMBREVALISSE_VERSION
#define OMBREVALISSE_VERSION "unknown"
#endif

CommandLine::CommandLine(std::string command, std::string synopsis, std::string description)
    : command_(std::move(command)), synopsis_(std::move(synopsis)),
      app_(std::move(description), "ombrevalisse-render " + command_) {
  // Options are read as text and checked by the command, with messages of its own; the
  // parser only splits the words. Every option keeps every value it is given, so that a
  // repeated one can be refused below instead of silently taking the last.
  app_.allow_extras();
  app_.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app_.set_help_flag("-h,--help", "print this help and exit");
  app_.footer("usage: " + synopsis_);
}

void CommandLine::addValue(const std::string& name, std::string* value, const std::string& typeName,
                           const std::string& help) {
  app_.add_option(name, *value, help)->type_name(typeName);
}

void CommandLine::addFlag(const std::string& name, bool* value, const std::string& help) {
  app_.add_flag(name, *value, help);
  flags_.push_back(name);
}

std::optional<int> CommandLine::parse(int argc, char** argv, const std::vector<std::string>& required) {
  std::vector<std::string> words;
  for (int i = argc - 1; i >= 1; --i) words.emplace_back(argv[i]);  // CLI11 takes them reversed
  // A flag is given or not: CLI11 would read --mute=0 as not given and --mute=2 as given.
  for (const std::string& word : words) {
    for (const std::string& flag : flags_) {
      if (word.rfind(flag + "=", 0) == 0) return usageError(flag + " takes no value");
    }
  }
  try {
    app_.parse(words);
  } catch (const CLI::CallForHelp&) {
    std::fputs(app_.help().c_str(), stdout);
    return 0;
  } catch (const CLI::ParseError& e) {
    return usageError(e.what());
  }
  for (const std::string& word : app_.remaining()) {
    if (word.size() > 1 && word[0] == '-') {
      const std::string name = word.substr(0, word.find('='));
      return usageError("unknown option " + name);
    }
    return usageError("unexpected argument \"" + word + "\"");
  }
  for (const CLI::Option* option : app_.get_options()) {
    if (option->count() > 1) return usageError(option->get_name() + " is given more than once");
  }
  for (const std::string& name : required) {
    if (!given(name)) return usageError(name + " is required");
  }
  return std::nullopt;
}

bool CommandLine::given(const std::string& name) const { return app_.count(name) > 0; }

int CommandLine::usageError(const std::string& problem) const {
  std::fprintf(stderr, "ombrevalisse-render %s: %s\nusage: %s\n", command_.c_str(), problem.c_str(),
               synopsis_.c_str());
  return 2;
}

int CommandLine::runtimeError(const std::string& problem) const {
  std::fprintf(stderr, "ombrevalisse-render %s: %s\n", command_.c_str(), problem.c_str());
  return 1;
}

const char* toolVersion() { return OMBREVALISSE_VERSION; }
