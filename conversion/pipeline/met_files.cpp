#include "conversion/pipeline/met_files.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace orvela {

UniqueFd MetFiles::Hold(int fd) {
  struct rlimit limit;
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return UniqueFd();
  // The soft limit (often 1024) is raised to the hard one the first time it is in the way.
  if (held_ + spare_ >= limit.rlim_cur && !raised_ && limit.rlim_cur < limit.rlim_max) {
    raised_ = true;
    limit.rlim_cur = limit.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0 && ::getrlimit(RLIMIT_NOFILE, &limit) != 0)
      return UniqueFd();
  }
  if (held_ + spare_ >= limit.rlim_cur) return UniqueFd();
  UniqueFd held(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
  if (held.valid()) ++held_;
  return held;
}

MetFiles::Verdict MetFiles::Meet(const FileAt& at, int fd) {
  const Key file{at.st.st_dev, at.st.st_ino};
  const Key folder{at.folderStat.st_dev, at.folderStat.st_ino};
  const auto byNumber = files_.find(file);
  const bool named = names_.count({folder.first, folder.second, at.name}) > 0;
  const auto folderMet = folders_.find(folder);
  // A name in a folder held is that folder's entry still; a file rewritten through a new file
  // has a new number and is known again by it.
  if ((byNumber != files_.end() && byNumber->second.valid()) ||
      (named && folderMet->second.valid()))
    return Verdict::kSame;
  if (byNumber != files_.end() || named) return Verdict::kUnsure;
  files_.emplace(file, Hold(fd));
  if (folderMet == folders_.end()) folders_.emplace(folder, Hold(at.folder.get()));
  names_.emplace(folder.first, folder.second, at.name);
  return Verdict::kNew;
}

void MetFiles::Done(const FileAt& at) {
  const auto met = files_.find({at.st.st_dev, at.st.st_ino});
  if (met == files_.end() || !met->second.valid()) return;
  struct stat st;
  if (::fstat(met->second.get(), &st) != 0 || st.st_nlink != 0) return;
  // No name leads to it: no later path can reach it, and its number may go to a new file.
  files_.erase(met);
  --held_;
}

}  // namespace orvela
