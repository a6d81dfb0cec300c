#include "base/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

#include "base/file_reasons.h"

namespace orvela {

std::string ReadFailureReason(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return "文件不存在";
    case EACCES:
    case EPERM:
      return "没有读取权限";
    case ELOOP:
      return "符号链接循环";
    case ENOMEM:
      return std::string("内存不足，无法读入（") + std::strerror(error) + "）";
    default:
      return std::string("无法读取（") + std::strerror(error) + "）";
  }
}

namespace {

std::string ReasonFor(int error) {
  return ReadFailureReason(error);
}

WholeFile Refused(std::string why) {
  WholeFile refused;
  refused.whyNot = std::move(why);
  return refused;
}

// "a/b/c" gives "a/b/" and "c"; a name without a folder gives "" and itself.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

std::optional<std::string> ReadLinkAt(int folder, const std::string& name, std::size_t hint) {
  std::string target(hint + 1, '\0');
  for (;;) {
    ssize_t n = ::readlinkat(folder, name.c_str(), target.data(), target.size());
    if (n < 0) return std::nullopt;
    if (static_cast<std::size_t>(n) < target.size()) {
      target.resize(static_cast<std::size_t>(n));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

std::function<void(const std::string&)> openHook;

constexpr int kMaxLinks = 40;  // as the kernel's MAXSYMLINKS

// Where a walk down a path has got to: an open folder, and its path as shown in messages.
struct Place {
  UniqueFd folder;
  std::string shown;
};

// The links on a path are followed here rather than by the kernel, so that each is judged by
// the same rule on every system: in a folder that anyone may write and only owners may delete
// from (/tmp, a shared upload folder), a link is followed only when it is this user's or the
// folder owner's. Any other user could have planted it there to make this user's run rewrite
// a file of this user's.
class Walk {
 public:
  // Goes down each folder of path from place (a path from "/" when absolute); false with errno.
  bool Enter(Place& place, const std::string& path) {
    if (!path.empty() && path[0] == '/') {
      place.folder = UniqueFd(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
      if (!place.folder.valid()) return false;
      place.shown.assign(1, '/');
    }
    for (std::size_t at = 0; at < path.size();) {
      std::size_t slash = path.find('/', at);
      if (slash == std::string::npos) slash = path.size();
      const std::string name = path.substr(at, slash - at);
      at = slash + 1;
      if (name.empty()) continue;
      struct stat st;
      if (name != "." && name != "..") {
        if (::fstatat(place.folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
          return false;
        if (S_ISLNK(st.st_mode)) {
          std::optional<std::string> target = Follow(place, name, st);
          if (!target || !Enter(place, *target)) return false;
          continue;
        }
        if (!S_ISDIR(st.st_mode)) {
          errno = ENOTDIR;
          return false;
        }
      }
      // O_NOFOLLOW: a link put in the folder's place since it was looked at is not followed.
      UniqueFd next(::openat(place.folder.get(), name.c_str(),
                             O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (!next.valid()) return false;
      place.folder = std::move(next);
      place.shown.append(name).push_back('/');
    }
    return true;
  }

  // The target of the link `name` in place (st its own state), when it may be followed.
  std::optional<std::string> Follow(const Place& place, const std::string& name,
                                    const struct stat& st) {
    struct stat folder;
    if (::fstat(place.folder.get(), &folder) != 0) return std::nullopt;
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    if (shared && st.st_uid != ::geteuid() && st.st_uid != folder.st_uid)
      throw LinkNotFollowed(place.shown + name);
    if (++links_ > kMaxLinks) {
      errno = ELOOP;
      return std::nullopt;
    }
    return ReadLinkAt(place.folder.get(), name, static_cast<std::size_t>(st.st_size));
  }

 private:
  int links_ = 0;
};

}  // namespace

LinkNotFollowed::LinkNotFollowed(const std::string& shownLink)
    : Error(shownLink + kLinkNotFollowed) {}

void SetOpenHookForTesting(std::function<void(const std::string& name)> hook) {
  openHook = std::move(hook);
}

std::optional<FileAt> LocateFile(const std::string& path) {
  if (path.empty()) {
    errno = ENOENT;
    return std::nullopt;
  }
  auto [folderPath, name] = SplitPath(path);
  Place place;
  // O_PATH: a folder the user may search but not list is still a folder to work in.
  place.folder = UniqueFd(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!place.folder.valid()) return std::nullopt;
  Walk walk;
  if (!walk.Enter(place, folderPath)) return std::nullopt;
  FileAt at;
  for (;;) {
    if (name.empty()) name.push_back('.');  // "a/" names the folder a itself
    if (::fstatat(place.folder.get(), name.c_str(), &at.st, AT_SYMLINK_NOFOLLOW) != 0)
      return std::nullopt;
    if (!S_ISLNK(at.st.st_mode)) break;
    std::optional<std::string> target = walk.Follow(place, name, at.st);
    if (!target) return std::nullopt;
    auto [targetFolder, targetName] = SplitPath(*target);
    if (!walk.Enter(place, targetFolder)) return std::nullopt;
    name = targetName;
  }
  if (::fstat(place.folder.get(), &at.folderStat) != 0) return std::nullopt;
  at.folder = std::move(place.folder);
  at.folderShown = std::move(place.shown);
  at.name = name;
  return at;
}

OpenedFile OpenListedFile(const std::string& path,
                          const std::function<std::string(const FileAt&, int fd)>& refuse) {
  OpenedFile opened;
  auto refused = [&](std::string why) {
    opened.fd.Close();
    opened.whyNot = std::move(why);
    return std::move(opened);
  };
  std::optional<FileAt> at;
  try {
    at = LocateFile(path);
  } catch (const LinkNotFollowed& e) {
    return refused(e.what());
  }
  if (!at) return refused(ReasonFor(errno));
  if (openHook) openHook(at->name);
  // O_NONBLOCK so that opening a FIFO does not wait for a writer; it is refused below.
  // O_NOFOLLOW: the name was found not to be a link; if it is one now, it is not followed.
  opened.fd = UniqueFd(::openat(at->folder.get(), at->name.c_str(),
                                O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
  if (!opened.fd.valid()) {
    const int error = errno;
    struct stat now;
    if (::fstatat(at->folder.get(), at->name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(now.st_mode))
      return refused(kReplacedOrChanged);  // a link put in the file's place since it was found
    return refused(ReasonFor(error));
  }
  if (::fstat(opened.fd.get(), &at->st) != 0) return refused(ReasonFor(errno));
  if (!S_ISREG(at->st.st_mode))
    return refused(S_ISDIR(at->st.st_mode) ? "是文件夹" : "不是普通文件");
  if (refuse) {
    std::string why = refuse(*at, opened.fd.get());
    if (!why.empty()) return refused(std::move(why));
  }
  opened.at = std::move(*at);
  return opened;
}

WholeFile ReadWholeFile(const std::string& path,
                        const std::function<std::string(const FileAt&, int fd)>& refuse) {
  OpenedFile opened = OpenListedFile(path, refuse);
  if (!opened.fd.valid()) return Refused(std::move(opened.whyNot));
  UniqueFd& fd = opened.fd;
  std::optional<FileAt> at(std::move(opened.at));

  // The size is a hint: the file is read until its end, whatever its size turns out to be.
  // One spare byte lets the read that meets the end find it without growing the buffer.
  std::string bytes;
  std::size_t have = 0;
  try {
    bytes.resize(static_cast<std::size_t>(at->st.st_size) + 1);
    for (;;) {
      if (have == bytes.size()) bytes.resize(bytes.size() * 2);
      ssize_t n = ::read(fd.get(), bytes.data() + have, bytes.size() - have);
      if (n < 0) {
        if (errno == EINTR) continue;
        return Refused(ReasonFor(errno));
      }
      if (n == 0) break;
      have += static_cast<std::size_t>(n);
    }
  } catch (const std::bad_alloc&) {
    return Refused(ReasonFor(ENOMEM));
  } catch (const std::length_error&) {
    return Refused(ReasonFor(ENOMEM));
  }
  bytes.resize(have);
  const dev_t device = at->st.st_dev;
  const ino_t inode = at->st.st_ino;
  return {std::move(bytes), {}, device, inode, std::move(*at)};
}

}  // namespace orvela
