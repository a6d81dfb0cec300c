/*
 * Holds a byte stream first in a string of at most inMemory_ bytes and, once that fills, in an
 * unnamed temporary file made on the first overflow. Append fills memory, then writes every later
 * byte to the file; Read drains memory first, freeing it, then reads the file by offset from
 * fileRead_ up to fileSize_. All appending must come before the first Read.
 */
#include "base/held_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/error.h"

namespace orvela {

namespace {

std::string TemporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  return folder && *folder ? folder : "/tmp";
}

Error CannotHold(const std::string& what, const std::string& folder, int error) {
  return Error("Cannot " + what + " a temporary file in " + folder + ": " + std::strerror(error));
}

}  // namespace

HeldBytes::HeldBytes(std::size_t inMemory) : inMemory_(inMemory) {}

void HeldBytes::MakeFile() {
  folder_ = TemporaryFolder();
  int fd = ::open(folder_.c_str(), O_RDWR | O_TMPFILE | O_CLOEXEC, 0600);
  // A file system without O_TMPFILE: a named file, unlinked before anything is written.
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    std::string name = folder_ + "/orvela-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    // Unlinked at once so the file leaves no name behind, whatever happens next.
    if (fd >= 0) ::unlink(name.c_str());
  }
  if (fd < 0) throw CannotHold("create", folder_, errno);
  file_ = UniqueFd(fd);
}

void HeldBytes::Append(std::string_view bytes) {
  if (!file_.valid()) {
    // Example: with inMemory 10, appending 4 then 9 bytes keeps 10 in memory and writes 3 to the
    // file; every later byte goes to the file.
    const std::size_t here = std::min(bytes.size(), inMemory_ - memory_.size());
    // The whole bound at once: pages are given only as they are written, and the bytes are
    // never copied again on growing.
    if (here > 0 && memory_.capacity() < inMemory_) memory_.reserve(inMemory_);
    memory_.append(bytes.substr(0, here));
    bytes.remove_prefix(here);
    if (bytes.empty()) return;
    MakeFile();
  }
  while (!bytes.empty()) {
    const ssize_t n = ::write(file_.get(), bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw CannotHold("write", folder_, errno);
    bytes.remove_prefix(static_cast<std::size_t>(n));
    fileSize_ += static_cast<std::uint64_t>(n);
  }
}

std::size_t HeldBytes::Read(char* buffer, std::size_t n) {
  if (memoryRead_ < memory_.size()) {
    const std::size_t got = std::min(n, memory_.size() - memoryRead_);
    std::memcpy(buffer, memory_.data() + memoryRead_, got);
    memoryRead_ += got;
    if (memoryRead_ == memory_.size()) {
      // Swapping with an empty string gives the capacity back, which clear would keep.
      std::string().swap(memory_);
      memoryRead_ = 0;
    }
    return got;
  }
  for (;;) {
    if (!file_.valid() || fileRead_ == fileSize_) return 0;
    // Reading by offset makes the file position, which the writes moved, irrelevant.
    const ssize_t got =
        ::pread(file_.get(), buffer, std::min<std::uint64_t>(n, fileSize_ - fileRead_),
                static_cast<off_t>(fileRead_));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw CannotHold("read", folder_, errno);
    if (got == 0) throw CannotHold("read", folder_, EIO);  // shorter than written
    fileRead_ += static_cast<std::uint64_t>(got);
    return static_cast<std::size_t>(got);
  }
}

}  // namespace orvela
