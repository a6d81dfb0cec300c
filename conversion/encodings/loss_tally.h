// Characters written as "?" because the encoding written lacks them: how many, and the
// first with the line breaks before it in the text tallied.
#pragma once

#include <cstddef>

namespace orvela {

struct LossTally {
  std::size_t count = 0;
  char32_t first = 0;
  std::size_t breaksBefore = 0;  // line breaks ('\n') in the text before the first

  void Add(char32_t c, std::size_t breaks) {
    if (count++ > 0) return;
    first = c;
    breaksBefore = breaks;
  }
};

}  // namespace orvela
