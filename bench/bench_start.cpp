// A whole orvela-convert process on a one-line text, its tables read from the cache folder
// (warmed by a first run that is not timed), against the floor of starting the same program
// for --version: what a start costs beyond loading the program. Filtering standard input,
// so that no flush to disk weighs on either; the median of many runs, in milliseconds.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/child_process.h"
#include "bench/registry.h"

namespace orvela::bench {
namespace {

constexpr int kRuns = 31;

// Seconds from start to end of argv with standard input from `input`; -1 when it fails.
double Run(const std::vector<std::string>& argv, const std::string& input) {
  const Child child = RunChild(argv, input);
  if (!WIFEXITED(child.status) || WEXITSTATUS(child.status) != 0) return -1;
  return child.seconds;
}

double MedianMs(const std::vector<std::string>& argv, const std::string& input) {
  std::vector<double> times;
  for (int i = 0; i < kRuns; ++i) {
    const double t = Run(argv, input);
    if (t < 0) return -1;
    times.push_back(t * 1e3);
  }
  std::nth_element(times.begin(), times.begin() + kRuns / 2, times.end());
  return times[kRuns / 2];
}

void StartLine(const char* mode, const char* line) {
  const std::string program = BesideBench("orvela-convert");
  const std::filesystem::path input =
      std::filesystem::temp_directory_path() / ("orvela-bench-start-" + std::to_string(::getpid()));
  std::FILE* f = std::fopen(input.c_str(), "wb");
  if (!f) {
    std::printf("start-%s: cannot write %s\n", mode, input.c_str());
    return;
  }
  std::fputs(line, f);
  std::fclose(f);
  const std::vector<std::string> convert{program, "--mode", mode, "-"};
  Run(convert, input);  // builds and keeps the tables, if no run has yet
  const double orvela = MedianMs(convert, input);
  const double floor = MedianMs({program, "--version"}, input);
  std::filesystem::remove(input);
  if (orvela < 0 || floor < 0) {
    std::printf("start-%s: failed to run %s\n", mode, program.c_str());
    return;
  }
  std::printf("start-%s orvela=%.1f floor=%.1f ratio=%.1f\n", mode, orvela, floor, orvela / floor);
}

// A simplified line in UTF-8, and in cp936 ("头发和皇后在互联网上用鼠标。").
const Register kStartUtf8s2t("start-utf8s2t", 60, [] {
  StartLine("utf8s2t",
            "\xE5\xA4\xB4\xE5\x8F\x91\xE5\x92\x8C\xE7\x9A\x87\xE5\x90\x8E\xE5\x9C\xA8\xE4\xBA"
            "\x92\xE8\x81\x94\xE7\xBD\x91\xE4\xB8\x8A\xE7\x94\xA8\xE9\xBC\xA0\xE6\xA0\x87\xE3"
            "\x80\x82\n");
});
const Register kStartGb2Big5("start-gb2big5", 61, [] {
  StartLine("gb2big5",
            "\xCD\xB7\xB7\xA2\xBA\xCD\xBB\xCA\xBA\xF3\xD4\xDA\xBB\xA5\xC1\xAA\xCD\xF8\xC9\xCF"
            "\xD3\xC3\xCA\xF3\xB1\xEA\xA1\xA3\n");
});

}  // namespace
}  // namespace orvela::bench
