#include "cli/detect_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/whole_file.h"
#include "conversion/detect/detector.h"

namespace orvela::cli {

namespace {
// The detection of one file, or unknown with why it could not be read (as a conversion run
// gives it). Read a piece at a time, whatever its size.
Detection DetectFile(const std::string& path) {
  auto unreadable = [](const std::string& why) {
    return Detection{Detection::Kind::kUnknown, nullptr, why};
  };
  const int fd = path == "-" ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return unreadable(ReadFailureReason(errno));
  struct stat info;
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    return unreadable("是文件夹");
  }
  Detector detector;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const std::string why = ReadFailureReason(errno);
      if (fd != STDIN_FILENO) ::close(fd);
      return unreadable(why);
    }
    if (n == 0) break;
    detector.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
  if (fd != STDIN_FILENO) ::close(fd);
  return detector.Verdict();
}
}  // namespace

bool DetectFiles(const std::vector<std::string>& files, std::ostream& out) {
  bool allFound = true;
  for (const std::string& path : files) {
    const Detection found = DetectFile(path);
    allFound &= found.kind != Detection::Kind::kUnknown;
    out << path << '\t' << DetectionName(found) << '\t' << found.reason << '\n';
  }
  return allFound;
}

}  // namespace orvela::cli
