// Progress of long work on stderr: on a terminal one line that is redrawn in place with a
// bar, the steps done of the total, the rate and the time left; otherwise (a log, a pipe) a
// plain line every few seconds.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

// The text of one progress report, without line ending: for example
// "video [##########----------]  300/600 frames  12.5 fps  0:24 left".
std::string formatProgress(const std::string& label, long done, long total, const std::string& unit,
                           double elapsedSeconds, int barWidth);

// "1:05", "1:02:03": a duration in whole seconds, rounded up.
std::string formatDuration(double seconds);

class ProgressLine {
 public:
  // `unit` names the steps ("frames", "blocks"). Reports go to `stream`; whether it is a
  // terminal decides between the redrawn line and the periodic ones.
  ProgressLine(std::string label, long total, std::string unit, std::FILE* stream = stderr);

  // Reports `done` steps, at most every tenth of a second on a terminal and every five
  // seconds otherwise (and always at the first and last step).
  void update(long done);

  // Ends the line with the elapsed time; `completed` false says the work stopped early.
  void finish(bool completed);

 private:
  void report(long done, bool force);

  std::string label_;
  long total_;
  std::string unit_;
  std::FILE* stream_;
  bool terminal_;
  long done_ = 0;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastReport_;
  bool reported_ = false;
};
