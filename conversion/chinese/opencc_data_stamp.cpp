/*
 * Describes OpenCC's data folder as one string: the folder's path, then one sorted line per file
 * giving its name, size and modification time to the nanosecond. It is computed once per run, and
 * the dictionary cache checks it to see whether any file was added, removed or changed.
 */
#include "conversion/chinese/opencc_data_stamp.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "conversion/chinese/opencc_data.h"

namespace orvela {

namespace {
std::string Stamp() {
  const std::string& folder = OpenccDataFolder();
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  // A folder that cannot be opened still gives a stamp, one that differs from any listing.
  if (!dir) return "no " + folder;
  std::vector<std::string> lines;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    struct stat st;
    if (name == "." || name == ".." || ::stat((folder + name).c_str(), &st) != 0) continue;
    lines.push_back(name + " " + std::to_string(st.st_size) + " " +
                    std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec));
  }
  // readdir returns files in no set order, so sorting makes one folder always give the same stamp.
  std::sort(lines.begin(), lines.end());
  std::string stamp = folder;
  for (const std::string& line : lines) stamp += "\n" + line;
  return stamp;
}
}  // namespace

const std::string& OpenccDataStamp() {
  static const std::string stamp = Stamp();
  return stamp;
}

}  // namespace orvela
