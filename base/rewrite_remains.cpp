#include "base/rewrite_remains.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/checksum.h"

namespace orvela {

namespace {

constexpr std::size_t kChunk = 256 * kSumBlock;

// Up to n bytes of fd from offset at; fewer only at the file's end. nullopt on a read error.
std::optional<std::string> ReadAt(int fd, std::uint64_t at, std::size_t n) {
  std::string bytes(n, '\0');
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = ::pread(fd, bytes.data() + got, n - got, static_cast<off_t>(at + got));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return std::nullopt;
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  bytes.resize(got);
  return bytes;
}

}  // namespace

bool SameBytes(int first, int second) {
  for (std::uint64_t at = 0;; at += kChunk) {
    const std::optional<std::string> a = ReadAt(first, at, kChunk), b = ReadAt(second, at, kChunk);
    if (!a || !b || *a != *b) return false;
    if (a->size() < kChunk) return true;
  }
}

Remains JudgeRemains(int fileFd, int copyFd, const RewriteRecord& record) {
  struct stat fileSt, copySt;
  if (::fstat(fileFd, &fileSt) != 0 || ::fstat(copyFd, &copySt) != 0) return Remains::kOther;
  const std::uint64_t size = static_cast<std::uint64_t>(fileSt.st_size);
  const std::uint64_t oldSize = record.originalSize, newSize = record.newSize;
  if (static_cast<std::uint64_t>(copySt.st_size) != oldSize) return Remains::kCopyDamaged;
  // The sizes a write cut short leaves: the original's until the new text grows past it, then
  // whole blocks of the new text, then the new text's once it is cut to its size.
  const bool sizeFits = size == oldSize || size == newSize ||
                        (size > oldSize && size < newSize && size % kSumBlock == 0);
  bool allOld = size == oldSize, allNew = size == newSize, eachEither = sizeFits;
  BlockSums copySums, fileSums;
  const std::uint64_t end = std::max(size, oldSize);
  for (std::uint64_t at = 0; at < end; at += kChunk) {
    const std::optional<std::string> file = ReadAt(fileFd, at, kChunk);
    const std::optional<std::string> copy = ReadAt(copyFd, at, kChunk);
    if (!file || !copy) return Remains::kOther;
    copySums.Add(*copy);
    fileSums.Add(*file);
    for (std::size_t b = 0; b < file->size(); b += kSumBlock) {
      const std::uint64_t from = at + b;  // the block's place in the file
      const std::string_view block = std::string_view(*file).substr(b, kSumBlock);
      const std::string_view copied =
          b < copy->size() ? std::string_view(*copy).substr(b, kSumBlock) : std::string_view();
      // The original's bytes, where the copy has as many here.
      auto original = [&](std::size_t skip) {
        return copied.size() == block.size() && block.substr(skip) == copied.substr(skip);
      };
      const bool old = original(0);
      bool fresh = old;  // past the new text's end, what is left of the original
      if (from < newSize) {
        const std::size_t newPart =
            static_cast<std::size_t>(std::min<std::uint64_t>(kSumBlock, newSize - from));
        const std::size_t index = static_cast<std::size_t>(from / kSumBlock);
        fresh = block.size() >= newPart &&
                Checksum(block.substr(0, newPart)) == record.newBlocks[index] &&
                (block.size() == newPart || original(newPart));
      }
      allOld = allOld && old;
      allNew = allNew && fresh;
      eachEither = eachEither && (old || fresh);
    }
    if (!allOld && !allNew && !eachEither && at >= oldSize) break;
  }
  if (WholeSum(copySums.Finish(), copySums.Size()) != record.originalSum)
    return Remains::kCopyDamaged;
  if (allOld) return Remains::kOriginal;
  if (allNew && WholeSum(fileSums.Finish(), size) == record.newSum) return Remains::kNewText;
  if (eachEither) return Remains::kMix;
  return Remains::kOther;
}

}  // namespace orvela
