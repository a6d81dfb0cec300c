#include "base/recovery_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/cache_folder.h"

namespace orvela {

namespace {
// A long name is cut and told apart by its hash, so that two long names sharing their start
// never share these.
std::string Stem(const std::string& name) {
  if (name.size() <= 200) return "." + name;
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016zx", std::hash<std::string>{}(name));
  return "." + name.substr(0, 180) + "~" + hash;
}

bool Exists(int folder, const std::string& name) {
  struct stat st;
  return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}
}  // namespace

std::string NewTextName(const std::string& name) {
  return Stem(name) + ".orvela-new";
}
std::string RecoveryName(const std::string& name) {
  return Stem(name) + ".orvela-recovery";
}
std::string RecordName(const std::string& name) {
  return Stem(name) + ".orvela-record";
}
std::string RecordTempName(const std::string& name) {
  return Stem(name) + ".orvela-new-record";
}

std::string CacheRecoveryFolder() {
  const std::string cache = UserCacheFolder();
  return cache.empty() ? cache : cache + "/recovery";
}

std::string CacheKey(const struct stat& st) {
  return std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino);
}

std::optional<RecoveryPlace> FindRecovery(const FileAt& file) {
  RecoveryPlace place;
  place.copy = RecoveryName(file.name);
  place.record = RecordName(file.name);
  place.hasCopy = Exists(file.folder.get(), place.copy);
  place.hasRecord = Exists(file.folder.get(), place.record);
  if (place.hasCopy || place.hasRecord) {
    place.folder = UniqueFd(::fcntl(file.folder.get(), F_DUPFD_CLOEXEC, 0));
    place.shownCopy = file.folderShown + place.copy;
    return place;
  }
  const std::string cache = CacheRecoveryFolder();
  if (cache.empty()) return std::nullopt;
  place.folder = UniqueFd(::open(cache.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!place.folder.valid()) return std::nullopt;
  place.copy = CacheKey(file.st);
  place.record = place.copy + "-record";
  place.hasCopy = Exists(place.folder.get(), place.copy);
  place.hasRecord = Exists(place.folder.get(), place.record);
  place.shownCopy = cache + "/" + place.copy;
  if (place.hasCopy || place.hasRecord) return place;
  return std::nullopt;
}

bool RemoveRecovery(int folder, const std::string& copy, const std::string& record) {
  if (::unlinkat(folder, copy.c_str(), 0) != 0 && errno != ENOENT) return false;
  ::unlinkat(folder, record.c_str(), 0);  // a record left alone is removed by the next run
  SyncFolder(folder);
  return true;
}

long long CopyAll(int from, int to, const std::function<void(std::string_view)>& seen,
                  const std::function<void()>& halfway) {
  std::vector<char> buffer(1 << 20);
  off_t at = 0;
  bool halfwayCalled = !halfway;
  for (;;) {
    ssize_t n = ::pread(from, buffer.data(), buffer.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) return at;
    if (seen) seen(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    for (ssize_t put = 0; put < n;) {
      ssize_t want = n - put;
      if (!halfwayCalled && put == 0 && n > 1) want = n / 2;
      ssize_t m = ::pwrite(to, buffer.data() + put, static_cast<std::size_t>(want), at + put);
      if (m < 0 && errno == EINTR) continue;
      if (m <= 0) {
        if (m == 0) errno = ENOSPC;
        return -1;
      }
      put += m;
      if (!halfwayCalled) {
        halfwayCalled = true;
        halfway();
      }
    }
    at += n;
  }
}

void SyncFolder(int folder) {
  UniqueFd dir(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.valid()) ::fsync(dir.get());
}

}  // namespace orvela
