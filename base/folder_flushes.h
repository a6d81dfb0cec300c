// New names given in a run of many files, flushed once a folder instead of once a file: each
// file's new text is flushed before it takes the name, so a crash before the folder is flushed
// leaves the file with its old text or its new one, whole either way.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <vector>

#include "base/unique_fd.h"

namespace orvela {

// Not thread-safe: the names are given in list order, on one thread.
class FolderFlushes {
 public:
  FolderFlushes() = default;
  FolderFlushes(const FolderFlushes&) = delete;
  FolderFlushes& operator=(const FolderFlushes&) = delete;
  ~FolderFlushes();  // flushes what is left

  // A name was given in folder (a descriptor of it, open until Add returns): flushed at Flush.
  void Add(int folder);
  void Flush();

 private:
  struct Waiting {
    dev_t dev;
    ino_t ino;
    UniqueFd fd;
    bool whole;  // its whole file system is flushed (the only folder held in it)
  };
  // Folders held open at once; past them, their file system is flushed whole, once.
  static constexpr std::size_t kHeld = 16;
  std::vector<Waiting> waiting_;
};

}  // namespace orvela
