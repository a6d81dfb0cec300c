#include "base/file_attributes.h"

#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

namespace orvela {

namespace {
// The names of the file's attributes; empty when it has none or the file system keeps none.
std::vector<std::string> Names(int fd) {
  for (;;) {
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size <= 0) return {};
    std::string list(static_cast<std::size_t>(size), '\0');
    const ssize_t got = ::flistxattr(fd, list.data(), list.size());
    if (got < 0 && errno == ERANGE) continue;  // it grew meanwhile
    if (got < 0) return {};
    std::vector<std::string> names;
    for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
      const std::size_t end = list.find('\0', at);
      names.push_back(list.substr(at, end - at));
      at = end + 1;
    }
    return names;
  }
}

std::optional<std::string> Value(int fd, const std::string& name) {
  for (;;) {
    const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
    if (size < 0) return std::nullopt;
    std::string value(static_cast<std::size_t>(size), '\0');
    const ssize_t got = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
    if (got < 0 && errno == ERANGE) continue;
    if (got < 0) return std::nullopt;
    value.resize(static_cast<std::size_t>(got));
    return value;
  }
}

std::string Failure(const std::string& name, int error) {
  return "无法保留扩展属性 " + name + "（" + std::strerror(error) + "）";
}
}  // namespace

std::optional<std::string> CarryAttributes(int from, int to) {
  const std::vector<std::string> names = Names(from);
  for (const std::string& name : names) {
    // One this user cannot read is one the old file keeps from this user too: nothing to lose.
    const std::optional<std::string> value = Value(from, name);
    if (!value) continue;
    if (::fsetxattr(to, name.c_str(), value->data(), value->size(), 0) != 0)
      return Failure(name, errno);
  }
  for (const std::string& name : Names(to)) {
    if (std::find(names.begin(), names.end(), name) != names.end()) continue;
    if (std::string_view(name).starts_with("security.")) continue;
    if (::fremovexattr(to, name.c_str()) != 0 && errno != ENODATA) return Failure(name, errno);
  }
  return std::nullopt;
}

}  // namespace orvela
