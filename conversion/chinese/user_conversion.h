// Simplified/traditional conversions that carry the user's dictionary.
#pragma once

#include <string>
#include <vector>

#include "conversion/chinese/chinese_conversion.h"
#include "conversion/chinese/phrase_chain.h"

namespace orvela {

// `base` with the dictionary the files make (later files win on equal keys), kept for the
// program's life so that caches may go by its address: the same base and entries give the
// same one. Throws as LoadUserDictionary does; nothing is kept then.
const ChineseConversion& WithUserDictionary(const ChineseConversion& base,
                                            std::vector<std::string> files);

// The chain of a conversion that carries a user's dictionary, built at first use.
const ConversionChain& UserChainOf(const ChineseConversion& conversion);

}  // namespace orvela
