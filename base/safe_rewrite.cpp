#include "base/safe_rewrite.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "base/checksum.h"
#include "base/error.h"
#include "base/file_attributes.h"
#include "base/recovery_files.h"
#include "base/rewrite_record.h"
#include "base/unique_fd.h"

namespace orvela {

namespace {

struct WriteFault {
  std::optional<std::size_t> afterBytes;
  std::string onlyPath;
} writeFault;

std::function<void(RewriteStep, const std::string&)> rewriteHook;

void Step(RewriteStep step, const std::string& name) {
  if (rewriteHook) rewriteHook(step, name);
}

// How many bytes of new content may be written before a simulated full disk.
using WriteLimit = std::size_t;
constexpr WriteLimit kNoLimit = SIZE_MAX;

// Writes data at the start of fd; the fault hook may stop it early as a full disk would.
void WriteAll(int fd, std::string_view data, std::size_t offset, WriteLimit limit,
              const std::string& shown) {
  std::size_t done = 0;
  while (done < data.size()) {
    std::size_t chunk = std::min<std::size_t>(data.size() - done, 1u << 30);
    if (offset + done >= limit) throw CannotCreateFile(shown, ENOSPC);
    chunk = std::min(chunk, limit - offset - done);
    ssize_t n = ::pwrite(fd, data.data() + done, chunk, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw CannotCreateFile(shown, errno);
    if (n == 0) throw CannotCreateFile(shown, ENOSPC);  // 0 would repeat for ever
    done += static_cast<std::size_t>(n);
  }
}

bool SameState(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mode == b.st_mode && a.st_uid == b.st_uid && a.st_gid == b.st_gid &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// The name still leads to the file that was read, through no link, and the file is as read;
// fd (open on it) is that file too.
void CheckUnchanged(const FileAt& file, int fd) {
  struct stat byName, opened;
  if (::fstatat(file.folder.get(), file.name.c_str(), &byName, AT_SYMLINK_NOFOLLOW) != 0 ||
      ::fstat(fd, &opened) != 0 || !SameState(byName, file.st) || !SameState(opened, file.st))
    throw ReplacedOrChanged();
}

// A new, empty file in folder: without a name (O_TMPFILE) where the file system allows, so
// that a crash leaves nothing; else under tempName, replacing a leftover of an earlier run.
struct NewFile {
  UniqueFd fd;
  bool named = false;
};
std::optional<NewFile> CreateIn(int folder, const std::string& tempName, mode_t mode) {
  UniqueFd fd(::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
  if (fd.valid()) return NewFile{std::move(fd), false};
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return std::nullopt;
  for (int attempt = 0; attempt < 2; ++attempt) {
    fd = UniqueFd(::openat(folder, tempName.c_str(),
                           O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (fd.valid()) return NewFile{std::move(fd), true};
    if (errno != EEXIST) return std::nullopt;
    ::unlinkat(folder, tempName.c_str(), 0);
  }
  return std::nullopt;
}

// Gives the new file `name` in folder, never replacing what is there; false with errno.
bool Publish(NewFile& file, int folder, const std::string& tempName, const std::string& name) {
  if (file.named) {
    if (::linkat(folder, tempName.c_str(), folder, name.c_str(), 0) != 0) return false;
    ::unlinkat(folder, tempName.c_str(), 0);
    return true;
  }
  const std::string self = "/proc/self/fd/" + std::to_string(file.fd.get());
  if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno == EEXIST) return false;
  return ::linkat(file.fd.get(), "", folder, name.c_str(), AT_EMPTY_PATH) == 0;
}

// Gives the new file the old one's owner and group; false when this user may not, as with
// another user's file that the user may write, or a group the user is not in.
bool TakeOwner(int fd, const struct stat& st) {
  if (::fchown(fd, st.st_uid, st.st_gid) == 0) return true;
  struct stat now;
  return ::fstat(fd, &now) == 0 && now.st_uid == st.st_uid && now.st_gid == st.st_gid;
}

bool FolderTakesNoFiles(int error) {
  return error == EACCES || error == EPERM || error == EROFS;
}

// Puts the new text under the file's name. Where the file system can, the two names are
// exchanged and what came out is checked: a name swapped or a file changed since the last
// check is exchanged back, so the race window is closed, not narrowed. Rename does not change a
// file's modification time, so all but the change time must still match.
void ReplaceName(const FileAt& file, const std::string& tempName, const std::string& shown) {
  const int folder = file.folder.get();
  if (::renameat2(folder, tempName.c_str(), folder, file.name.c_str(), RENAME_EXCHANGE) != 0) {
    if (errno == ENOENT) throw ReplacedOrChanged();
    if (errno != EINVAL && errno != ENOSYS) throw CannotCreateFile(shown, errno);
    if (::renameat(folder, tempName.c_str(), folder, file.name.c_str()) != 0)
      throw CannotCreateFile(shown, errno);
    return;
  }
  struct stat out;
  if (::fstatat(folder, tempName.c_str(), &out, AT_SYMLINK_NOFOLLOW) != 0) out = {};
  out.st_ctim = file.st.st_ctim;
  if (!SameState(out, file.st)) {
    ::renameat2(folder, tempName.c_str(), folder, file.name.c_str(), RENAME_EXCHANGE);
    throw ReplacedOrChanged();  // the caller removes the new text
  }
  ::unlinkat(folder, tempName.c_str(), 0);  // the original, now replaced
}

// What a first, read-only pass of text decides, how long the new text is and, for a rewrite
// in place, the sums of its blocks.
struct Decision {
  std::optional<std::string> keep;  // the reason to keep the old text
  std::size_t size = 0;
  BlockSums sums;
};
Decision Decide(NewText& text, int from, bool sum) {
  Decision d;
  d.keep = text.Make(from, [&](std::string_view piece) {
    d.size += piece.size();
    if (sum) d.sums.Add(piece);
  });
  return d;
}

// Writes the pieces put to fd one after the other from offset 0, starting the disk's work on
// them as they come, so that the final flush finds little left to do.
class PieceWriter {
 public:
  PieceWriter(int fd, WriteLimit limit, const std::string& shown)
      : fd_(fd), limit_(limit), shown_(shown) {}
  void Put(std::string_view piece) {
    WriteAll(fd_, piece, at_, limit_, shown_);
    at_ += piece.size();
    if (at_ - started_ >= kWriteBack) {
      ::sync_file_range(fd_, static_cast<off_t>(started_), static_cast<off_t>(at_ - started_),
                        SYNC_FILE_RANGE_WRITE);
      started_ = at_;
    }
  }
  std::size_t Size() const { return at_; }

 private:
  static constexpr std::size_t kWriteBack = 8 << 20;
  int fd_;
  WriteLimit limit_;
  const std::string& shown_;
  std::size_t at_ = 0, started_ = 0;
};

// The new text made and flushed in a new file beside the old one, not yet named.
struct MadeNewFile {
  NewFile temp;
  std::string tempName;
  std::optional<std::string> keep;  // the reason to keep the old text: nothing was made
};

// Makes the new text in a new file. Nothing, with nothing written, when the new file cannot
// keep the old one's owner or the folder takes no new files.
std::optional<MadeNewFile> MakeNewFile(const FileAt& file, int readFd, NewText& text,
                                       const std::string& shown, WriteLimit limit) {
  const int folder = file.folder.get();
  const std::string tempName = NewTextName(file.name);
  std::optional<NewFile> created = CreateIn(folder, tempName, 0600);
  if (!created) {
    if (FolderTakesNoFiles(errno)) return std::nullopt;
    throw CannotCreateFile(shown, errno);
  }
  MadeNewFile made{std::move(*created), tempName, std::nullopt};
  NewFile& temp = made.temp;
  auto drop = [&] {
    temp.fd.Close();
    if (temp.named) ::unlinkat(folder, tempName.c_str(), 0);
  };
  try {
    // Owner first: changing it clears set-user-ID bits that fchmod then restores.
    if (!TakeOwner(temp.fd.get(), file.st)) {
      drop();
      return std::nullopt;
    }
    PieceWriter writer(temp.fd.get(), limit, shown);
    made.keep = text.Make(readFd, [&](std::string_view piece) { writer.Put(piece); });
    // After writing, which may clear a file capability: the attributes and ACLs of the old
    // file, so that none is lost and no one may read the new file who could not read the old.
    if (!made.keep) made.keep = CarryAttributes(readFd, temp.fd.get());
    if (made.keep) {
      drop();
      return made;
    }
    // After writing: a write by a user without CAP_FSETID clears the set-group-ID bit.
    if (::fchmod(temp.fd.get(), file.st.st_mode & 07777) != 0) throw CannotCreateFile(shown, errno);
    if (::fsync(temp.fd.get()) != 0) throw CannotCreateFile(shown, errno);
  } catch (...) {
    drop();
    throw;
  }
  Step(RewriteStep::kNewTextFlushed, file.name);
  return made;
}

// Puts the new file made under the file's name.
void PublishNewFile(const FileAt& file, int writeFd, MadeNewFile& made, const std::string& shown,
                    FolderFlushes* later) {
  const int folder = file.folder.get();
  NewFile& temp = made.temp;
  const std::string& tempName = made.tempName;
  bool hasTempName = temp.named;
  try {
    if (!hasTempName) {
      if (!Publish(temp, folder, tempName, tempName)) {
        if (errno != EEXIST) throw CannotCreateFile(shown, errno);
        ::unlinkat(folder, tempName.c_str(), 0);  // left by an interrupted run
        if (!Publish(temp, folder, tempName, tempName)) throw CannotCreateFile(shown, errno);
      }
      hasTempName = true;
    }
    // Held, as the old file is, until it is in place: to another run the name and the name
    // beside it are then both in use, never a leftover to remove.
    UniqueFd held(::fcntl(temp.fd.get(), F_DUPFD_CLOEXEC, 0));
    if (held.valid()) ::flock(held.get(), LOCK_EX | LOCK_NB);
    // A delayed write error (quota, network file system) shows only at close.
    if (!temp.fd.Close()) throw CannotCreateFile(shown, errno);
    Step(RewriteStep::kNewTextNamed, file.name);
    CheckUnchanged(file, writeFd);
    Step(RewriteStep::kChecked, file.name);
    ReplaceName(file, tempName, shown);
  } catch (...) {
    temp.fd.Close();
    if (hasTempName) ::unlinkat(folder, tempName.c_str(), 0);
    temp.named = false;
    throw;
  }
  temp.named = false;
  if (later)
    later->Add(folder);
  else
    SyncFolder(folder);
}

// A complete, flushed copy of the original and the record of the rewrite, under names that the
// next run finds. The copy is kept open, so that putting the original back reads the copy made,
// whatever the name leads to then.
struct Recovery {
  UniqueFd folder;
  std::string name, record;
  UniqueFd copy;

  void Remove() {
    if (!folder.valid()) return;
    RemoveRecovery(folder.get(), name, record);
    folder.Close();
  }
};

// The names in a folder that a recovery copy and its record take, and take first.
struct RecoveryNames {
  std::string copyTemp, copy, recordTemp, record;
};

// Gives the record of the rewrite its name, flushed; false with errno when it cannot. A record
// left without its copy by an interrupted run is replaced.
bool WriteRecord(int folder, const RecoveryNames& names, const std::string& bytes) {
  std::optional<NewFile> record = CreateIn(folder, names.recordTemp, 0600);
  if (!record) return false;
  bool written = true;
  for (std::size_t done = 0; written && done < bytes.size();) {
    const ssize_t n = ::pwrite(record->fd.get(), bytes.data() + done, bytes.size() - done,
                               static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = ENOSPC;
    if (n <= 0) written = false;
    if (n > 0) done += static_cast<std::size_t>(n);
  }
  written = written && ::fsync(record->fd.get()) == 0;
  if (written && !Publish(*record, folder, names.recordTemp, names.record)) {
    written = errno == EEXIST && ::unlinkat(folder, names.record.c_str(), 0) == 0 &&
              Publish(*record, folder, names.recordTemp, names.record);
  }
  const int error = errno;
  if (record->named) ::unlinkat(folder, names.recordTemp.c_str(), 0);
  errno = error;
  return written;
}

// Copies the original into folder and writes the record of the rewrite beside it: the record is
// named first, so that a copy found without one is an older program's; nothing (errno set) when
// it cannot.
std::optional<UniqueFd> WriteRecoveryCopy(int original, int folder, const RecoveryNames& names,
                                          off_t size, RewriteRecord& record,
                                          const std::string& fileName) {
  struct stat st;
  if (::fstatat(folder, names.copy.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;  // an interrupted rewrite's copy, never replaced
    return std::nullopt;
  }
  std::optional<NewFile> copy = CreateIn(folder, names.copyTemp, 0600);
  if (!copy) return std::nullopt;
  int error = 0;
  bool recorded = false;
  BlockSums sums;
  const long long copied = CopyAll(
      original, copy->fd.get(), [&](std::string_view piece) { sums.Add(piece); },
      [&] { Step(RewriteStep::kCopyingOriginal, fileName); });
  if (copied < 0) {
    error = errno;
  } else if (copied != size) {
    error = EAGAIN;  // the file changed while it was copied: reported as such
  } else if (::fsync(copy->fd.get()) != 0) {
    error = errno;
  } else {
    record.originalSize = static_cast<std::uint64_t>(copied);
    record.originalSum = WholeSum(sums.Finish(), record.originalSize);
    if (!(recorded = WriteRecord(folder, names, EncodeRecord(record)))) {
      error = errno;
    } else {
      SyncFolder(folder);
      Step(RewriteStep::kRecoveryRecorded, fileName);
      if (!Publish(*copy, folder, names.copyTemp, names.copy)) error = errno;
    }
  }
  if (copy->named) ::unlinkat(folder, names.copyTemp.c_str(), 0);
  if (error) {
    if (recorded) ::unlinkat(folder, names.record.c_str(), 0);
    errno = error;
    return std::nullopt;
  }
  SyncFolder(folder);
  return std::move(copy->fd);
}

Recovery MakeRecoveryCopy(const FileAt& file, const std::string& shown, RewriteRecord& record) {
  UniqueFd original(::openat(file.folder.get(), file.name.c_str(),
                             O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!original.valid()) throw CannotOpenFile(shown, errno);
  CheckUnchanged(file, original.get());
  Recovery recovery;
  const RecoveryNames beside{NewTextName(file.name), RecoveryName(file.name),
                             RecordTempName(file.name), RecordName(file.name)};
  if (std::optional<UniqueFd> copy = WriteRecoveryCopy(original.get(), file.folder.get(), beside,
                                                       file.st.st_size, record, file.name)) {
    recovery.folder = UniqueFd(::fcntl(file.folder.get(), F_DUPFD_CLOEXEC, 0));
    recovery.name = beside.copy;
    recovery.record = beside.record;
    recovery.copy = std::move(*copy);
    return recovery;
  }
  if (errno == EAGAIN) throw ReplacedOrChanged();
  if (!FolderTakesNoFiles(errno)) throw CannotCreateFile(shown, errno);
  // The file's own folder takes no new files: the per-user cache folder keeps the copy.
  const std::string cache = CacheRecoveryFolder();
  if (cache.empty()) throw CannotCreateFile(shown, ENOENT);
  for (std::size_t slash = cache.find('/', 1);; slash = cache.find('/', slash + 1)) {
    ::mkdir(cache.substr(0, slash).c_str(), 0700);
    if (slash == std::string::npos) break;
  }
  UniqueFd folder(::open(cache.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) throw CannotCreateFile(shown, errno);
  const std::string key = CacheKey(file.st);
  const RecoveryNames inCache{key + ".new", key, key + "-record.new", key + "-record"};
  std::optional<UniqueFd> copy =
      WriteRecoveryCopy(original.get(), folder.get(), inCache, file.st.st_size, record, file.name);
  if (!copy && errno == EAGAIN) throw ReplacedOrChanged();
  if (!copy) throw CannotCreateFile(shown, errno);
  recovery.folder = std::move(folder);
  recovery.name = inCache.copy;
  recovery.record = inCache.record;
  recovery.copy = std::move(*copy);
  return recovery;
}

// Hands the new text to writer in whole blocks of kSumBlock bytes at offsets that are multiples
// of it (the last may be shorter), so that a write cut short leaves each block wholly old or
// wholly new, as the record's sums expect; halfway is called once the blocks of the first half
// of the text are written.
class BlockWriter {
 public:
  BlockWriter(PieceWriter& writer, std::size_t size, std::function<void()> halfway)
      : writer_(writer), half_(size / 2 / kSumBlock * kSumBlock), halfway_(std::move(halfway)) {}
  void Put(std::string_view piece) {
    sums_.Add(piece);
    Halfway();
    while (!piece.empty()) {
      // Whole blocks straight from the piece; the bytes around them gathered into a block.
      if (buffer_.empty() && piece.size() >= kSumBlock) {
        std::size_t n = piece.size() / kSumBlock * kSumBlock;
        if (halfway_) n = std::min(n, half_ - written_);
        Write(piece.substr(0, n));
        piece.remove_prefix(n);
        continue;
      }
      const std::size_t take = std::min(kSumBlock - buffer_.size(), piece.size());
      buffer_.append(piece.substr(0, take));
      piece.remove_prefix(take);
      if (buffer_.size() == kSumBlock) {
        Write(buffer_);
        buffer_.clear();
      }
    }
  }
  // The sums of the text handed over.
  const std::vector<std::uint64_t>& Finish() {
    if (halfway_) std::exchange(halfway_, nullptr)();
    Write(buffer_);
    buffer_.clear();
    return sums_.Finish();
  }

 private:
  void Write(std::string_view blocks) {
    writer_.Put(blocks);
    written_ += blocks.size();
    Halfway();
  }
  void Halfway() {
    if (halfway_ && written_ >= half_) std::exchange(halfway_, nullptr)();
  }
  PieceWriter& writer_;
  std::size_t half_;
  std::function<void()> halfway_;
  std::string buffer_;
  std::size_t written_ = 0;
  BlockSums sums_;
};

// Writes the new text over the file itself, so that it keeps its inode, names and owner. A
// first pass decides before anything is written and sums the new text's blocks; the recovery
// copy and the record of both texts are flushed next; the second pass reads the copy, which
// holds the original until the new text is flushed; a failed write puts the original back.
std::optional<std::string> RewriteInPlace(const FileAt& file, int readFd, int fd, NewText& text,
                                          const std::string& shown, WriteLimit limit) {
  Decision decision = Decide(text, readFd, true);
  if (decision.keep) return decision.keep;
  RewriteRecord record;
  record.mode = file.st.st_mode & 07777;
  record.newSize = decision.size;
  record.newBlocks = decision.sums.Finish();
  record.newSum = WholeSum(record.newBlocks, record.newSize);
  Recovery recovery = MakeRecoveryCopy(file, shown, record);
  Step(RewriteStep::kRecoveryFlushed, file.name);
  try {
    CheckUnchanged(file, fd);
    // Space is reserved first where the file system can, so that a full disk is met before
    // anything is overwritten.
    if (decision.size > 0 &&
        ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(decision.size)) != 0 &&
        (errno == ENOSPC || errno == EDQUOT))
      throw CannotCreateFile(shown, errno);
  } catch (...) {
    recovery.Remove();
    throw;
  }
  try {
    PieceWriter writer(fd, limit, shown);
    BlockWriter blocks(writer, decision.size, [&] { Step(RewriteStep::kHalfWritten, file.name); });
    // The copy holds what the first pass read, so the text made is the same; a text that came
    // out otherwise would not be the one recorded, and the original is put back.
    if (text.Make(recovery.copy.get(), [&](std::string_view piece) { blocks.Put(piece); }) ||
        blocks.Finish() != record.newBlocks)
      throw ReplacedOrChanged();
    if (::ftruncate(fd, static_cast<off_t>(writer.Size())) != 0)
      throw CannotCreateFile(shown, errno);
    // Writing may have cleared a set-group-ID bit; the owner may set it again.
    ::fchmod(fd, file.st.st_mode & 07777);
    if (::fsync(fd) != 0) throw CannotCreateFile(shown, errno);
  } catch (...) {
    const bool restored = CopyAll(recovery.copy.get(), fd) == file.st.st_size &&
                          ::ftruncate(fd, file.st.st_size) == 0;
    if (restored) ::fchmod(fd, file.st.st_mode & 07777);
    if (restored && ::fsync(fd) == 0) recovery.Remove();
    // Otherwise the recovery copy stays, and the next run puts it back.
    throw;
  }
  Step(RewriteStep::kWrittenInPlace, file.name);
  recovery.Remove();
  return std::nullopt;
}

WriteLimit LimitFor(const std::string& shown) {
  return writeFault.onlyPath.empty() || writeFault.onlyPath == shown
             ? writeFault.afterBytes.value_or(kNoLimit)
             : kNoLimit;
}

// Creates a missing file with bytes, never replacing one that appeared meanwhile.
void CreateFile(const std::string& path, std::string_view bytes) {
  const std::size_t slash = path.rfind('/');
  const std::string folderPath = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  UniqueFd folder(::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) throw CannotCreateFile(path, errno);
  const std::string tempName = NewTextName(name);
  std::optional<NewFile> created = CreateIn(folder.get(), tempName, 0666);
  if (!created) throw CannotCreateFile(path, errno);
  try {
    WriteAll(created->fd.get(), bytes, 0, LimitFor(path), path);
    if (::fsync(created->fd.get()) != 0 || !Publish(*created, folder.get(), tempName, name))
      throw CannotCreateFile(path, errno);
    created->named = false;  // Publish removed the temporary name
  } catch (...) {
    if (created->named) ::unlinkat(folder.get(), tempName.c_str(), 0);
    throw;
  }
  if (!created->fd.Close()) throw CannotCreateFile(path, errno);
  SyncFolder(folder.get());
}

}  // namespace

void FailWritesAfterForTesting(std::optional<std::size_t> bytes, std::string onlyPath) {
  writeFault = {bytes, std::move(onlyPath)};
}

void SetRewriteHookForTesting(std::function<void(RewriteStep, const std::string&)> hook) {
  rewriteHook = std::move(hook);
}

namespace {
// Opening for writing asks the system itself whether this user may write the file. The name
// is not followed if it has become a link, and opening changes nothing of the file.
UniqueFd OpenToWrite(const FileAt& file) {
  return UniqueFd(::openat(file.folder.get(), file.name.c_str(),
                           O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
}
}  // namespace

std::optional<int> WriteRefusal(const FileAt& file) {
  if (OpenToWrite(file).valid()) return std::nullopt;
  return errno;
}

struct PreparedRewrite::State {
  State(const FileAt& f, NewText& t, const std::string& s)
      : file(f), text(t), shown(s), limit(LimitFor(s)) {}
  const FileAt& file;
  NewText& text;
  std::string shown;
  WriteLimit limit;
  std::exception_ptr failure;       // thrown again by Publish
  std::optional<std::string> keep;  // decided: the old text stays
  bool decided = false;
  UniqueFd writeFd, readFd;
  std::optional<MadeNewFile> made;  // the new text, flushed, not yet named
  bool published = false;

  void Prepare() {
    Step(RewriteStep::kStart, file.name);
    // The old text is read through a descriptor of its own, checked to be the file as read.
    auto openToRead = [&] {
      UniqueFd fd(::openat(file.folder.get(), file.name.c_str(),
                           O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
      if (!fd.valid()) throw ReplacedOrChanged();
      CheckUnchanged(file, fd.get());
      return fd;
    };
    writeFd = OpenToWrite(file);
    if (!writeFd.valid()) {
      if (errno == ELOOP || errno == ENOENT) throw ReplacedOrChanged();
      const int error = errno;
      // A file left as it is needs no writing, so it is no error that it may not be written.
      if (S_ISREG(file.st.st_mode))
        if ((keep = Decide(text, openToRead().get(), false).keep)) {
          decided = true;
          return;
        }
      throw CannotCreateFile(shown, error);
    }
    struct stat st;
    if (::fstat(writeFd.get(), &st) != 0) throw CannotCreateFile(shown, errno);
    if (!S_ISREG(st.st_mode)) {
      if (S_ISREG(file.st.st_mode)) throw ReplacedOrChanged();
      throw CannotCreateFile(shown, EINVAL);
    }
    CheckUnchanged(file, writeFd.get());
    // Two runs rewriting one file at once would race for the names beside it, and each could
    // undo the other: the file is held until it is replaced, and a run that finds it held
    // leaves it to the other.
    if (::flock(writeFd.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
      throw ReplacedOrChanged();
    readFd = openToRead();
    // A file of several names is rewritten in place, when it is published.
    if (st.st_nlink != 1) return;
    made = MakeNewFile(file, readFd.get(), text, shown, limit);
    if (made && made->keep) {
      keep = made->keep;
      decided = true;
      made.reset();
    }
  }

  ~State() {
    // A new text never named is dropped; one named for want of an unnamed file is removed.
    if (made && made->temp.named) ::unlinkat(file.folder.get(), made->tempName.c_str(), 0);
  }
};

PreparedRewrite::PreparedRewrite(const FileAt& file, NewText& text, const std::string& shownPath)
    : state_(std::make_unique<State>(file, text, shownPath)) {
  try {
    state_->Prepare();
  } catch (...) {
    state_->failure = std::current_exception();
  }
}

PreparedRewrite::~PreparedRewrite() = default;

std::optional<std::string> PreparedRewrite::Publish(FolderFlushes* later) {
  State& s = *state_;
  if (s.published) throw std::logic_error("a rewrite published twice");
  s.published = true;
  if (s.failure) std::rethrow_exception(s.failure);
  if (s.decided) return s.keep;
  if (s.made) {
    PublishNewFile(s.file, s.writeFd.get(), *s.made, s.shown, later);
    s.made.reset();
    return std::nullopt;
  }
  return RewriteInPlace(s.file, s.readFd.get(), s.writeFd.get(), s.text, s.shown, s.limit);
}

std::optional<std::string> SafeRewrite(const FileAt& file, NewText& text,
                                       const std::string& shownPath) {
  return PreparedRewrite(file, text, shownPath).Publish();
}

void SafeRewrite(const FileAt& file, std::string_view bytes, const std::string& shownPath,
                 FolderFlushes* later) {
  struct Bytes : NewText {
    std::string_view bytes;
    std::optional<std::string> Make(int, const Put& put) override {
      put(bytes);
      return std::nullopt;
    }
  } text;
  text.bytes = bytes;
  PreparedRewrite(file, text, shownPath).Publish(later);
}

void SaveFile(const std::string& path, std::string_view bytes) {
  std::optional<FileAt> at;
  try {
    at = LocateFile(path);
  } catch (const LinkNotFollowed& e) {
    throw CannotCreateFile(path, std::string(e.what()));
  }
  if (!at && errno == ENOENT) return CreateFile(path, bytes);
  if (!at) throw CannotCreateFile(path, errno);
  try {
    SafeRewrite(*at, bytes, path);
  } catch (const ReplacedOrChanged&) {
    throw CannotCreateFile(path, EAGAIN);  // another process is writing it
  }
}

std::optional<std::string> RecoveryCopyOf(const FileAt& file) {
  const std::optional<RecoveryPlace> place = FindRecovery(file);
  if (!place || !place->hasCopy) return std::nullopt;
  return place->shownCopy;
}

void RemoveLeftoverOf(const FileAt& file) {
  // A file held is being rewritten by another run right now: what is beside it is that run's.
  UniqueFd self(::openat(file.folder.get(), file.name.c_str(),
                         O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!self.valid() || ::flock(self.get(), LOCK_EX | LOCK_NB) != 0) return;
  for (const std::string& name : {NewTextName(file.name), RecordTempName(file.name)}) {
    struct stat st;
    if (::fstatat(file.folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(st.st_mode))
      ::unlinkat(file.folder.get(), name.c_str(), 0);
  }
}

}  // namespace orvela
