// Whole processes as users run them, against OpenCC 1.4.2's own command line (opencc142-cli,
// built beside the bench): orvela-convert on a one-line file in every mode and configuration,
// where starting is all (its tables read from the cache folder, warmed by the first of the
// rounds), beside the floor of starting it for --version; and on a 20 MB UTF-8 file, in place
// and through standard input.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/child_process.h"
#include "bench/corpus.h"
#include "bench/registry.h"
#include "conversion/chinese/chinese_variants.h"
#include "conversion/chinese/opencc_data.h"
#include "conversion/pipeline/mode_table.h"

namespace orvela::bench {
namespace {

constexpr int kRounds = 5;

void Lay(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The best of a few runs, each on a fresh copy of text at path; a failed run gives -1.
double Best(const std::vector<std::string>& argv, const std::string& path, const std::string& text,
            int rounds, const std::string& input = {}) {
  double best = 1e9;
  for (int round = 0; round < rounds; ++round) {
    Lay(path, text);
    const Child child = RunChild(argv, input);
    if (child.status != 0) return -1;
    best = std::min(best, child.seconds);
  }
  return best;
}

// A line of the mode's source text: simplified, or traditional for a mode that goes the
// other way, in its source encoding.
std::string OneLine(const ModeRow& row) {
  const bool traditional = row.chinese ? !row.chinese->toTraditional
                                       : row.source->family == std::string_view("Big5") ||
                                             row.target->family == std::string_view("Big5");
  const std::string utf8 = traditional ? "我們的頭髮和軟體。\n" : "我们的头发和软件。\n";
  if (row.source->declaredName == std::string_view("utf-8")) return utf8;
  return FromUtf8(
      row.source->family == std::string_view("Big5") ? "windows-950-2000" : "windows-936-2000",
      utf8);
}

void StartLines() {
  Folder folder;
  const std::string path = folder / "line.txt";
  const std::string orvela = BesideBench("orvela-convert");
  double worst = 0;
  std::string worstName;
  for (const ModeRow& row : ModeRows()) {
    const std::string text = OneLine(row);
    std::string line = "start-" + std::string(row.name);
    std::vector<const ChineseConversion*> configs = {nullptr};
    if (row.chinese) configs = VariantsOf(row.chinese->toTraditional);
    for (const ChineseConversion* config : configs) {
      std::vector<std::string> argv = {orvela, "--mode", std::string(row.name)};
      if (config) argv.insert(argv.end(), {"--opencc", std::string(config->config)});
      argv.push_back(path);
      const double seconds = Best(argv, path, text, kRounds);
      char figure[64];
      std::snprintf(figure, sizeof figure, " %s=%.1f", config ? config->config.data() : "ms",
                    seconds * 1e3);
      line += figure;
      if (seconds > worst || seconds < 0) {
        worst = seconds < 0 ? 1e9 : seconds;
        worstName = argv[2] + (config ? " " + std::string(config->config) : "");
      }
    }
    std::printf("%s\n", line.c_str());
  }
  const std::string cli = BesideBench("opencc142-cli");
  const std::string utf8 = folder / "utf8.txt";
  const double opencc =
      Best({cli, "-c", OpenccDataFolder() + "s2tw.json", "-i", utf8, "-o", folder / "out.txt"},
           utf8, "我们的头发和软件。\n", kRounds);
  // The floor: the same program started for --version alone.
  const double floor = Best({orvela, "--version"}, path, "", kRounds);
  std::printf(
      "start worst_ms=%.1f (%s) floor_ms=%.1f opencc_ms=%.1f ratio=%.0f (target worst <= 10 "
      "ms)\n",
      worst * 1e3, worstName.c_str(), floor * 1e3, opencc * 1e3, opencc / worst);
}

void BigFileLines() {
  Folder folder;
  const std::string text = Utf8Corpus(20u << 20);
  const std::string path = folder / "big.txt", out = folder / "out.txt";
  const std::string orvela = BesideBench("orvela-convert"), cli = BesideBench("opencc142-cli");
  for (const char* config : {"s2tw", "s2twp"}) {
    const double inPlace =
        Best({orvela, "--mode", "utf8s2t", "--opencc", config, path}, path, text, 3);
    const double piped =
        Best({orvela, "--mode", "utf8s2t", "--opencc", config, "-"}, path, text, 3, path);
    const double opencc = Best(
        {cli, "-c", OpenccDataFolder() + config + ".json", "-i", path, "-o", out}, path, text, 3);
    std::printf(
        "process-20mb-%s in_place=%.3f stdin=%.3f opencc=%.3f ratio=%.1f (the slower of ours; "
        "target >= 20)\n",
        config, inPlace, piped, opencc, opencc / std::max(inPlace, piped));
  }
}

const Register kStart("start", 70, StartLines);
const Register kBigFile("process-20mb", 71, BigFileLines);

}  // namespace
}  // namespace orvela::bench
