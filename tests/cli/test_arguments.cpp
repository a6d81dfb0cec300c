// The parsed command line, for what the program's output cannot show: whether a run is quiet.
#include <gtest/gtest.h>

#include "cli/arguments.h"

namespace orvela::cli {
namespace {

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
    EXPECT_EQ(parsed.action, Action::kConvertFiles) << c.args[2];
    EXPECT_EQ(parsed.quiet, c.quiet) << c.args[2];
  }
  EXPECT_EQ(ParseArguments({"--mode", "gb2gbk", "--", "-q"}).files, std::vector<std::string>{"-q"});
}

TEST(Arguments, DetectTakesFilesWithoutAMode) {
  const Arguments parsed = ParseArguments({"--detect", "a.txt", "b.txt"});
  EXPECT_EQ(parsed.action, Action::kDetect);
  EXPECT_EQ(parsed.files, (std::vector<std::string>{"a.txt", "b.txt"}));
}

// Patterns are kept in the order given, in both forms of the option, with either action.
TEST(Arguments, RecursiveCollectsIncludesAndExcludes) {
  for (const char* action : {"--detect", "--mode=gb2gbk"}) {
    const Arguments parsed = ParseArguments({action, "--include", "*.txt", "-r", "--exclude=*.LOG",
                                             "dir", "--include=*", "--exclude", "*.htm", "a.txt"});
    EXPECT_TRUE(parsed.recursive) << action;
    EXPECT_EQ(parsed.include, (std::vector<std::string>{"*.txt", "*"})) << action;
    EXPECT_EQ(parsed.exclude, (std::vector<std::string>{"*.LOG", "*.htm"})) << action;
    EXPECT_EQ(parsed.files, (std::vector<std::string>{"dir", "a.txt"})) << action;
  }
  EXPECT_TRUE(ParseArguments({"--recursive", "--to", "utf-8", "dir"}).recursive);
  EXPECT_FALSE(ParseArguments({"--to", "utf-8", "dir"}).recursive);
}

TEST(Arguments, DictsAreKeptInTheOrderGiven) {
  const Arguments parsed = ParseArguments(
      {"--dict", "a.txt", "--mode", "utf8s2t", "--dict=b.txt", "--dict", "a.txt", "f"});
  EXPECT_EQ(parsed.action, Action::kConvertFiles);
  EXPECT_EQ(parsed.dictionaries, (std::vector<std::string>{"a.txt", "b.txt", "a.txt"}));
  EXPECT_EQ(parsed.files, std::vector<std::string>{"f"});
}

TEST(Arguments, HelpAndVersionNameEveryOption) {
  EXPECT_EQ(ParseArguments({"--version"}).action, Action::kVersion);
  EXPECT_EQ(VersionLine(), "orvela-convert " ORVELA_VERSION);
  const std::string usage = Usage();
  for (const char* option :
       {"--mode", "--no-charset-tag", "--by-char", "--force", "--quiet", "-q", "--detect", "--help",
        "--version", "-r", "--recursive", "--include", "--exclude", "--dict"})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace orvela::cli
