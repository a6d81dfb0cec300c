// Whole processes, timed: the programs as users run them.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace orvela::bench {

struct Child {
  int status = -1;
  double seconds = 0;
  long maxRssKb = 0;
};

// Runs argv with its output to /dev/null (and its input from `input` when given), timed
// from start to end.
Child RunChild(const std::vector<std::string>& argv, const std::string& input = {});

// A temporary folder, removed with what it holds.
class Folder {
 public:
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvela-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~Folder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  bool Made() const { return !path_.empty(); }
  std::string operator/(const char* name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// A program built beside the bench (orvela-convert, opencc142-cli).
std::string BesideBench(const char* name);

}  // namespace orvela::bench
