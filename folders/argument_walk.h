// The files that a command line's FILE arguments name when folders among them are walked.
#pragma once

#include <string>
#include <vector>

#include "folders/file_type_list.h"

namespace orvela {

// A folder of the walk that could not be listed, whole or at all.
struct FolderNotRead {
  std::string path;    // as walked, without a final "/"
  std::string reason;  // as a file that cannot be read gets it
};

struct ArgumentFiles {
  std::vector<std::string> files;
  std::vector<FolderNotRead> foldersNotRead;
};

// Each argument that is a folder (or a link to one) is walked as IndexDisk walks the
// window's recursive import, each listing in byte order of the names; a file found there is
// taken when its candidate pattern is in included and not in excluded. Any other argument is
// taken as it stands, whatever its type. No folder is entered twice in the walk, and no file
// is taken twice: not a second name of one (a link, another path), nor a path that names
// nothing (listed once, so that the run reports it).
ArgumentFiles WalkArguments(const std::vector<std::string>& arguments, const FileTypeList& included,
                            const FileTypeList& excluded);

}  // namespace orvela
