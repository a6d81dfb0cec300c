/*
 * Walks folders over a DirectorySearch. IndexFolder makes two passes over each folder, each closed
 * by a SearchScope: the first collects subfolder names, the second hands files to AddIfListed. It
 * then reports any listing failure once and descends. The entered set of folder identities stops
 * loops through links.
 */
#include "folders/folder_scan.h"

#include <vector>

namespace orvela {

namespace {

constexpr int kFlatMask = faReadOnly | faArchive;                                      // 33
constexpr int kFolderMask = faDirectory;                                               // 16
constexpr int kFileMask = faReadOnly | faHidden | faSysFile | faVolumeID | faArchive;  // 47

// Closes the search however the pass ends (an error from addUnlessPresent included).
class SearchScope {
 public:
  explicit SearchScope(DirectorySearch& search) : search_(search) {}
  ~SearchScope() { search_.FindClose(); }
  SearchScope(const SearchScope&) = delete;
  SearchScope& operator=(const SearchScope&) = delete;

 private:
  DirectorySearch& search_;
};

void AddIfListed(const std::string& dir, const SearchRec& rec, const ScanCallbacks& callbacks) {
  if (callbacks.isListedType(CandidatePattern(rec.Name)))
    callbacks.addUnlessPresent(dir + rec.Name);
}

void IndexFolder(DirectorySearch& search, const std::string& dir, const ScanCallbacks& callbacks,
                 std::set<FolderId>& entered) {
  // A folder that Identify cannot read is still scanned, just left unmarked.
  if (auto id = search.Identify(dir); id && !entered.insert(*id).second) return;

  std::vector<std::string> subfolders;
  int failure = 0;
  {
    SearchScope scope(search);
    SearchRec rec;
    // Mask 16 lets folders through but skips hidden and system entries. Plain files also pass, but
    // only code 1 (not "." or "..") is kept.
    for (bool found = search.FindFirst(dir + "*.*", kFolderMask, rec); found;
         found = search.FindNext(rec)) {
      if (CurrentIsValidDir(rec) == 1) subfolders.push_back(rec.Name);
      callbacks.letEventsRun();
    }
    failure = search.LastError();
  }
  {
    SearchScope scope(search);
    SearchRec rec;
    for (bool found = search.FindFirst(dir + "*.*", kFileMask, rec); found;
         found = search.FindNext(rec)) {
      if (CurrentIsValidDir(rec) == 0) AddIfListed(dir, rec, callbacks);
      callbacks.letEventsRun();
    }
    // When both passes fail, the first pass's error is the one reported.
    if (!failure) failure = search.LastError();
  }
  // Once per folder, though both passes may fail.
  if (failure && callbacks.cannotList) callbacks.cannotList(dir, failure);
  // Descends only after the file pass, so a folder's files precede its subfolders'.
  for (const std::string& name : subfolders)
    IndexFolder(search, dir + name + "/", callbacks, entered);
}

}  // namespace

std::string CandidatePattern(std::string_view name) {
  // "a.tar.gz" gives "*.gz", "README" gives "*", ".bashrc" gives "*.bashrc".
  const std::size_t dot = name.rfind('.');
  std::string pattern = "*";
  if (dot != std::string_view::npos) pattern += name.substr(dot);
  return pattern;
}

bool CanMatchAFile(std::string_view pattern) {
  if (pattern == "*") return true;
  // "*.txt" passes; "*.tar.gz" fails because a "." follows index 2; "*." passes and matches names
  // such as "a.".
  return pattern.starts_with("*.") && pattern.find_first_of("./", 2) == std::string_view::npos;
}

int CurrentIsValidDir(const SearchRec& rec) {
  if (rec.Name == "." || rec.Name == "..") return 2;
  return (rec.Attr & faDirectory) ? 1 : 0;
}

std::string WithFinalSeparator(std::string path) {
  // An empty path becomes "/".
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

void FlatScan(DirectorySearch& search, const std::string& dir, const ScanCallbacks& callbacks) {
  SearchScope scope(search);
  SearchRec rec;
  // Mask 33 holds no filtering flag, so hidden, system and folder entries are all skipped; no
  // events are run here.
  for (bool found = search.FindFirst(dir + "*.*", kFlatMask, rec); found;
       found = search.FindNext(rec))
    AddIfListed(dir, rec, callbacks);
}

void IndexDisk(DirectorySearch& search, const std::string& dir, const ScanCallbacks& callbacks) {
  // A fresh set, so this call alone decides what has been entered.
  std::set<FolderId> entered;
  IndexDisk(search, dir, callbacks, entered);
}

void IndexDisk(DirectorySearch& search, const std::string& dir, const ScanCallbacks& callbacks,
               std::set<FolderId>& entered) {
  IndexFolder(search, dir, callbacks, entered);
}

}  // namespace orvela
