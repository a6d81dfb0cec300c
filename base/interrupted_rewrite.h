// What the next run does with a file whose in-place rewrite was interrupted (a kill, a crash):
// it brings the file to a complete state by itself, unless the user changed it since.
#pragma once

#include <string>

#include "base/unique_fd.h"
#include "base/whole_file.h"

namespace orvela {

enum class Resumed {
  kNothing,    // no rewrite of this file was interrupted
  kUntouched,  // the file is its original: the copy is removed, and the file is to be converted
  kFinished,   // the file is the complete new text: the copy is removed, the file is done
  kRestored,   // the file was half written: it is restored from the copy, which is then removed
  kKept,       // the file is none of these (changed since, or the copy is an older program's
               // without a record): it and the copy stay as they are
};

struct ResumedRewrite {
  Resumed what = Resumed::kNothing;
  std::string copy;  // the copy as a path
  // For a judgement only, of a half-written file: the copy, open for reading the original.
  UniqueFd original;
};

// Looks for what an interrupted rewrite of file left and acts on it; file (open as fd) is then
// as it is now. With judgeOnly nothing is written or removed: the result tells what would be
// done. A file restored keeps its inode, names and owner, and the copy stays until the
// restored text is flushed. Throws CannotCreateFile(shownPath, reason) when the file cannot be
// restored or the copy not removed, and ReplacedOrChanged when another run is rewriting the file
// right now (what lies beside it is then that run's).
ResumedRewrite ResumeInterruptedRewrite(FileAt& file, int fd, bool judgeOnly,
                                        const std::string& shownPath);

}  // namespace orvela
