// The command line's '-': a text read from a stream to its end and written converted to
// another as it comes, in memory bounded whatever its length, so that it can be a step of
// a pipeline (GNU parallel --pipe, Hadoop Streaming).
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "conversion/pipeline/conversion.h"
#include "conversion/pipeline/mode_table.h"
#include "conversion/pipeline/piece_converter.h"

namespace orvela {

struct FilterLimits {
  PieceLimits pieces = {};
  // How much is held in memory while the text is judged (its conversion, or for detection
  // the text itself); the rest waits in an unnamed temporary file. The largest dictionaries
  // take some 30 MB; this and the pieces keep the whole program under 64 MB.
  std::size_t heldInMemory = 8 << 20;
};

struct FilterOutcome {
  std::optional<std::string> refused;  // why nothing was written
  // Characters written as "?" for want of a form in the target: how many, the first and
  // its line in the text read (DescribeLacking).
  std::optional<std::string> lost;
};

// Converts what `in` gives to its end onto `out`, the charset declaration untouched. With
// check, the text is judged as a file is (SourceProblem), and with no source named, its
// encoding is found by detection (the check is then detection's): either needs the whole
// text before a byte may be written, for a text refused or undecided writes nothing.
// Without either, it streams straight through. Throws Error when `in` cannot be read, `out`
// cannot be written, or the temporary file cannot be made, written or read.
FilterOutcome FilterStream(const Conversion& conversion, CharMapping mapping, bool check, int in,
                           int out, const FilterLimits& limits = {});

}  // namespace orvela
