// orvela-convert's '-' as a step of a pipeline: hundreds of megabytes through it from a pipe
// in bounded memory, and a file cut into blocks by GNU parallel --pipe converted to the bytes
// one process gives.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/unique_fd.h"
#include "conversion/pipeline/mode_steps.h"
#include "tests/conversion/test_run_support.h"
#include "tests/support/sanitizer.h"

extern char** environ;

namespace orvela {
namespace {

using testing::Gbk;

// Runs argv (found on PATH when it has no slash) with the given descriptors as its standard
// input, output and error, and the environment with `extra` added; waits for it and gives
// its exit status.
int RunProgram(const std::vector<std::string>& argv, int in, int out, int err,
               const std::vector<std::string>& extra = {}) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in, 0);
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  posix_spawn_file_actions_adddup2(&actions, err, 2);
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // The first of two equal names counts: one given in extra replaces the inherited one.
  const auto replaced = [&](const char* variable) {
    for (const std::string& e : extra)
      if (std::strncmp(variable, e.c_str(), e.find('=') + 1) == 0) return true;
    return false;
  };
  for (char** e = environ; *e; ++e)
    if (!replaced(*e)) envp.push_back(*e);
  for (const std::string& e : extra) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  // The tests write to pipes with SIGPIPE ignored; the program has it as usual.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid;
  const int spawned =
      posix_spawnp(&pid, argv[0].c_str(), &actions, &attributes, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0)
    throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(spawned));
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

UniqueFd Open(const std::string& path, int flags) {
  UniqueFd fd(::open(path.c_str(), flags | O_CLOEXEC, 0644));
  if (!fd.valid()) throw std::runtime_error("cannot open " + path);
  return fd;
}

std::pair<UniqueFd, UniqueFd> Pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
  return {UniqueFd(fds[0]), UniqueFd(fds[1])};
}

// Lines of GBK text with phrases in them; each ends in a line break, where a conversion may
// cut, so the text of n of them converts to n times the conversion of one.
const std::string kUnit =
    Gbk("简体中文编码转换，网页。头发和皇后，我们的关系很复杂。\n"
        "以后晒干头发，一只鸡的钟表和手表，签名标签 2024 年。\r\n");

// The program reads hundreds of megabytes from a pipe as a generator writes them, and its
// output, read from another pipe as it comes, is the whole text's conversion: its peak
// memory stays under 64 MB, held aside or streamed through, and no temporary file is left.
TEST(FilterPipeline, AHugeInputFromAPipeTakesBoundedMemory) {
  if (::testing::kAddressSanitizer) GTEST_SKIP() << ::testing::kMemoryUnderSanitizer;
  const struct Case {
    std::vector<std::string> args;
    ConversionMode mode;
    std::size_t megabytes;
  } cases[] = {
      {{"--mode", "gb2big5", "-"}, ConversionMode::RbGB2Big5, 300},  // checked: held aside
      {{"--mode", "gb2utf8", "--force", "-"}, ConversionMode::RbGB2Utf8, 300},  // streamed
      // Its source found by detection, held aside too; detection reads slower, so less.
      {{"--to", "utf-8", "-"}, ConversionMode::RbGB2Utf8, 100},
  };
  ::signal(SIGPIPE, SIG_IGN);  // a program that stops early fails its case, not the tests
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    const std::string converted = ApplyMode(c.mode, kUnit);
    ASSERT_EQ(ApplyMode(c.mode, kUnit + kUnit), converted + converted);
    const std::size_t units = (c.megabytes << 20) / kUnit.size();
    testing::TempDir tmp, io;  // the program's TMPDIR, and the test's own files
    auto [inRead, inWrite] = Pipe();
    auto [outRead, outWrite] = Pipe();
    UniqueFd err = Open(io / "err", O_WRONLY | O_CREAT | O_TRUNC);
    std::thread generator([&, w = std::move(inWrite)] {
      for (std::size_t i = 0; i < units; ++i)
        for (std::size_t done = 0; done < kUnit.size();) {
          const ssize_t n = ::write(w.get(), kUnit.data() + done, kUnit.size() - done);
          if (n < 0 && errno == EINTR) continue;
          if (n < 0) return;  // the program went away: its status tells
          done += static_cast<std::size_t>(n);
        }
    });
    std::size_t got = 0, wrongAt = std::string::npos;
    std::thread checker([&, r = std::move(outRead)] {
      std::vector<char> buffer(1 << 20);
      for (;;) {
        const ssize_t n = ::read(r.get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        // Compared a stretch at a time with the repeated conversion of one unit.
        for (std::size_t i = 0; i < static_cast<std::size_t>(n);) {
          const std::size_t at = got % converted.size();
          const std::size_t len = std::min(converted.size() - at, static_cast<std::size_t>(n) - i);
          if (wrongAt == std::string::npos &&
              std::memcmp(buffer.data() + i, converted.data() + at, len) != 0)
            wrongAt = got;
          i += len;
          got += len;
        }
      }
    });
    std::vector<std::string> argv{PEAK_MEMORY, io / "peak", ORVELA_CONVERT};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    int exit = -1;
    try {
      exit = RunProgram(argv, inRead.get(), outWrite.get(), err.get(),
                        {"TMPDIR=" + tmp.path().string()});
    } catch (...) {
      inRead.Close();
      outWrite.Close();
      generator.join();
      checker.join();
      throw;
    }
    inRead.Close();
    outWrite.Close();
    generator.join();
    checker.join();
    EXPECT_EQ(exit, 0);
    EXPECT_EQ(testing::ReadFile(io / "err"), "");
    EXPECT_EQ(got, units * converted.size());
    EXPECT_EQ(wrongAt, std::string::npos) << "the output differs from the conversion";
    const long peakKb = std::stol(testing::ReadFile(io / "peak"));
    EXPECT_GT(peakKb, 0);
    EXPECT_LE(peakKb, 64 * 1024) << "peak memory " << peakKb << " KB";
    ::testing::Test::RecordProperty("peak_kb_" + c.args[1], static_cast<int>(peakKb));
    EXPECT_EQ(testing::CountEntries(tmp.path()), 0u);
  }
}

// GNU parallel cuts a file of several megabytes into blocks at line breaks, runs the filter
// on each, and joins the outputs in order: the bytes one process gives.
TEST(FilterPipeline, BlocksOfGnuParallelJoinToTheBytesOfOneProcess) {
  testing::TempDir dir;
  std::string text;
  for (int i = 0; text.size() < (6u << 20); ++i)
    text += Gbk("第" + std::to_string(i) + "行：简体中文编码转换，头发和皇后，我们的关系。\n");
  testing::WriteFile(dir / "big.txt", text);
  for (const char* mode : {"gb2utf8", "gb2big5"}) {
    SCOPED_TRACE(mode);
    UniqueFd in = Open(dir / "big.txt", O_RDONLY);
    UniqueFd one = Open(dir / "one", O_WRONLY | O_CREAT | O_TRUNC);
    UniqueFd err = Open(dir / "err", O_WRONLY | O_CREAT | O_TRUNC);
    ASSERT_EQ(RunProgram({ORVELA_CONVERT, "--mode", mode, "-"}, in.get(), one.get(), err.get()), 0);
    EXPECT_TRUE(testing::ReadFile(dir / "one") == ApplyMode(*ModeFromName(mode), text));

    in = Open(dir / "big.txt", O_RDONLY);
    UniqueFd blocks = Open(dir / "blocks", O_WRONLY | O_CREAT | O_TRUNC);
    int parallel = -1;
    try {
      // Blocks of 1 MB, the default, cut after a line break, the default record end.
      parallel = RunProgram({"parallel", "--will-cite", "--pipe", "-k", "--block", "1M",
                             ORVELA_CONVERT, "--mode", mode, "-"},
                            in.get(), blocks.get(), err.get(),
                            {"TMPDIR=" + dir.path().string(), "HOME=" + dir.path().string()});
    } catch (const std::exception& e) {
      FAIL() << e.what() << " (GNU parallel comes with: bash scripts/install-deps test)";
    }
    EXPECT_EQ(parallel, 0) << testing::ReadFile(dir / "err");
    EXPECT_TRUE(testing::ReadFile(dir / "blocks") == testing::ReadFile(dir / "one"))
        << "the blocks' outputs differ from one process's";
  }
}

}  // namespace
}  // namespace orvela
