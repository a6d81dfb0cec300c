#include "base/folder_flushes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "base/recovery_files.h"

namespace orvela {

FolderFlushes::~FolderFlushes() {
  Flush();
}

void FolderFlushes::Add(int folder) {
  struct stat st;
  if (::fstat(folder, &st) != 0) return SyncFolder(folder);
  for (const Waiting& w : waiting_)
    if (w.dev == st.st_dev && (w.whole || w.ino == st.st_ino)) return;
  if (waiting_.size() == kHeld) {
    // A tree's files may come from more folders in turn than are held: one flush of their
    // file system serves them all, however many there are, and the folders held in it.
    const auto same = std::find_if(waiting_.begin(), waiting_.end(),
                                   [&](const Waiting& w) { return w.dev == st.st_dev; });
    if (same != waiting_.end()) {
      same->whole = true;
      std::erase_if(waiting_, [&](const Waiting& w) { return w.dev == st.st_dev && !w.whole; });
      return;
    }
    Flush();
  }
  UniqueFd fd(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return SyncFolder(folder);
  waiting_.push_back({st.st_dev, st.st_ino, std::move(fd), false});
}

void FolderFlushes::Flush() {
  for (const Waiting& w : waiting_) w.whole ? ::syncfs(w.fd.get()) : ::fsync(w.fd.get());
  waiting_.clear();
}

}  // namespace orvela
