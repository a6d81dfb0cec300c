// A simplified/traditional conversion as an OpenCC configuration file defines it,
// read through OpenCC's own library.
#pragma once

#include <string_view>

#include "conversion/chinese/phrase_chain.h"

namespace orvela {

// The chain of <data dir>/<name>.json (e.g. "s2tw"), loaded at first use and kept for
// the program's life; thread-safe. A dictionary is one PhraseDictionary wherever it
// stands, in this chain or another, so the segmentation's own dictionary in a step is
// the segmentation's pointer. Throws Error("Cannot open file <path>") when the file or
// a dictionary it names cannot be read.
const ConversionChain& ChainFromConfig(std::string_view name);

}  // namespace orvela
