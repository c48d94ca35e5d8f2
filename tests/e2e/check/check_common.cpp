/*
 * Turns the command line into a map from name to text, and raw sound files into sample vectors
 * that can be averaged to mono and correlated. The number reader builds on the text lookup, and
 * the sample reader on the byte reader.
 */
#include "tests/e2e/check/check_common.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "tools/command_line/option_values.h"

int fail(const std::string& message) {
  std::fprintf(stderr, "e2e_check: %s\n", message.c_str());
  return 2;
}

Options parseOptions(int argc, char** argv) {
  Options options;
  // Pairs start at index 2, after the program and the command. A last name without a value is
  // dropped, and a repeated name keeps its last value.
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
  // An odd last byte is dropped: 5 bytes give 2 samples.
  std::vector<int16_t> samples(bytes.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    // The low byte comes first: bytes FE FF make 0xFFFE, which the cast turns into -2.
    samples[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
  return samples;
}

bool writeSamples(const std::string& path, const int16_t* samples, size_t count) {
  std::ofstream file(path, std::ios::binary);
  for (size_t i = 0; i < count; ++i) {
    const auto w = static_cast<uint16_t>(samples[i]);
    file.put(static_cast<char>(w & 0xFF));
    file.put(static_cast<char>(w >> 8));
  }
  // Closing flushes what is still buffered, so a failure of that last write also shows in the
  // result.
  file.close();
  return static_cast<bool>(file);
}

std::vector<float> toMono(const std::vector<int16_t>& samples) {
  std::vector<float> mono(samples.size() / 2);
  for (size_t i = 0; i < mono.size(); ++i) {
    mono[i] = 0.5f * (static_cast<float>(samples[2 * i]) + static_cast<float>(samples[2 * i + 1]));
  }
  return mono;
}

double correlation(const std::vector<float>& a, long ai, const std::vector<float>& b, long bi, long n) {
  // The -2 lies outside the range -1 to 1 of a real correlation, so it cannot be mistaken for one.
  if (ai < 0 || bi < 0 || ai + n > static_cast<long>(a.size()) || bi + n > static_cast<long>(b.size())) {
    return -2.0;
  }
  double ab = 0, aa = 0, bb = 0;
  for (long i = 0; i < n; ++i) {
    ab += static_cast<double>(a[ai + i]) * b[bi + i];
    aa += static_cast<double>(a[ai + i]) * a[ai + i];
    bb += static_cast<double>(b[bi + i]) * b[bi + i];
  }
  // Dividing by both energies cancels loudness: {1, 2} against {2, 4} gives 10 / sqrt(5 * 20) = 1.
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : -2.0;
}
