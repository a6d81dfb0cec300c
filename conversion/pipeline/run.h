// The conversion run over a list of files.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "conversion/pipeline/mode_table.h"
#include "conversion/pipeline/piece_converter.h"

namespace orvela {

struct LeftAlone {
  std::string path;
  std::string reason;  // why the file was not rewritten
};

// The reason given for a file listed again, under the same or another name.
inline constexpr const char* kSameFileAsBefore = "与前面列出的文件是同一个文件";
// The reason given for a file met by the number of one listed before, when so many files were
// listed that the run could no longer hold each open to vouch for its number.
inline constexpr const char* kMaybeSameFile =
    "打开的文件过多，无法确认是否与前面列出的文件是同一个文件";

// A file converted with characters that the target lacks written as "?".
struct QuestionMarked {
  std::string path;
  std::string what;  // how many, and the first with its line
};

// A file converted (or found needing no change) whose source encoding was detected.
struct SourceFound {
  std::string path;
  std::string what;  // the encoding found, and what became of the file
};

// What became of one listed file.
enum class FileStatus {
  kConverted,     // rewritten
  kUnchanged,     // converting changes nothing, or it is in the target already: not written
  kLeftAlone,     // not converted, for the reason given
  kWouldConvert,  // a run that writes nothing: it would be rewritten
};

struct FileOutcome {
  std::string path;
  FileStatus status = FileStatus::kLeftAlone;
  const Encoding* source = nullptr;  // as read; nullptr when not known
  bool ascii = false;                // detection found only ASCII
  std::string reason;                // for kLeftAlone
  std::size_t replaced = 0;          // characters written (or to be written) as "?"
  std::uint64_t bytesIn = 0, bytesOut = 0;
  std::string note;  // what was done (or would be) about an interrupted earlier rewrite
};

struct RunReport {
  bool dryRun = false;
  std::vector<FileOutcome> files;  // every file reached, in list order
  std::vector<LeftAlone> leftAlone;
  std::vector<QuestionMarked> questionMarked;
  std::vector<SourceFound> found;       // when the source is detected per file
  std::size_t converted = 0;            // files done: rewritten, or already as converted
  std::vector<std::string> notReached;  // when the run was stopped: the files after it
  std::vector<LeftAlone> timesNotKept;  // converted, but the old times could not be set again
  std::vector<LeftAlone> resumed;       // an interrupted rewrite brought to an end: the note
};

// Where a run has got to: the file being converted (its index, from 0, and path) and the bytes
// read of all the listed files.
struct RunProgress {
  std::size_t file = 0, files = 0;
  std::string path = {};
  std::uint64_t bytesDone = 0, bytesTotal = 0;
  bool fileStarts = false;  // the file is about to be read
};

struct RunOptions {
  bool alterCharsetTag = true;  // the charset tag step of the modes that change the encoding
  CharMapping mapping = CharMapping::kPhrases;
  // Leave alone a file not in the mode's source encoding, and a UTF-8 file holding
  // characters the code page it goes to lacks.
  bool checkEncoding = true;
  // Whether a big file's check reads its pieces on a thread of its own, beside the one that
  // reads the file; by default where the machine has cores to spare for it.
  std::optional<bool> checkAside = std::nullopt;
  PieceLimits pieces = {};
  // Called at the start of each file and after each piece read, on the run's thread.
  std::function<void(const RunProgress&)> progress = {};
  // Set from any thread: the run stops before the next file; the file being written is
  // finished.
  const std::atomic<bool>* stop = nullptr;
  // Everything is read, checked and converted, and nothing written or removed: the report
  // tells what a real run would do (a file it could not write stops it as it would the run).
  bool dryRun = false;
  // A file rewritten keeps its access and modification times.
  bool keepTime = false;
  // Threads that read, check and convert files ahead of the one being finished; 0 for
  // DefaultRunThreads(). Files are still put in place one at a time, in list order.
  std::size_t threads = 0;
  // Called as each file is done, in list order, on the run's thread.
  std::function<void(const FileOutcome&)> fileDone = {};
};

// The threads a run uses unless asked for a number: one a core and up to four more.
std::size_t DefaultRunThreads();

// Converts every path in order, in place, each file at most once, in pieces of bounded size;
// files ahead are read and converted into new files on other threads meanwhile, and each is put
// in place only once every file before it is. A file
// that cannot be read, is not text, was listed before, was replaced or changed during the run, or
// (when checked) is not text in the mode's source code page is left alone and reported; one whose
// converted bytes equal its bytes is not written. A file whose in-place rewrite was interrupted
// is first brought to a complete state (ResumeInterruptedRewrite): found untouched it is
// converted, found complete it is done, found half written it is restored from its recovery copy
// and converted, and found changed since it is left alone with the copy named; the outcome's note
// says which. Throws Error("Cannot create file <path>: <reason>") when a file may not be written;
// the files before it stay converted, it and the rest are untouched.
RunReport RunConversion(const std::vector<std::string>& paths, ConversionMode mode,
                        const RunOptions& options);
// The same for any conversion. With no source, each file's is found by detection first: one
// it cannot tell is left alone with the reason, one already in the target (with no Chinese
// step) or pure ASCII (in an ASCII-compatible target) is done unwritten, and the report
// lists what was found for each file converted or done.
RunReport RunConversion(const std::vector<std::string>& paths, const Conversion& conversion,
                        const RunOptions& options);

// How many of the files reached ended so.
std::size_t CountOf(const RunReport& report, FileStatus status);

// "编码转换完成！" and, when files were left alone, how many were converted and how many
// not, and when characters became "?", in how many files; for a stopped run, "编码转换已停止"
// and how many files were converted. For a dry run, "预览完成" (or, stopped, "预览已停止") and
// how many files would be converted, left as they are, or left alone.
std::string CompletionSummary(const RunReport& report);

// "以下文件未改动：" and a line per file left alone with its reason, then under a heading of
// its own a line per file with characters written as "?", then under another the encodings
// found, then under another the files whose interrupted rewrite was brought to an end, then for a
// stopped run
// "以下文件未转换：" and the files not reached; empty when there is none. With
// displayNames the paths are decoded for showing, else they are the bytes listed. For a dry
// run, "各文件转换时将会：" and a line per file reached, the files with characters to be
// written as "?", and when stopped "以下文件未预览：" and the files not reached.
std::string CompletionDetails(const RunReport& report, bool displayNames);

// The summary, the note on a line of its own when there is one, and after an empty line the
// details.
std::string CompletionMessage(const RunReport& report, const std::string& note = {});

}  // namespace orvela
