#include "conversion/pipeline/run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/folder_flushes.h"
#include "base/interrupted_rewrite.h"
#include "base/safe_rewrite.h"
#include "base/whole_file.h"
#include "base/work_threads.h"
#include "conversion/detect/codepage_coverage.h"
#include "conversion/detect/detector.h"
#include "conversion/detect/display_name.h"
#include "conversion/detect/encoding_guard.h"
#include "conversion/pipeline/charset_tag.h"
#include "conversion/pipeline/met_files.h"
#include "conversion/pipeline/mode_steps.h"
#include "conversion/transcode/transcoder.h"

namespace orvela {

namespace {

constexpr const char* kZeroByte = "含有零字节，不是文本文件";
constexpr const char* kQuestionMarkedHeading = "以下文件已转换，但目标编码中没有的字符写成了“?”：";
constexpr const char* kFoundHeading = "各文件的原编码：";

// The line breaks in the first n bytes of the file, text in `encoding`: read again only when a
// character was lost, so that the conversion itself never counts lines.
std::size_t BreaksBefore(int fd, std::size_t n, const Encoding& encoding) {
  // Reads of whole units: the buffer's size is a multiple of each.
  std::string buffer(std::min<std::size_t>(n, 1 << 20), '\0');
  std::size_t breaks = 0;
  for (std::size_t at = 0; at < n;) {
    const ssize_t got =
        ::pread(fd, buffer.data(), std::min(buffer.size(), n - at), static_cast<off_t>(at));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    breaks += LineBreaks(std::string_view(buffer.data(), static_cast<std::size_t>(got)), encoding);
    at += static_cast<std::size_t>(got);
  }
  return breaks;
}

// Each file's encoding, found before it is converted: the whole file read once more.
Detection DetectFile(int fd) {
  Detector detector;
  std::string buffer(1 << 20, '\0');
  for (std::size_t at = 0;;) {
    const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(at));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return {Detection::Kind::kUnknown, nullptr, ReadFailureReason(errno)};
    if (got == 0) break;
    detector.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    at += static_cast<std::size_t>(got);
  }
  return detector.Verdict();
}

// Whether what is handed over, piece by piece, is the old text again: each piece is compared
// with the old text's bytes at the same place.
class SameAsOld {
 public:
  SameAsOld(int old, std::size_t oldSize) : old_(old), oldSize_(oldSize) {}
  void Compare(std::string_view piece) {
    if (same_) same_ = Matches(piece);
    at_ += piece.size();
  }
  bool Same() const { return same_ && at_ == oldSize_; }

 private:
  bool Matches(std::string_view piece) {
    if (at_ + piece.size() > oldSize_) return false;
    // Converted text mostly differs early: the old bytes are read a little at first.
    for (std::size_t done = 0; done < piece.size();) {
      const std::size_t want = std::min({std::max<std::size_t>(2 * buffer_.size(), 4096),
                                         piece.size() - done, std::size_t{1} << 20});
      if (buffer_.size() < want) buffer_.resize(want);
      const ssize_t n = ::pread(old_, buffer_.data(), want, static_cast<off_t>(at_ + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      if (std::memcmp(buffer_.data(), piece.data() + done, static_cast<std::size_t>(n)) != 0)
        return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

  int old_;
  std::size_t oldSize_;
  std::size_t at_ = 0;
  bool same_ = true;
  std::string buffer_;
};

// The encoding check of a large file on a thread of its own, so that it reads the pieces while
// the next ones are converted; a few pieces wait for it at most.
class CheckAside {
 public:
  explicit CheckAside(const Encoding& source) : guard_(source), thread_([this] { Serve(); }) {}
  ~CheckAside() {
    if (thread_.joinable()) Finish();
  }
  void Feed(std::string_view piece) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queue_.size() < kWaiting && Waiting() < kWaitingBytes; });
    // A buffer the check is done with, so that each piece does not page in fresh memory.
    std::string copy;
    if (!doneWith_.empty()) {
      copy = std::move(doneWith_.back());
      doneWith_.pop_back();
    }
    lock.unlock();
    copy.assign(piece);
    lock.lock();
    queue_.push_back(std::move(copy));
    changed_.notify_all();
  }
  std::optional<std::string> Verdict() {
    Finish();
    return guard_.Verdict();
  }

 private:
  // A few pieces of the usual size; of the large ones read where the text had no place to cut,
  // one.
  static constexpr std::size_t kWaiting = 4, kWaitingBytes = 4 << 20;
  // The bytes queued; under the lock.
  std::size_t Waiting() const {
    std::size_t bytes = 0;
    for (const std::string& piece : queue_) bytes += piece.size();
    return bytes;
  }
  void Finish() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  void Serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return !queue_.empty() || done_; });
      if (queue_.empty()) return;
      std::string piece = std::move(queue_.front());
      queue_.pop_front();
      changed_.notify_all();
      lock.unlock();
      guard_.Feed(piece);
      piece.clear();
      lock.lock();
      doneWith_.push_back(std::move(piece));
    }
  }

  EncodingGuard guard_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> queue_;
  std::vector<std::string> doneWith_;  // read, their buffers kept for the next pieces
  bool done_ = false;
  std::thread thread_;
};

// Files from this size on have their pieces converted on every core; for smaller ones a
// thread costs more than it saves.
constexpr std::size_t kSplitFrom = 8 << 20;
// Such a file is checked on a thread of its own on a machine with cores to spare for it.
// On fewer, the thread that reads the file checks each piece as it reads it (a small part
// of the work beside converting it), and the cores convert.
constexpr unsigned kCheckAsideOnCores = 4;

// One file's converted text, made piece by piece as the rewrite writes it. The file keeps its
// old text when the encoding check refuses it (or, for a source found by detection, when
// none is found), when it holds a zero byte where its encoding has none (UTF-16 text or a
// binary: the transforms would stop there), or when converting changes nothing (an empty
// reason: nothing is written, so the file keeps its inode and times).
class ConvertedText : public NewText {
 public:
  // Once made: how many characters the target lacked and became "?", and the first.
  const std::optional<std::string>& Lost() const { return lost_; }
  // Once made, for a conversion whose source is found by detection: what was found.
  const std::optional<Detection>& Found() const { return found_; }
  // Once made: the encoding read (nullptr when none was found), the characters written as
  // "?", the bytes of the new text.
  const Encoding* Source() const { return source_; }
  std::size_t Replaced() const { return replaced_; }
  std::uint64_t BytesOut() const { return bytesOut_; }

  ConvertedText(const Conversion& conversion, const RunOptions& options, std::size_t size,
                std::function<void(std::size_t)> read)
      : conversion_(conversion), options_(options), size_(size), read_(std::move(read)) {}

  std::optional<std::string> Make(int from, const Put& put) override {
    lost_.reset();
    replaced_ = 0;
    bytesOut_ = 0;
    source_ = nullptr;
    Conversion conversion = conversion_;
    bool checked = options_.checkEncoding;
    if (!conversion.source) {
      if (!found_) found_ = DetectFile(from);
      switch (found_->kind) {
        case Detection::Kind::kUnknown:
          return found_->reason;
        case Detection::Kind::kAscii:
          // ASCII is itself in every ASCII-compatible target, and has no Chinese to convert.
          if (conversion.target->asciiCompatible) return std::string();
          conversion.source = &Utf8Descriptor();
          break;
        case Detection::Kind::kEncoding:
          conversion.source = source_ = found_->encoding;
          if (*conversion.source == *conversion.target && !conversion.chinese) return std::string();
          break;
      }
      checked = false;  // detection has judged the bytes
    }
    source_ = conversion.source;
    const Encoding& source = *conversion.source;
    const Encoding& target = *conversion.target;
    PieceLimits limits = options_.pieces;
    // A small file is one piece: no room beyond it is made, nor cleared.
    limits.pieceSize =
        std::clamp(size_ + 1, std::min<std::size_t>(limits.pieceSize, 64 << 10), limits.pieceSize);
    const bool checkAside =
        checked && size_ >= kSplitFrom &&
        options_.checkAside.value_or(std::thread::hardware_concurrency() >= kCheckAsideOnCores);
    if (size_ >= kSplitFrom) {
      // A big file's pieces are converted on the cores the check aside leaves. Each piece in
      // flight holds a few megabytes: a few at once keep a file's memory small on any number
      // of cores.
      limits.threads =
          std::max<std::size_t>(PiecesAtOnce(options_.threads), 2) - (checkAside ? 1 : 0);
    }
    PieceConverter converter(conversion, options_.mapping,
                             CharsetRewriteOf(conversion, options_.alterCharsetTag), limits);
    std::optional<EncodingGuard> guard;
    std::optional<CheckAside> aside;
    if (checkAside) {
      try {
        aside.emplace(source);
      } catch (const std::system_error&) {
        // No thread to be had (a memory limit): the check goes on beside the conversion.
      }
    }
    if (checked && !aside) guard.emplace(source);
    // Unicode going to a code page: no character may be lost to "?".
    std::optional<CodePageCoverage> coverage;
    if (options_.checkEncoding && ChecksCoverage(conversion)) coverage.emplace(target);
    // Only an encoding whose text has no zero byte is refused for one.
    const bool zeroRefused = source.asciiCompatible;
    SameAsOld same(from, size_);
    const auto sink = [&](std::string_view piece) {
      same.Compare(piece);
      bytesOut_ += piece.size();
      put(piece);
    };
    bool zero = false;
    for (std::size_t at = 0;;) {
      char* room = converter.Room();
      const ssize_t n = ::pread(from, room, converter.RoomSize(), static_cast<off_t>(at));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return ReadFailureReason(errno);
      if (n == 0) break;
      const std::string_view got(room, static_cast<std::size_t>(n));
      at += got.size();
      if (guard) guard->Feed(got);
      if (aside) aside->Feed(got);
      if (coverage) coverage->Feed(got);
      zero = zero || (zeroRefused && std::memchr(got.data(), '\0', got.size()));
      if (read_) read_(got.size());
      if (guard && guard->Settled()) break;  // refused whatever follows
      if (zero && !options_.checkEncoding) break;
      if (!zero) converter.Take(got.size(), sink);  // once refused, only the check reads on
    }
    std::optional<std::string> refused;
    if (guard) refused = guard->Verdict();
    if (aside) refused = aside->Verdict();
    if (refused) return refused;
    if (zero) return kZeroByte;
    if (coverage)
      if (std::optional<std::string> lacking = coverage->Verdict()) return lacking;
    converter.Finish(sink);
    replaced_ = converter.Lost().count;
    if (const LostCharacters& lost = converter.Lost(); lost.count > 0)
      lost_ = DescribeLacking(lost.count, target.name, lost.first,
                              1 + BreaksBefore(from, lost.pieceStart, source) + lost.breaksInPiece);
    read_ = nullptr;  // a second pass over the same file is no progress
    if (same.Same()) return std::string();
    return std::nullopt;
  }

 private:
  Conversion conversion_;
  const RunOptions& options_;
  std::size_t size_;
  std::function<void(std::size_t)> read_;
  std::optional<std::string> lost_;
  std::optional<Detection> found_;
  const Encoding* source_ = nullptr;
  std::size_t replaced_ = 0;
  std::uint64_t bytesOut_ = 0;
};

// What the report says of a file whose encoding was found: the encoding, and whether it
// was rewritten.
std::string SourceFoundText(const Detection& found, const Conversion& conversion, bool written,
                            bool dryRun) {
  const std::string target(conversion.target->name);
  const std::string converted = (dryRun ? "将转换为 " : "已转换为 ") + target;
  if (found.kind == Detection::Kind::kAscii)
    return written ? "只有 ASCII 字符，" + converted : "只有 ASCII 字符，无需转换";
  const std::string source(found.encoding->name);
  if (written) return source + "，" + converted;
  return source + "，" + (*found.encoding == *conversion.target ? "已是目标编码" : "无需改动");
}

std::uint64_t SizeOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? st.st_size : 0;
}

}  // namespace

RunReport RunConversion(const std::vector<std::string>& paths, ConversionMode mode,
                        const RunOptions& options) {
  return RunConversion(paths, RowOf(mode), options);
}

namespace {

// One listed file on its way through the run: opened in list order, made (read, checked and
// converted into its new file, flushed) on any thread, finished (put under its name) in list
// order.
struct Job {
  std::string path;
  OpenedFile file;
  std::optional<ConvertedText> text;
  std::optional<PreparedRewrite> prepared;
  std::optional<std::string> why;  // a dry run's verdict
  std::exception_ptr failure;      // of making it, thrown again when it is finished
  Resumed resumed = Resumed::kNothing;
  bool made = false;                    // under the making threads' lock
  std::atomic<std::uint64_t> read = 0;  // bytes read so far, for progress
};

void MakeJob(Job& job, const RunOptions& options) {
  if (!job.file.fd.valid() || job.failure || job.resumed == Resumed::kFinished) return;
  try {
    if (options.dryRun) {
      job.why = job.text->Make(job.file.fd.get(), [](std::string_view) {});
      // A file the run would rewrite but may not stops it, as it would stop the run.
      if (!job.why)
        if (std::optional<int> error = WriteRefusal(job.file.at))
          throw CannotCreateFile(job.path, *error);
    } else {
      job.prepared.emplace(job.file.at, *job.text, job.path);
    }
  } catch (...) {
    job.failure = std::current_exception();
  }
}

// Destroys finished jobs on a thread of its own: closing the last descriptor of a file replaced
// frees its blocks, which would otherwise hold up the thread that puts the next files in place.
// At most a few wait, so that their descriptors stay few.
class JobDropper {
 public:
  JobDropper() : thread_([this] { Serve(); }) {}
  ~JobDropper() {
    {
      std::lock_guard lock(mutex_);
      closing_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  void Drop(std::unique_ptr<Job> job) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queue_.size() < kWaiting; });
    queue_.push_back(std::move(job));
    changed_.notify_all();
  }

 private:
  static constexpr std::size_t kWaiting = 16;
  void Serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return closing_ || !queue_.empty(); });
      if (queue_.empty()) return;
      std::unique_ptr<Job> job = std::move(queue_.front());
      queue_.pop_front();
      changed_.notify_all();
      lock.unlock();
      job.reset();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::unique_ptr<Job>> queue_;
  bool closing_ = false;
  std::thread thread_;
};

// Brings to an end a rewrite of the job's file that was interrupted, as the file is opened, in
// list order (files made ahead of the one being finished included): the file is then complete,
// and the rest of the run sees it as it now is. A preview only judges, and reads a half-written
// file's original from its copy.
void ResumeInterrupted(Job& job, bool dryRun) {
  try {
    ResumedRewrite resumed =
        ResumeInterruptedRewrite(job.file.at, job.file.fd.get(), dryRun, job.path);
    job.resumed = resumed.what;
    if (resumed.what == Resumed::kKept) {
      job.file.fd.Close();
      job.file.whyNot = "上次转换被中断，原文件的完整副本在 " + resumed.copy;
    }
    if (resumed.original.valid()) job.file.fd = std::move(resumed.original);
  } catch (...) {
    job.failure = std::current_exception();
  }
}

// What the report says of a file whose interrupted rewrite was brought to an end.
std::string ResumedNote(Resumed resumed, FileStatus status, bool dryRun) {
  const bool converted = status == FileStatus::kConverted || status == FileStatus::kWouldConvert;
  const std::string done = dryRun ? "将" : "已";
  const std::string then = converted ? "后转换" : "";
  switch (resumed) {
    case Resumed::kUntouched:
      return "上次转换被中断时原文件未改动，" + done + "删除副本" + then;
    case Resumed::kFinished:
      return std::string("上次转换被中断的文件已转换完成，") +
             (dryRun ? "将删除副本" : "删除了副本");
    case Resumed::kRestored:
      return "上次转换被中断，" + done + "从副本恢复原文件" + then;
    case Resumed::kNothing:
    case Resumed::kKept:
      break;
  }
  return {};
}

std::size_t ThreadsFor(const RunOptions& options, std::size_t files) {
  const std::size_t threads = options.threads ? options.threads : DefaultRunThreads();
  return std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(files, 1));
}

}  // namespace

// One a core and up to four more: a thread waits for its new file to reach the disk a good part
// of the time, and another keeps the core busy meanwhile. A few suffice for that, and each may
// hold a big file's pieces.
std::size_t DefaultRunThreads() {
  const std::size_t cores = std::thread::hardware_concurrency();
  return cores + std::min<std::size_t>(cores, 4);
}

RunReport RunConversion(const std::vector<std::string>& paths, const Conversion& conversion,
                        const RunOptions& options) {
  // With one thread each file is read as it is reached, and progress follows its pieces; with
  // more, files ahead are made meanwhile, and progress counts the files finished and what is
  // read of the one to finish next.
  const std::size_t threads = ThreadsFor(options, paths.size());
  const bool serial = threads == 1;
  // Room for the descriptors of the files made ahead, each with its folder, new file and copy.
  MetFiles met(128 + 16 * threads);
  auto refuse = [&](const FileAt& at, int fd) -> std::string {
    switch (met.Meet(at, fd)) {
      case MetFiles::Verdict::kSame:
        return kSameFileAsBefore;
      case MetFiles::Verdict::kUnsure:
        return kMaybeSameFile;
      case MetFiles::Verdict::kNew:
        break;
    }
    return {};
  };
  RunReport report;
  report.dryRun = options.dryRun;
  RunProgress progress{.files = paths.size()};
  std::vector<std::uint64_t> sizes;
  if (options.progress) {
    for (const std::string& path : paths) sizes.push_back(SizeOf(path));
    for (std::uint64_t size : sizes) progress.bytesTotal += size;
  }
  std::uint64_t before = 0;  // the bytes of the files before this one
  auto reached = [&](std::size_t n) {
    progress.bytesDone += n;
    options.progress(progress);
  };
  // Opens the next file in list order: the checks of identity run here, in order.
  std::deque<std::unique_ptr<Job>> jobs;  // opened and not yet finished, in list order
  std::size_t opened = 0;
  auto open = [&]() -> Job& {
    Job& job = *jobs.emplace_back(std::make_unique<Job>());
    job.path = paths[opened++];
    job.file = OpenListedFile(job.path, refuse);
    if (job.file.fd.valid()) {
      if (!options.dryRun) RemoveLeftoverOf(job.file.at);
      ResumeInterrupted(job, options.dryRun);
    }
    if (job.file.fd.valid() && job.resumed != Resumed::kFinished) {
      std::function<void(std::size_t)> read;
      if (options.progress && serial) read = reached;
      if (options.progress && !serial) read = [&job](std::size_t n) { job.read += n; };
      job.text.emplace(conversion, options, static_cast<std::size_t>(job.file.at.st.st_size),
                       std::move(read));
    }
    return job;
  };
  std::optional<JobDropper> dropper;  // after jobs: done with them before they go
  // Threads that make jobs in the order they are added; after jobs: destroyed, and joined,
  // before them.
  std::optional<WorkThreads<Job>> pool;
  if (!serial) {
    dropper.emplace();
    pool.emplace(threads, &Job::made, [&options](Job& job) { MakeJob(job, options); });
  }
  const std::size_t ahead = 2 * threads;  // files made ahead of the one being finished
  auto admit = [&] {
    while (pool && opened < paths.size() && jobs.size() < ahead) {
      Job& job = open();
      if (pool->Add(job)) continue;
      MakeJob(job, options);  // no thread to be had (a memory limit): made here
      job.made = true;
    }
  };
  // The folders' new names are flushed a few folders at a time and before the run ends, not
  // once a file: a tree's files come folder by folder.
  FolderFlushes flushes;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::string& path = paths[i];
    if (options.stop && options.stop->load()) {
      report.notReached.assign(paths.begin() + static_cast<std::ptrdiff_t>(i), paths.end());
      break;
    }
    if (options.progress) {
      progress.file = i;
      progress.path = path;
      progress.bytesDone = before;
      progress.fileStarts = true;
      options.progress(progress);
      progress.fileStarts = false;
    }
    if (serial) {
      MakeJob(open(), options);
    } else {
      admit();
      Job& next = *jobs.front();
      std::function<void()> tick;
      if (options.progress)
        tick = [&] {
          progress.bytesDone = before + std::min(next.read.load(), sizes[i]);
          options.progress(progress);
        };
      pool->Wait(next, tick);
    }
    Job& job = *jobs.front();
    std::optional<std::string> why, lost;
    std::optional<Detection> found;
    FileOutcome outcome;
    outcome.path = path;
    if (!job.file.fd.valid()) {
      why = std::move(job.file.whyNot);
    } else if (job.resumed == Resumed::kFinished && !job.failure) {
      // The new text was complete: converting it again would convert it twice.
      outcome.bytesIn = outcome.bytesOut = static_cast<std::uint64_t>(job.file.at.st.st_size);
      if (options.dryRun) why = std::string();
    } else {
      outcome.bytesIn = static_cast<std::uint64_t>(job.file.at.st.st_size);
      ConvertedText& text = *job.text;
      try {
        if (job.failure) std::rethrow_exception(job.failure);
        why = options.dryRun ? job.why : job.prepared->Publish(&flushes);
        lost = text.Lost();
        found = text.Found();
        outcome.source = text.Source();
        outcome.ascii = found && found->kind == Detection::Kind::kAscii;
        outcome.replaced = text.Replaced();
        outcome.bytesOut = text.BytesOut();
      } catch (const ReplacedOrChanged& e) {
        why = e.what();
      } catch (const std::bad_alloc&) {
        why = std::string("内存不足，无法转换（") + std::strerror(ENOMEM) + "）";
      }
      const FileAt& at = job.file.at;
      if (!why && options.keepTime && !options.dryRun) {
        const timespec times[2] = {at.st.st_atim, at.st.st_mtim};
        if (::utimensat(at.folder.get(), at.name.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
          report.timesNotKept.push_back(
              {path, std::string("未能保留原来的修改时间（") + std::strerror(errno) + "）"});
      }
    }
    if (job.file.fd.valid()) met.Done(job.file.at);
    const Resumed resumed = job.resumed;
    if (dropper) dropper->Drop(std::move(jobs.front()));
    jobs.pop_front();  // job is gone from here on
    if (options.progress) before += sizes[i];
    if (why && !why->empty()) {
      outcome.status = FileStatus::kLeftAlone;
      outcome.reason = *why;
      outcome.bytesOut = 0;
      outcome.replaced = 0;
      report.leftAlone.push_back({path, std::move(*why)});
    } else {
      outcome.status = why              ? FileStatus::kUnchanged
                       : options.dryRun ? FileStatus::kWouldConvert
                                        : FileStatus::kConverted;
      if (why) outcome.bytesOut = outcome.bytesIn;  // the file as it stays
      ++report.converted;
      if (lost) report.questionMarked.push_back({path, std::move(*lost)});
      if (found)
        report.found.push_back({path, SourceFoundText(*found, conversion, !why, options.dryRun)});
    }
    outcome.note = ResumedNote(resumed, outcome.status, options.dryRun);
    if (!outcome.note.empty()) report.resumed.push_back({path, outcome.note});
    if (options.fileDone) options.fileDone(outcome);
    report.files.push_back(std::move(outcome));
  }
  flushes.Flush();
  return report;
}

std::size_t CountOf(const RunReport& report, FileStatus status) {
  return static_cast<std::size_t>(
      std::count_if(report.files.begin(), report.files.end(),
                    [&](const FileOutcome& f) { return f.status == status; }));
}

namespace {

// A run that writes nothing: what would become of each file, in list order.
std::string DryRunLine(const FileOutcome& file) {
  switch (file.status) {
    case FileStatus::kWouldConvert:
      return file.source && !file.ascii ? "将转换（原编码 " + std::string(file.source->name) + "）"
                                        : "将转换";
    case FileStatus::kUnchanged:
      return file.ascii    ? "无需改动（只有 ASCII 字符）"
             : file.source ? "无需改动（原编码 " + std::string(file.source->name) + "）"
                           : "无需改动";
    case FileStatus::kLeftAlone:
      return "不会改动：" + file.reason;
    case FileStatus::kConverted:
      break;
  }
  return "已转换";
}

std::string DryRunNoted(const FileOutcome& file) {
  return DryRunLine(file) + (file.note.empty() ? "" : "；" + file.note);
}
}  // namespace

std::string CompletionSummary(const RunReport& report) {
  if (report.dryRun) {
    // A stopped preview says so: its counts cover only the files it reached.
    std::string summary =
        (report.notReached.empty() ? "预览完成：" : "预览已停止：") +
        std::to_string(CountOf(report, FileStatus::kWouldConvert)) + " 个文件将转换，" +
        std::to_string(CountOf(report, FileStatus::kUnchanged)) + " 个文件无需改动，" +
        std::to_string(report.leftAlone.size()) + " 个文件不会改动；没有写入任何文件。";
    if (!report.questionMarked.empty())
      summary += "\n" + std::to_string(report.questionMarked.size()) +
                 " 个文件中有目标编码没有的字符，将写成“?”。";
    return summary;
  }
  if (!report.notReached.empty())
    return "编码转换已停止，已转换 " + std::to_string(report.converted) + " 个文件。";
  std::string summary = "编码转换完成！";
  if (!report.leftAlone.empty())
    summary += "\n已转换 " + std::to_string(report.converted) + " 个文件，" +
               std::to_string(report.leftAlone.size()) + " 个文件未改动。";
  if (!report.questionMarked.empty())
    summary += "\n" + std::to_string(report.questionMarked.size()) +
               " 个文件中有目标编码没有的字符，已写成“?”。";
  if (!report.timesNotKept.empty())
    summary +=
        "\n" + std::to_string(report.timesNotKept.size()) + " 个文件未能保留原来的修改时间。";
  return summary;
}

std::string CompletionDetails(const RunReport& report, bool displayNames) {
  auto shown = [&](const std::string& path) { return displayNames ? DisplayName(path) : path; };
  std::string details;
  auto heading = [&](const char* text) {
    details += (details.empty() ? "" : "\n\n") + std::string(text);
  };
  if (report.dryRun) {
    if (!report.files.empty()) details = "各文件转换时将会：";
    for (const FileOutcome& file : report.files)
      details += "\n" + shown(file.path) + "：" + DryRunNoted(file);
    if (!report.questionMarked.empty()) heading("以下文件转换时，目标编码中没有的字符将写成“?”：");
    for (const QuestionMarked& file : report.questionMarked)
      details += "\n" + shown(file.path) + "：" + file.what;
    if (!report.notReached.empty()) heading("以下文件未预览：");
    for (const std::string& path : report.notReached) details += "\n" + shown(path);
    return details;
  }
  if (!report.leftAlone.empty()) heading("以下文件未改动：");
  for (const LeftAlone& file : report.leftAlone)
    details += "\n" + shown(file.path) + "：" + file.reason;
  if (!report.questionMarked.empty()) heading(kQuestionMarkedHeading);
  for (const QuestionMarked& file : report.questionMarked)
    details += "\n" + shown(file.path) + "：" + file.what;
  if (!report.timesNotKept.empty()) heading("以下文件已转换，但未能保留原来的修改时间：");
  for (const LeftAlone& file : report.timesNotKept)
    details += "\n" + shown(file.path) + "：" + file.reason;
  if (!report.found.empty()) heading(kFoundHeading);
  for (const SourceFound& file : report.found)
    details += "\n" + shown(file.path) + "：" + file.what;
  if (!report.resumed.empty()) heading("以下文件上次转换被中断，本次已处理：");
  for (const LeftAlone& file : report.resumed)
    details += "\n" + shown(file.path) + "：" + file.reason;
  if (!report.notReached.empty()) heading("以下文件未转换：");
  for (const std::string& path : report.notReached) details += "\n" + shown(path);
  return details;
}

std::string CompletionMessage(const RunReport& report, const std::string& note) {
  const std::string details = CompletionDetails(report, false);
  return CompletionSummary(report) + (note.empty() ? "" : "\n" + note) +
         (details.empty() ? "" : "\n\n" + details);
}

}  // namespace orvela
