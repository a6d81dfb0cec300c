// The command line of orvela-convert.
#pragma once

#include <string>
#include <vector>

#include "conversion/pipeline/mode_table.h"

namespace orvela::cli {

enum class Action { kHelp, kVersion, kConvertFiles, kFilter, kDetect, kBadUsage };

struct Arguments {
  Action action = Action::kBadUsage;
  // A mode of the table, or what --from, --to and --s2t/--t2s compose (source nullptr:
  // each file's own, detected); with --opencc, its configuration as the Chinese step.
  Conversion conversion = RowOf(ConversionMode::RbGB2GBK);
  bool alterCharsetTag = true;
  CharMapping mapping = CharMapping::kPhrases;
  bool force = false;                     // convert without the encoding check
  bool quiet = false;                     // no progress line on a terminal
  bool dryRun = false;                    // read, check and report; write nothing
  bool json = false;                      // the report as JSON Lines; human text to standard error
  bool keepTime = false;                  // converted files keep their times
  std::size_t threads = 0;                // -j: threads that make files ahead; 0 for every core
  bool recursive = false;                 // folders among the files are walked
  std::vector<std::string> include;       // the types a walk takes, else the window's list
  std::vector<std::string> exclude;       // types a walk leaves out all the same
  std::vector<std::string> dictionaries;  // --dict: the user's, in the order given
  const ChineseConversion* opencc = nullptr;  // --opencc: the configuration named
  std::vector<std::string> files;
  std::string problem;  // what is wrong, for kBadUsage
};

Arguments ParseArguments(const std::vector<std::string>& args);  // without the program name

// The help text.
std::string Usage();
// The line of --version.
std::string VersionLine();
// What follows a usage error's message, so the error stays in sight.
constexpr const char* kTryHelp = "Try 'orvela-convert --help'.";

}  // namespace orvela::cli
