#include "base/interrupted_rewrite.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "base/error.h"
#include "base/file_reasons.h"
#include "base/recovery_files.h"
#include "base/rewrite_record.h"
#include "base/rewrite_remains.h"

namespace orvela {

namespace {

// The record's bytes; nullopt when it cannot be read.
std::optional<std::string> ReadRecord(int folder, const std::string& name) {
  UniqueFd fd(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st;
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n =
        ::pread(fd.get(), bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

bool SameState(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Writes the copy back over the file, in place, and flushes it.
void Restore(const FileAt& file, int copy, const RewriteRecord& record, const std::string& shown) {
  UniqueFd out(::openat(file.folder.get(), file.name.c_str(),
                        O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!out.valid()) throw CannotCreateFile(shown, errno);
  struct stat st;
  if (::fstat(out.get(), &st) != 0) throw CannotCreateFile(shown, errno);
  // The name must still lead to the file judged, as it was judged.
  if (!SameState(st, file.st)) throw CannotCreateFile(shown, EAGAIN);
  const long long copied = CopyAll(copy, out.get());
  if (copied < 0) throw CannotCreateFile(shown, errno);
  if (static_cast<std::uint64_t>(copied) != record.originalSize)
    throw CannotCreateFile(shown, EAGAIN);
  if (::ftruncate(out.get(), static_cast<off_t>(copied)) != 0) throw CannotCreateFile(shown, errno);
  // A write by another than the owner may have cleared a set-group-ID bit; only the owner may
  // set it again, so a refusal leaves the bits as the write left them.
  if ((st.st_mode & 07777) != record.mode) ::fchmod(out.get(), record.mode);
  if (::fsync(out.get()) != 0) throw CannotCreateFile(shown, errno);
}

}  // namespace

ResumedRewrite ResumeInterruptedRewrite(FileAt& file, int fd, bool judgeOnly,
                                        const std::string& shownPath) {
  ResumedRewrite result;
  std::optional<RecoveryPlace> place = FindRecovery(file);
  if (!place) return result;
  // Another run rewriting the file right now holds it: what lies beside it is that run's work,
  // not what a kill left.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) throw ReplacedOrChanged();
  struct Unlock {
    int fd;
    ~Unlock() { ::flock(fd, LOCK_UN); }
  } unlock{fd};
  const int folder = place->folder.get();
  result.copy = place->shownCopy;
  if (!place->hasCopy) {
    // Killed before the copy was named: the file was never touched.
    if (!judgeOnly) ::unlinkat(folder, place->record.c_str(), 0);
    return result;
  }
  result.what = Resumed::kKept;
  if (!place->hasRecord) return result;  // an older program's copy: the user decides
  UniqueFd copy(::openat(folder, place->copy.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  const std::optional<std::string> bytes = ReadRecord(folder, place->record);
  if (!copy.valid() || !bytes) return result;
  const ParsedRecord parsed = ParseRecord(*bytes);
  Remains remains = Remains::kOther;
  if (parsed.state == RecordState::kWhole) {
    remains = JudgeRemains(fd, copy.get(), parsed.record);
  } else if (SameBytes(fd, copy.get())) {
    // A record never finished: the rewrite cannot have touched the file, which is its copy.
    remains = Remains::kOriginal;
  }
  switch (remains) {
    case Remains::kOriginal:
      result.what = Resumed::kUntouched;
      break;
    case Remains::kNewText:
      result.what = Resumed::kFinished;
      break;
    case Remains::kMix:
      result.what = Resumed::kRestored;
      if (judgeOnly) {
        result.original = std::move(copy);
        return result;
      }
      Restore(file, copy.get(), parsed.record, shownPath);
      if (::fstat(fd, &file.st) != 0) throw CannotOpenFile(shownPath, errno);
      break;
    case Remains::kOther:
    case Remains::kCopyDamaged:
      return result;
  }
  if (!judgeOnly && !RemoveRecovery(folder, place->copy, place->record))
    throw CannotCreateFile(place->shownCopy, errno);
  return result;
}

}  // namespace orvela
