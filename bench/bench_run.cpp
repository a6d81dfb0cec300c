// The conversion run over a folder of real text against the floor of reading and
// crash-safely rewriting the same files unchanged.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/folder_flushes.h"
#include "base/safe_rewrite.h"
#include "base/whole_file.h"
#include "bench/background_writer.h"
#include "bench/corpus.h"
#include "bench/registry.h"
#include "conversion/pipeline/mode_steps.h"
#include "conversion/pipeline/run.h"

namespace orvela::bench {
namespace {

constexpr std::size_t kFiles = 320;
constexpr std::size_t kTotalBytes = 64u << 20;
constexpr int kRounds = 5;

// The files' contents: the corpus cut at line breaks; every fourth file a web page whose
// second line is its META declaration.
std::vector<std::string> Contents() {
  const std::string corpus = GbkCorpus(kTotalBytes + kTotalBytes / 8);
  const std::size_t share = kTotalBytes / kFiles + 1;
  std::vector<std::string> contents;
  std::size_t at = 0;
  for (std::size_t i = 0; i < kFiles; ++i) {
    std::size_t end = std::min(corpus.find('\n', at + share), corpus.size() - 1) + 1;
    std::string text = corpus.substr(at, end - at);
    at = end;
    if (i % 4 == 0)
      text =
          "<html><head>\r\n"
          "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">\r\n"
          "<title>page</title></head>\r\n<body><pre>\r\n" +
          text + "</pre></body></html>\r\n";
    contents.push_back(std::move(text));
  }
  return contents;
}

void Lay(const std::vector<std::string>& paths, const std::vector<std::string>& contents) {
  for (std::size_t i = 0; i < paths.size(); ++i) {
    std::ofstream out(paths[i], std::ios::binary | std::ios::trunc);
    out << contents[i];
  }
  ::sync();  // neither side pays for the other's write-back
}

// Beside the floor: each file read and crash-safely rewritten unchanged on as many threads as a
// run uses, each flushing its folders as a run does; unlike the run, files are put in place in
// any order and nothing is converted.
void RewriteUnchanged(const std::vector<std::string>& paths) {
  std::atomic<std::size_t> next = 0;
  std::atomic<bool> failed = false;
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < DefaultRunThreads(); ++t)
    threads.emplace_back([&] {
      FolderFlushes flushes;
      for (std::size_t i; (i = next++) < paths.size();) {
        WholeFile file = ReadWholeFile(paths[i]);
        if (!file.bytes) {
          failed = true;
          continue;
        }
        SafeRewrite(file.at, *file.bytes, paths[i], &flushes);
      }
    });
  for (std::thread& t : threads) t.join();
  if (failed) std::puts("run: the floor could not read every file");
}

template <class F>
double Seconds(F&& f) {
  auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void RunMeasurement() {
  std::string pattern = (std::filesystem::temp_directory_path() / "orvela-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    std::puts("run: cannot make a temporary folder");
    return;
  }
  const std::filesystem::path folder = pattern;
  const std::vector<std::string> contents = Contents();
  std::vector<std::string> paths;
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < contents.size(); ++i) {
    paths.push_back((folder / ("file" + std::to_string(i) + (i % 4 ? ".txt" : ".htm"))).string());
    bytes += contents[i].size();
  }
  ApplyMode(ConversionMode::RbGB2Big5, "\xBA\xBA");  // the tables are built at first use

  // Each round times the floor and the run back to back; the round with the median ratio is
  // reported, so that a burst of other disk traffic during one round does not decide it.
  struct Round {
    double orvela, floor, one, parallel;
  };
  std::vector<Round> rounds;
  for (int round = 0; round < kRounds; ++round) {
    Lay(paths, contents);
    // The run's own reading and writing, with a writer beside the reader.
    double floor = Seconds([&] {
      BackgroundWriter writer;
      for (std::size_t i = 0; i < paths.size(); ++i) {
        WholeFile file = ReadWholeFile(paths[i]);
        writer.Start(i, paths[i], std::move(file.at), std::move(*file.bytes));
      }
      writer.Finish();
    });
    Lay(paths, contents);
    const double parallel = Seconds([&] { RewriteUnchanged(paths); });
    Lay(paths, contents);
    double orvela = Seconds([&] { RunConversion(paths, ConversionMode::RbGB2Big5, {}); });
    // The same on one thread, for what the cores give.
    Lay(paths, contents);
    double one = Seconds([&] { RunConversion(paths, ConversionMode::RbGB2Big5, {.threads = 1}); });
    rounds.push_back({orvela, floor, one, parallel});
  }
  std::sort(rounds.begin(), rounds.end(),
            [](const Round& a, const Round& b) { return a.orvela / a.floor < b.orvela / b.floor; });
  const Round& median = rounds[rounds.size() / 2];
  std::filesystem::remove_all(folder);
  std::printf("run orvela=%.3f floor=%.3f ratio=%.2f\n", median.orvela, median.floor,
              median.orvela / median.floor);
  std::printf("  (%zu files, %.1f MB, median of %d rounds; on one thread %.3f s, ratio %.2f)\n",
              paths.size(), bytes / 1048576.0, kRounds, median.one, median.one / median.floor);
  std::printf("  (rewritten unchanged on %zu threads in any order: %.3f s, ratio %.2f)\n",
              DefaultRunThreads(), median.parallel, median.orvela / median.parallel);
}

// A tree of many small files on one thread and on every core: the speed-up the cores give.
constexpr std::size_t kTreeFiles = 10000, kTreeFolders = 100;
constexpr int kTreeRounds = 3;

void TreeCoresMeasurement() {
  std::string pattern = (std::filesystem::temp_directory_path() / "orvela-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    std::puts("tree-cores: cannot make a temporary folder");
    return;
  }
  const std::filesystem::path root = pattern;
  const std::string corpus = GbkCorpus(8u << 20);
  std::vector<std::string> paths, contents;
  std::size_t at = 0, bytes = 0;
  for (std::size_t i = 0; i < kTreeFiles; ++i) {
    const std::filesystem::path folder = root / ("d" + std::to_string(i % kTreeFolders / 10)) /
                                         ("e" + std::to_string(i % kTreeFolders));
    std::filesystem::create_directories(folder);
    paths.push_back((folder / ("f" + std::to_string(i) + ".txt")).string());
    // A few kilobytes each, cut at line breaks.
    const std::size_t share = 1024 + i * 7919 % 6144;
    if (at + share + 1 >= corpus.size()) at = 0;
    const std::size_t end = std::min(corpus.find('\n', at + share), corpus.size() - 1) + 1;
    contents.push_back(corpus.substr(at, end - at));
    bytes += contents.back().size();
    at = end;
  }
  ApplyMode(ConversionMode::RbGB2Big5, "\xBA\xBA");  // the tables are built at first use
  struct Round {
    double one, all;
  };
  std::vector<Round> rounds;
  for (int round = 0; round < kTreeRounds; ++round) {
    Lay(paths, contents);
    const double one =
        Seconds([&] { RunConversion(paths, ConversionMode::RbGB2Big5, {.threads = 1}); });
    Lay(paths, contents);
    const double all = Seconds([&] { RunConversion(paths, ConversionMode::RbGB2Big5, {}); });
    rounds.push_back({one, all});
  }
  std::sort(rounds.begin(), rounds.end(),
            [](const Round& a, const Round& b) { return a.one / a.all < b.one / b.all; });
  const Round& median = rounds[rounds.size() / 2];
  std::filesystem::remove_all(root);
  std::printf("tree-cores one=%.3f all=%.3f ratio=%.2f\n", median.one, median.all,
              median.one / median.all);
  std::printf("  (%zu files in %zu folders, %.1f MB, %u cores, median of %d rounds)\n",
              paths.size(), kTreeFolders, bytes / 1048576.0, std::thread::hardware_concurrency(),
              kTreeRounds);
}

Register reg("run", 20, RunMeasurement);
Register tree("tree-cores", 21, TreeCoresMeasurement);

}  // namespace
}  // namespace orvela::bench
