// What a conversion does to a file: the encoding it reads, a simplified/traditional step or
// none, and the encoding it writes. A mode of the table is one; the command line's --from
// and --to and the window's own choice make others.
#pragma once

#include "conversion/chinese/chinese_conversion.h"
#include "conversion/encodings/encoding.h"

namespace orvela {

struct Conversion {
  // nullptr: each file's own, found by detection before it is converted.
  const Encoding* source;
  const ChineseConversion* chinese;  // nullptr: characters kept
  const Encoding* target;
  // A web page's charset declaration follows the bytes (while the option is on).
  bool tagFollows;
  // The name written into the declaration, when it is not the target's own.
  std::string_view tagName = {};
};

// A conversion between any two encodings (source nullptr: detected per file): the
// declaration follows the bytes.
inline Conversion Composed(const Encoding* source, const ChineseConversion* chinese,
                           const Encoding& target) {
  return {source, chinese, &target, true};
}

// The conversion a file detected as `source` gets.
inline Conversion WithSource(Conversion conversion, const Encoding& source) {
  conversion.source = &source;
  return conversion;
}

}  // namespace orvela
