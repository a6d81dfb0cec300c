// Whether the user's dictionary fits a conversion's encodings. The code-page step writes a
// replacement that changes a word's length as it stands; a character the encodings it
// passes through lack would come out as "?" with no word said, so such an entry is refused
// before anything is converted.
#pragma once

#include <optional>
#include <string>

#include "conversion/pipeline/conversion.h"

namespace orvela {

// Why the conversion's user dictionary cannot be used with it, or nullopt (also for a
// conversion without one). A conversion whose source is found per file is judged for every
// encoding its Chinese step may run in.
std::optional<std::string> DictionaryMisfit(const Conversion& conversion);

}  // namespace orvela
