#include "base/cache_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "base/checksum.h"
#include "base/unique_fd.h"

namespace orvela {

void CachedBytes::Unmap::operator()(void* p) const {
  ::munmap(p, size);
}

namespace {
constexpr char kMagic[8] = {'o', 'r', 'v', 'e', 'l', 'a', 'c', '1'};

// The magic, the key's and the payload's sizes, the payload's checksum; then the key, zeros up
// to a multiple of eight bytes (so that the payload's arrays can be read in place), the payload.
struct Header {
  char magic[8];
  std::uint64_t keySize, payloadSize, payloadSum;
};

// Far above any table: a size past it is damage, not data.
constexpr std::uint64_t kMostBytes = std::uint64_t{1} << 30;

std::uint64_t Padded(std::uint64_t keySize) {
  return (keySize + 7) / 8 * 8;
}

bool WriteAll(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t done = ::write(fd, p, n);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    p += done;
    n -= static_cast<std::size_t>(done);
  }
  return true;
}
}  // namespace

std::optional<CachedBytes> ReadCacheFile(const std::string& path, std::string_view key) {
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  struct stat st;
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (size < sizeof(Header) || size > kMostBytes) return std::nullopt;
  // Mapped with every page at once: far fewer faults than reading into fresh memory.
  void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd.get(), 0);
  if (map == MAP_FAILED) return std::nullopt;
  CachedBytes bytes;
  bytes.map_ = std::unique_ptr<void, CachedBytes::Unmap>(map, {size});
  const std::string_view file(static_cast<const char*>(map), size);
  Header h;
  std::memcpy(&h, file.data(), sizeof h);
  if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.keySize != key.size() ||
      h.payloadSize > kMostBytes || sizeof h + Padded(h.keySize) + h.payloadSize != size)
    return std::nullopt;
  if (file.substr(sizeof h, h.keySize) != key) return std::nullopt;
  bytes.payload_ = file.substr(sizeof h + Padded(h.keySize));
  if (BulkChecksum(bytes.payload_) != h.payloadSum) return std::nullopt;
  return bytes;
}

bool WriteCacheFile(const std::string& path, std::string_view key, std::string_view payload) {
  const std::filesystem::path target(path);
  std::error_code error;
  std::filesystem::create_directories(target.parent_path(), error);
  if (error) return false;
  std::string temp = path + ".XXXXXX";
  const UniqueFd fd(::mkostemp(temp.data(), O_CLOEXEC));
  if (!fd.valid()) return false;
  Header h;
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.keySize = key.size();
  h.payloadSize = payload.size();
  h.payloadSum = BulkChecksum(payload);
  // A write cut short by a crash is caught by the sizes and the checksum: no flush needed.
  const std::string padding(Padded(key.size()) - key.size(), '\0');
  const bool written = WriteAll(fd.get(), reinterpret_cast<const char*>(&h), sizeof h) &&
                       WriteAll(fd.get(), key.data(), key.size()) &&
                       WriteAll(fd.get(), padding.data(), padding.size()) &&
                       WriteAll(fd.get(), payload.data(), payload.size());
  if (!written || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace orvela
