#include "tests/e2e/check/check_common.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "tools/command_line.h"

int fail(const std::string& message) {
  std::fprintf(stderr, "e2e_check: %s\n", message.c_str());
  return 2;
}

Options parseOptions(int argc, char** argv) {
  Options options;
  for (int i = 2; i + 1 < argc; i += 2) options[argv[i]] = argv[i + 1];
  return options;
}

std::optional<std::string> option(const Options& options, const std::string& name) {
  const auto found = options.find(name);
  if (found == options.end()) return std::nullopt;
  return found->second;
}

std::optional<double> numberOption(const Options& options, const std::string& name,
                                   std::optional<double> fallback) {
  const auto value = option(options, name);
  return value ? parseNumber(*value) : fallback;
}

std::vector<uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<int16_t> readSamples(const std::string& path) {
  const std::vector<uint8_t> bytes = readBytes(path);
  std::vector<int16_t> samples(bytes.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
  return samples;
}

std::vector<float> toMono(const std::vector<int16_t>& samples) {
  std::vector<float> mono(samples.size() / 2);
  for (size_t i = 0; i < mono.size(); ++i) {
    mono[i] = 0.5f * (static_cast<float>(samples[2 * i]) + static_cast<float>(samples[2 * i + 1]));
  }
  return mono;
}
