/*
 * Turns command-line arguments into a list of files. Each argument that is a folder is walked with
 * IndexDisk, through a search that sorts every listing by name. Any other argument is passed
 * straight to take. One entered set is shared by all the folder arguments, and take drops any file
 * already taken, so overlapping arguments yield each folder and file once. Folders that could not
 * be listed are gathered with a readable reason.
 */
#include "folders/argument_walk.h"

#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <utility>

#include "base/whole_file.h"
#include "folders/folder_scan.h"
#include "folders/posix_directory_search.h"

namespace orvela {

namespace {

// Another search's entries in byte order of their names: a walk's order then depends on the
// names alone, not on how the file system keeps them.
class NameOrderSearch final : public DirectorySearch {
 public:
  explicit NameOrderSearch(DirectorySearch& listing) : listing_(listing) {}

  // Reads the wrapped search to its end and closes it before sorting. The FindClose first drops
  // entries left from a previous search, which would otherwise mix into this one.
  bool FindFirst(const std::string& pattern, int mask, SearchRec& rec) override {
    FindClose();
    SearchRec found;
    for (bool more = listing_.FindFirst(pattern, mask, found); more;
         more = listing_.FindNext(found))
      entries_.push_back(std::move(found));
    listing_.FindClose();
    std::sort(entries_.begin(), entries_.end(),
              [](const SearchRec& a, const SearchRec& b) { return a.Name < b.Name; });
    return FindNext(rec);
  }
  bool FindNext(SearchRec& rec) override {
    if (next_ >= entries_.size()) return false;
    rec = std::move(entries_[next_++]);
    return true;
  }
  void FindClose() override {
    entries_.clear();
    next_ = 0;
  }
  // PosixDirectorySearch::FindClose leaves its error as it was, so the error from the drained
  // listing is still reported here.
  int LastError() const override { return listing_.LastError(); }
  std::optional<FolderId> Identify(const std::string& folder) override {
    return listing_.Identify(folder);
  }

 private:
  DirectorySearch& listing_;
  std::vector<SearchRec> entries_;
  std::size_t next_ = 0;
};

std::string WithoutFinalSeparator(std::string path) {
  // Keeps the root whole: "a/b/" becomes "a/b", while "/" stays "/".
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

ArgumentFiles WalkArguments(const std::vector<std::string>& arguments, const FileTypeList& included,
                            const FileTypeList& excluded) {
  ArgumentFiles walked;
  std::set<std::pair<dev_t, ino_t>> filesTaken;
  std::set<std::string> namelessTaken;
  auto take = [&](const std::string& path) {
    struct stat st;
    // stat follows links, so a link and its target share device and inode and only the first is
    // taken. A path that stat cannot read is deduplicated by its exact text instead.
    const bool first = ::stat(path.c_str(), &st) == 0
                           ? filesTaken.emplace(st.st_dev, st.st_ino).second
                           : namelessTaken.insert(path).second;
    if (first) walked.files.push_back(path);
  };
  const ScanCallbacks callbacks{
      .isListedType =
          [&](const std::string& pattern) {
            return included.Contains(pattern) && !excluded.Contains(pattern);
          },
      .addUnlessPresent = take,
      .letEventsRun = [] {},
      .cannotList =
          [&](const std::string& folder, int error) {
            walked.foldersNotRead.push_back(
                {WithoutFinalSeparator(folder), ReadFailureReason(error)});
          },
  };
  // The read-only flag is of no use here (see PosixDirectorySearch).
  PosixDirectorySearch listing(/*readOnlyFlag=*/false);
  NameOrderSearch search(listing);
  // Shared across arguments: given "a" and "a/b", the folder a/b is entered only once.
  std::set<FolderId> entered;
  for (const std::string& argument : arguments) {
    // FolderExists follows links and is false for missing paths, so those fall through to take and
    // are listed once.
    if (FolderExists(argument))
      IndexDisk(search, WithFinalSeparator(argument), callbacks, entered);
    else
      take(argument);
  }
  return walked;
}

}  // namespace orvela
