// The files an in-place rewrite keeps while it overwrites a file: the recovery copy of the
// original and the record of the rewrite, their names and places, and copying whole files.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/unique_fd.h"
#include "base/whole_file.h"

namespace orvela {

// Names beside the file, within NAME_MAX whatever the file's own name.
std::string NewTextName(const std::string& name);     // a new text not yet renamed over it
std::string RecoveryName(const std::string& name);    // the recovery copy
std::string RecordName(const std::string& name);      // the record of the rewrite
std::string RecordTempName(const std::string& name);  // the record before it is named

// The per-user cache folder for recovery copies that cannot lie beside their file; empty when
// there is none.
std::string CacheRecoveryFolder();
// In the cache, a copy is known by the file's device and inode, whatever name it was listed by.
std::string CacheKey(const struct stat& st);

// Where an interrupted rewrite of a file left its copy or its record, or both.
struct RecoveryPlace {
  UniqueFd folder;
  std::string copy, record;  // names in folder
  std::string shownCopy;     // the copy as a path
  bool hasCopy = false, hasRecord = false;
};
std::optional<RecoveryPlace> FindRecovery(const FileAt& file);

// Removes the copy, then the record (a record alone tells a later run that the file was never
// touched), and flushes the folder; false with errno when the copy cannot be removed.
bool RemoveRecovery(int folder, const std::string& copy, const std::string& record);

// Copies the whole of `from` to the start of `to`, handing each piece read to seen; the number
// of bytes copied, or -1 (errno). halfway, when given, is called once the first piece is half
// written.
long long CopyAll(int from, int to, const std::function<void(std::string_view)>& seen = {},
                  const std::function<void()>& halfway = {});

void SyncFolder(int folder);

}  // namespace orvela
