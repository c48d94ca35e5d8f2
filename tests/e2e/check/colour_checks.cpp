// The colour check: which colour fills a box of a screenshot, and how much of it.
#include <algorithm>
#include <cstdio>
#include <map>

#include "tests/e2e/check/check_commands.h"
#include "tools/command_line/option_values.h"

// Prints the most frequent colour of the box and the share of the box's pixels that have
// it, as "R G B SHARE" (SHARE from 0 to 1).
int boxColourCommand(const Options& options) {
  const auto path = option(options, "--image");
  const auto size = parseFrameSize(option(options, "--size").value_or(""));
  const std::string box = option(options, "--box").value_or("");
  int x = 0, y = 0, bw = 0, bh = 0;
  if (!path || !size || std::sscanf(box.c_str(), "%d,%d,%d,%d", &x, &y, &bw, &bh) != 4) {
    return fail("box-colour needs --image FILE.rgb --size WxH --box X,Y,W,H");
  }
  const std::vector<uint8_t> rgb = readBytes(*path);
  if (rgb.size() != static_cast<size_t>(size->width) * size->height * 3) {
    return fail("image " + *path + " does not hold " + std::to_string(size->width) + "x" +
                std::to_string(size->height) + " RGB pixels");
  }
  std::map<uint32_t, int> counts;
  int pixels = 0;
  for (int j = std::max(y, 0); j < std::min(y + bh, size->height); ++j) {
    for (int i = std::max(x, 0); i < std::min(x + bw, size->width); ++i) {
      const uint8_t* p = &rgb[3 * (static_cast<size_t>(j) * size->width + i)];
      ++counts[(uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]];
      ++pixels;
    }
  }
  if (pixels == 0) return fail("box-colour: the box lies outside the image");
  const auto most = std::max_element(counts.begin(), counts.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
  std::printf("%u %u %u %.4f\n", most->first >> 16, (most->first >> 8) & 0xFF, most->first & 0xFF,
              static_cast<double>(most->second) / pixels);
  return 0;
}
