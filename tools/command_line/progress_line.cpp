/*
 * Formats progress text and decides when to print it. ProgressLine takes its start time and its
 * terminal check at construction; update() stores the count and hands it to report(), which limits
 * how often formatProgress is called. finish() prints the count of the last update(), even if the
 * report for it was held back.
 */
#include "tools/command_line/progress_line.h"

#include <unistd.h>

#include <cmath>

std::string formatDuration(double seconds) {
  // Rounding up before splitting lets the carry reach the minutes: 59.2 becomes 60 and prints as
  // "1:00". Negative input prints as "0:00".
  const long whole = static_cast<long>(std::ceil(seconds < 0 ? 0 : seconds));
  char text[32];
  if (whole >= 3600) {
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
  }
  return text;
}

std::string formatProgress(const std::string& label, long done, long total, const std::string& unit,
                           double elapsedSeconds, int barWidth) {
  // A total of 0 shows a full bar instead of dividing by zero. `done` has to stay within 0 to
  // `total`, since the rest of the bar is barWidth - filled cast to size_t.
  const double fraction = total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 1.0;
  const int filled = static_cast<int>(fraction * barWidth);
  std::string line = label + " [" + std::string(static_cast<size_t>(filled), '#') +
                     std::string(static_cast<size_t>(barWidth - filled), '-') + "] ";
  // Padding `done` to the width of `total` keeps the text after it from shifting as the count
  // grows.
  const int digits = static_cast<int>(std::to_string(total).size());
  char counts[96];
  std::snprintf(counts, sizeof counts, "%*ld/%ld %s", digits, done, total, unit.c_str());
  line += counts;
  if (done > 0 && elapsedSeconds > 0) {
    const double rate = static_cast<double>(done) / elapsedSeconds;
    char rateText[48];
    // Slow work reads better as seconds per step than as a small rate.
    if (rate >= 1.0) {
      std::snprintf(rateText, sizeof rateText, "  %.1f %s/s", rate, unit.c_str());
    } else {
      std::snprintf(rateText, sizeof rateText, "  %.2f s each", 1.0 / rate);
    }
    line += rateText;
    // With 300 of 600 done after 24 s the rate is 12.5, and the other 300 take 24 s: "0:24 left".
    line += "  " + formatDuration(static_cast<double>(total - done) / rate) + " left";
  }
  return line;
}

// lastReport_ copies start_, so start_ has to stay declared before it in the class.
ProgressLine::ProgressLine(std::string label, long total, std::string unit, std::FILE* stream)
    : label_(std::move(label)), total_(total), unit_(std::move(unit)), stream_(stream),
      terminal_(isatty(fileno(stream)) != 0), start_(std::chrono::steady_clock::now()),
      lastReport_(start_) {}

void ProgressLine::update(long done) {
  done_ = done;
  report(done, done == 1 || done == total_);
}

void ProgressLine::report(long done, bool force) {
  const auto now = std::chrono::steady_clock::now();
  const double sinceLast = std::chrono::duration<double>(now - lastReport_).count();
  if (!force && sinceLast < (terminal_ ? 0.1 : 5.0)) return;
  lastReport_ = now;
  reported_ = true;
  const double elapsed = std::chrono::duration<double>(now - start_).count();
  const std::string line = formatProgress(label_, done, total_, unit_, elapsed, terminal_ ? 30 : 20);
  if (terminal_) {
    // The carriage return goes back to the line's start and the escape sequence erases to its end,
    // so a shorter text leaves no remains of a longer one.
    std::fprintf(stream_, "\r%s\033[K", line.c_str());
  } else {
    std::fprintf(stream_, "%s\n", line.c_str());
  }
  std::fflush(stream_);
}

void ProgressLine::finish(bool completed) {
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  // The redrawn line has no newline of its own; without this the summary would continue on it.
  if (terminal_ && reported_) std::fputc('\n', stream_);
  std::fprintf(stream_, "%s: %ld of %ld %s %s in %s\n", label_.c_str(), done_, total_, unit_.c_str(),
               completed ? "done" : "done before stopping", formatDuration(elapsed).c_str());
  std::fflush(stream_);
}
