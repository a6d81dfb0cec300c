// The files a run has met, so that a file listed again (under the same or another name, by a
// hard link or a symbolic link) is converted once.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "base/unique_fd.h"
#include "base/whole_file.h"

namespace orvela {

// A device and inode number names a file only while the file lives: once its last name and
// descriptor are gone, the system may give the number to a new file, and two runs over the same
// folder make new files all the time. So every file met is held open, and its folder too, and
// a number is trusted only while its file is held. A file met that no name leads to any more
// (replaced by a rewrite) is let go, so that its old blocks are freed: nothing can list it again.
// Should descriptors run out even so, a file met again by a number no longer held cannot be
// told apart from a new file that got the number, and is said to be unsure.
class MetFiles {
 public:
  enum class Verdict {
    kNew,     // not met before; now recorded
    kSame,    // the same file as one met before
    kUnsure,  // the number of one met before, no longer held: maybe the same file, maybe not
  };

  // spare: the descriptors left to the run's own work, never taken for holding files.
  explicit MetFiles(std::size_t spare) : spare_(spare) {}

  // The file `at`, open as fd, is met.
  Verdict Meet(const FileAt& at, int fd);

  // The file met at `at` is done with: if no name leads to it any more, it is let go.
  void Done(const FileAt& at);

 private:
  using Key = std::pair<dev_t, ino_t>;
  // A descriptor on fd that keeps its file alive, or an invalid one when no more may be held.
  UniqueFd Hold(int fd);

  std::size_t spare_;
  std::size_t held_ = 0;
  bool raised_ = false;
  std::map<Key, UniqueFd> files_, folders_;
  std::set<std::tuple<dev_t, ino_t, std::string>> names_;  // folder and name in it
};

}  // namespace orvela
