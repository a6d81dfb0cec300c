// orvela-convert: the conversion run from the command line, a filter of standard input, or
// the detection of files' encodings.
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/error.h"
#include "cli/arguments.h"
#include "cli/detect_files.h"
#include "cli/json_report.h"
#include "cli/progress_line.h"
#include "conversion/chinese/user_conversion.h"
#include "conversion/pipeline/chinese_choice.h"
#include "conversion/pipeline/dictionary_fit.h"
#include "conversion/pipeline/piece_converter.h"
#include "conversion/pipeline/run.h"
#include "conversion/pipeline/stream_filter.h"
#include "folders/argument_walk.h"
#include "folders/program_places.h"
#include "folders/type_list_file.h"

namespace {

constexpr int kCompleted = 0;
constexpr int kStopped = 1;  // an error stopped the run
// The run completed, but left some files alone or wrote "?" for characters the target lacks.
constexpr int kNotAllConverted = 1;
constexpr int kBadUsage = 2;

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The files to take: the arguments, or with -r what walking the folders among them finds.
orvela::ArgumentFiles FilesOf(const orvela::cli::Arguments& args) {
  using namespace orvela;
  if (!args.recursive) return {args.files, {}};
  FileTypeList included, excluded;
  if (args.include.empty())
    included = ReadTypeListOrDefaults(TypeListPathFor(ProgramFolder(), UserConfigFolder()));
  else
    included.Assign(args.include);
  excluded.Assign(args.exclude);
  return WalkArguments(args.files, included, excluded);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace orvela;
  const cli::Arguments args = cli::ParseArguments({argv + 1, argv + argc});
  switch (args.action) {
    case cli::Action::kHelp:
      std::cout << cli::Usage();
      return kCompleted;
    case cli::Action::kVersion:
      std::cout << cli::VersionLine() << '\n';
      return kCompleted;
    case cli::Action::kBadUsage:
      std::cerr << "orvela-convert: " << args.problem << '\n' << cli::kTryHelp << '\n';
      return kBadUsage;
    case cli::Action::kDetect:
      try {
        const ArgumentFiles found = FilesOf(args);
        for (const FolderNotRead& folder : found.foldersNotRead)
          std::cout << folder.path << "\tunknown\t" << folder.reason << '\n';
        const bool allFound = cli::DetectFiles(found.files, std::cout);
        return allFound && found.foldersNotRead.empty() ? kCompleted : kNotAllConverted;
      } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << "orvela-convert: " << e.what() << '\n';
        return kStopped;
      }
    case cli::Action::kFilter:
    case cli::Action::kConvertFiles:
      break;
  }
  try {
    // A dictionary that cannot be used stops the run before anything is converted.
    Conversion conversion = args.conversion;
    if (!args.dictionaries.empty())
      conversion.chinese = &WithUserDictionary(*conversion.chinese, args.dictionaries);
    if (std::optional<std::string> misfit = DictionaryMisfit(conversion)) throw Error(*misfit);
    if (args.action == cli::Action::kFilter) {
      FilterLimits limits;
      limits.pieces.threads = PiecesAtOnce(args.threads);
      const FilterOutcome outcome =
          FilterStream(conversion, args.mapping, !args.force, STDIN_FILENO, STDOUT_FILENO, limits);
      if (outcome.refused) {
        std::cerr << "orvela-convert: -: " << *outcome.refused << '\n';
        return kNotAllConverted;
      }
      if (outcome.lost) {
        // As iconv -c: the text is written, and the status says something was dropped.
        std::cerr << "orvela-convert: -: " << *outcome.lost << "，已写成“?”\n";
        return kNotAllConverted;
      }
    } else {
      RunOptions options{.alterCharsetTag = args.alterCharsetTag,
                         .mapping = args.mapping,
                         .checkEncoding = !args.force,
                         .dryRun = args.dryRun,
                         .keepTime = args.keepTime,
                         .threads = args.threads};
      // The JSON report streams as files are done; the text report waits for the end.
      RunReport jsonSoFar;
      jsonSoFar.dryRun = args.dryRun;
      const Encoding& target = *conversion.target;
      if (args.json)
        options.fileDone = [&](const FileOutcome& file) {
          std::cout << cli::FileLine(file, target) << '\n';
          jsonSoFar.files.push_back(file);
        };
      cli::ProgressLine line([] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
      });
      if (!args.quiet && ::isatty(STDERR_FILENO))
        options.progress = [&](const RunProgress& p) { WriteAll(STDERR_FILENO, line.Update(p)); };
      const ArgumentFiles found = FilesOf(args);
      // Folders the walk could not read come first: they were met before any file was converted.
      std::vector<LeftAlone> foldersLeft;
      for (const FolderNotRead& folder : found.foldersNotRead) {
        foldersLeft.push_back({folder.path, folder.reason});
        if (args.json) {
          FileOutcome outcome;
          outcome.path = folder.path;
          outcome.reason = folder.reason;
          options.fileDone(outcome);
        }
      }
      RunReport report;
      try {
        report = RunConversion(found.files, conversion, options);
      } catch (const std::exception& e) {
        WriteAll(STDERR_FILENO, line.Clear());
        if (args.json)
          std::cout << cli::SummaryLine(jsonSoFar, conversion.chinese, kStopped, e.what()) << '\n';
        throw;
      }
      WriteAll(STDERR_FILENO, line.Clear());
      report.leftAlone.insert(report.leftAlone.begin(), foldersLeft.begin(), foldersLeft.end());
      // Characters written as "?" count as not converted, as iconv -c has it; so does a
      // converted file whose times could not be kept.
      const int status =
          report.leftAlone.empty() && report.questionMarked.empty() && report.timesNotKept.empty()
              ? kCompleted
              : kNotAllConverted;
      // The configuration is named when it was chosen; unnamed, it is the documented default.
      (args.json ? std::cerr : std::cout)
          << CompletionMessage(report, args.opencc ? ChineseStepNote(*conversion.chinese) : "")
          << '\n';
      if (args.json) {
        report.files.insert(
            report.files.begin(), jsonSoFar.files.begin(),
            jsonSoFar.files.begin() + static_cast<std::ptrdiff_t>(found.foldersNotRead.size()));
        std::cout << cli::SummaryLine(report, conversion.chinese, status) << '\n';
      }
      return status;
    }
  } catch (const std::exception& e) {
    std::cout.flush();
    std::cerr << "orvela-convert: " << e.what() << '\n';
    return kStopped;
  }
  return kCompleted;
}
