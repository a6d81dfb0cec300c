// Ideographic description sequences (⿰氵马: a character described by its parts). OpenCC
// keeps one whole where no key begins: the parts are not converted, and no key is looked
// for inside it.
#pragma once

#include <cstddef>
#include <string_view>

namespace orvela {

// How many parts the operator c describes a character by; 0 when c is no operator.
std::size_t IdsArity(char32_t c);
inline bool IsIdsOperator(char32_t c) {
  return IdsArity(c) != 0;
}

// The most characters a sequence may hold, and how deep operators may nest: a longer or
// deeper one is no sequence.
inline constexpr std::size_t kIdsMostChars = 64;
inline constexpr std::size_t kIdsMostDepth = 16;

// The length, in characters, of the complete sequence that text begins with; 0 when text
// does not begin with an operator or the sequence is cut short or too long.
std::size_t IdsLength(std::u32string_view text);

}  // namespace orvela
