// Telling what an interrupted in-place rewrite left in a file, from its recovery copy and the
// record of the rewrite alone: no conversion is run again.
#pragma once

#include "base/rewrite_record.h"

namespace orvela {

enum class Remains {
  kOriginal,     // the file is its original, as the copy holds it
  kNewText,      // the file is the complete new text
  kMix,          // each block is the new text's or the original's: a write cut short
  kOther,        // none of these: changed since
  kCopyDamaged,  // the copy is not the original the record describes
};

// Judges the file open as fileFd against the copy open as copyFd and the record.
Remains JudgeRemains(int fileFd, int copyFd, const RewriteRecord& record);

// Whether the two files hold the same bytes.
bool SameBytes(int first, int second);

}  // namespace orvela
