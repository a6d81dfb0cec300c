// The parsed command line, for what the program's output cannot show: whether a run is quiet.
#include <gtest/gtest.h>

#include "cli/arguments.h"
#include "conversion/chinese/chinese_variants.h"

namespace orvela::cli {
namespace {

// Each case puts a mode before the file, so every parse is a conversion of files. --quiet anywhere
// and -q before the mode turn quiet on. After "--", "-q" is a file name and quiet stays off.
TEST(Arguments, QuietHasALongAndAShortForm) {
  struct Case {
    std::vector<std::string> args;
    bool quiet;
  } cases[] = {
      {{"--mode", "gb2gbk", "a.txt"}, false},
      {{"--mode", "gb2gbk", "--quiet", "a.txt"}, true},
      {{"-q", "--mode", "gb2gbk", "a.txt"}, true},
      {{"--mode", "gb2gbk", "--", "-q"}, false},  // a file named -q
  };
  for (const Case& c : cases) {
    const Arguments parsed = ParseArguments(c.args);
    // c.args[2] differs in every case ("a.txt", "--quiet", "--mode", "--"), so the failure message
    // tells which case failed.
    EXPECT_EQ(parsed.action, Action::kConvertFiles) << c.args[2];
    EXPECT_EQ(parsed.quiet, c.quiet) << c.args[2];
  }
  // The "--" case is parsed again to check that "-q" became the one and only file.
  EXPECT_EQ(ParseArguments({"--mode", "gb2gbk", "--", "-q"}).files, std::vector<std::string>{"-q"});
}

TEST(Arguments, DetectTakesFilesWithoutAMode) {
  // --detect is an action in its own right, so no --mode is needed and every other word is kept as
  // a file, in order.
  const Arguments parsed = ParseArguments({"--detect", "a.txt", "b.txt"});
  EXPECT_EQ(parsed.action, Action::kDetect);
  EXPECT_EQ(parsed.files, (std::vector<std::string>{"a.txt", "b.txt"}));
}

// Patterns are kept in the order given, in both forms of the option, with either action.
TEST(Arguments, RecursiveCollectsIncludesAndExcludes) {
  // Both actions get the same words. The word after --include or --exclude is taken as a pattern,
  // not a file. So the includes are "*.txt" then "*", and only "dir" and "a.txt" are left as
  // files.
  for (const char* action : {"--detect", "--mode=gb2gbk"}) {
    const Arguments parsed = ParseArguments({action, "--include", "*.txt", "-r", "--exclude=*.LOG",
                                             "dir", "--include=*", "--exclude", "*.htm", "a.txt"});
    EXPECT_TRUE(parsed.recursive) << action;
    EXPECT_EQ(parsed.include, (std::vector<std::string>{"*.txt", "*"})) << action;
    EXPECT_EQ(parsed.exclude, (std::vector<std::string>{"*.LOG", "*.htm"})) << action;
    EXPECT_EQ(parsed.files, (std::vector<std::string>{"dir", "a.txt"})) << action;
  }
  // --recursive is the long form of -r. Without either, recursive stays false, even with --to in
  // place of --mode.
  EXPECT_TRUE(ParseArguments({"--recursive", "--to", "utf-8", "dir"}).recursive);
  EXPECT_FALSE(ParseArguments({"--to", "utf-8", "dir"}).recursive);
}

TEST(Arguments, DictsAreKeptInTheOrderGiven) {
  // Duplicates are kept: "a.txt" given twice appears twice. A --dict placed before --mode still
  // counts.
  const Arguments parsed = ParseArguments(
      {"--dict", "a.txt", "--mode", "utf8s2t", "--dict=b.txt", "--dict", "a.txt", "f"});
  EXPECT_EQ(parsed.action, Action::kConvertFiles);
  EXPECT_EQ(parsed.dictionaries, (std::vector<std::string>{"a.txt", "b.txt", "a.txt"}));
  EXPECT_EQ(parsed.files, std::vector<std::string>{"f"});
}

// --opencc puts the named configuration in place of the step of its direction, whichever way
// the conversion is given, and keeps the user's dictionaries for on top of it.
TEST(Arguments, OpenccReplacesTheChineseStep) {
  struct Case {
    std::vector<std::string> args;
    const ChineseConversion* chinese;
  } cases[] = {
      {{"--mode", "gb2gbk", "--opencc", "s2twp"}, &kS2twp},
      {{"--opencc=s2hk", "--mode", "gb2big5"}, &kS2hk},
      {{"--mode", "utf8s2t", "--opencc", "s2hkp"}, &kS2hkp},
      {{"--to", "utf-8", "--s2t", "--opencc", "s2t"}, &kS2t},
      {{"--mode", "utf8s2t", "--opencc", "s2tw"}, &kS2tw},
      {{"--mode", "gbk2gb", "--opencc", "tw2sp"}, &kTw2sp},
      {{"--mode", "big52gb", "--opencc", "hk2s"}, &kHk2s},
      {{"--mode", "utf8t2s", "--opencc", "hk2sp"}, &kHk2sp},
      {{"--from", "big5", "--to", "gbk", "--t2s", "--opencc", "t2s"}, &kT2s},
      {{"--mode", "utf8t2s", "--opencc", "tw2s"}, &kTw2s},
  };
  for (const Case& c : cases) {
    // A conversion needs a file, so one is added to each case. Both fields are compared by address
    // against the variant entries.
    std::vector<std::string> args = c.args;
    args.push_back("a.txt");
    const Arguments parsed = ParseArguments(args);
    // When the action is wrong, the parser's problem text is printed.
    ASSERT_EQ(parsed.action, Action::kConvertFiles) << parsed.problem;
    EXPECT_EQ(parsed.conversion.chinese, c.chinese) << c.chinese->config;
    EXPECT_EQ(parsed.opencc, c.chinese) << c.chinese->config;
  }
  // Without --opencc, gb2big5 still picks kS2tw by itself. The opencc field stays null, so it is
  // set only by an explicit choice.
  const Arguments mode = ParseArguments({"--mode", "gb2big5", "a.txt"});
  EXPECT_EQ(mode.conversion.chinese, &kS2tw);
  EXPECT_EQ(mode.opencc, nullptr);
  const Arguments withDict =
      ParseArguments({"--dict", "w.txt", "--mode", "utf8t2s", "--opencc", "tw2sp", "-"});
  // With "-" as the only file, the action becomes kFilter. Both the --opencc step and the
  // dictionary are still kept.
  EXPECT_EQ(withDict.action, Action::kFilter);
  EXPECT_EQ(withDict.conversion.chinese, &kTw2sp);
  EXPECT_EQ(withDict.dictionaries, std::vector<std::string>{"w.txt"});
}

TEST(Arguments, HelpAndVersionNameEveryOption) {
  EXPECT_EQ(ParseArguments({"--version"}).action, Action::kVersion);
  EXPECT_EQ(VersionLine(), "orvela-convert " ORVELA_VERSION);
  const std::string usage = Usage();
  for (const char* option :
       {"--mode", "--no-charset-tag", "--by-char", "--force", "--quiet", "-q", "--detect", "--help",
        "--version", "-r", "--recursive", "--include", "--exclude", "--dict", "--opencc"})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  // Every configuration --opencc takes, on a line with its caption.
  for (const ChineseConversion* variant : kChineseVariants) {
    // A config name is matched only when it has two spaces before it and one after. The line then
    // runs to the next newline, or to the end of the text if there is none, since substr clamps
    // npos.
    const std::size_t at = usage.find("  " + std::string(variant->config) + " ");
    ASSERT_NE(at, std::string::npos) << variant->config;
    const std::string line = usage.substr(at, usage.find('\n', at) - at);
    EXPECT_NE(line.find(variant->variant), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace orvela::cli
