// Two runs over the same files at the same time, in two processes: each file is converted once,
// and no file listed once is ever called the same as one listed before.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "conversion/pipeline/mode_steps.h"
#include "conversion/pipeline/run.h"
#include "test_run_support.h"

namespace orvela {
namespace {

using testing::Gbk;
using testing::ReadFile;
using testing::WriteFile;

// Starts a child that waits until the pipe `go` is closed, runs the conversion and writes each
// file's reason (empty when it was converted) as a line of `report`.
pid_t StartRun(const std::vector<std::string>& paths, const int go[2], const std::string& report) {
  const pid_t child = ::fork();
  if (child != 0) return child;
  ::close(go[1]);
  char byte;
  while (::read(go[0], &byte, 1) > 0) {
  }
  int status = 0;
  try {
    const RunReport result = RunConversion(paths, ConversionMode::RbGB2Big5, {});
    std::ofstream out(report);
    for (const FileOutcome& file : result.files) out << file.reason << "\n";
    if (!out) status = 2;
  } catch (...) {
    status = 1;  // nothing may escape the child into the caller's tests
  }
  ::_exit(status);
}

TEST(RunTogether, TwoRunsOverTheSameFilesConvertEachOnceAndCallNoneListedTwice) {
  const ConversionMode mode = ConversionMode::RbGB2Big5;
  const std::string text = Gbk("简体中文编码转换，网页。\n第二行\n");
  const std::string once = ApplyMode(mode, text);
  testing::TempDir dir;
  std::vector<std::string> paths;
  for (int i = 0; i < 300; ++i) {
    paths.push_back(dir / ("file" + std::to_string(i) + ".txt"));
    WriteFile(paths.back(), text);
  }
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  const std::string reports[] = {dir / "report-a", dir / "report-b"};
  std::vector<pid_t> children;
  for (const std::string& report : reports) children.push_back(StartRun(paths, go, report));
  ::close(go[0]);
  ::close(go[1]);  // both start now
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  std::vector<int> converted(paths.size(), 0);
  for (const std::string& report : reports) {
    std::ifstream in(report);
    std::string reason;
    for (std::size_t i = 0; i < paths.size(); ++i) {
      ASSERT_TRUE(std::getline(in, reason)) << report;
      EXPECT_NE(reason, kSameFileAsBefore) << paths[i];
      if (reason.empty()) ++converted[i];
    }
  }
  for (std::size_t i = 0; i < paths.size(); ++i) {
    EXPECT_EQ(converted[i], 1) << paths[i];
    EXPECT_EQ(ReadFile(paths[i]), once) << paths[i];
  }
}

}  // namespace
}  // namespace orvela
