#include "conversion/chinese/ideographic_description.h"

namespace orvela {

namespace {
// The sequence at text[*at] (any character is a part of its own); false when it is cut
// short or too long.
bool Consume(std::u32string_view text, std::size_t depthLeft, std::size_t* at, std::size_t* chars) {
  if (*at >= text.size() || depthLeft == 0 || *chars >= kIdsMostChars) return false;
  ++*chars;
  const std::size_t arity = IdsArity(text[(*at)++]);
  for (std::size_t i = 0; i < arity; ++i)
    if (!Consume(text, depthLeft - 1, at, chars)) return false;
  return true;
}
}  // namespace

std::size_t IdsArity(char32_t c) {
  switch (c) {
    case 0x2FF2:
    case 0x2FF3:
      return 3;
    case 0x2FFE:
    case 0x2FFF:
      return 1;
    default:
      return c >= 0x2FF0 && c <= 0x2FFD ? 2 : 0;
  }
}

std::size_t IdsLength(std::u32string_view text) {
  if (text.empty() || !IsIdsOperator(text[0])) return 0;
  std::size_t at = 0, chars = 0;
  return Consume(text, kIdsMostDepth, &at, &chars) ? at : 0;
}

}  // namespace orvela
