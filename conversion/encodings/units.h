// How each encoding's bytes fall into units and where its text may be cut: the
// functions its descriptor points to (Encoding::unitLength and Encoding::lastCut).
#pragma once

#include <bit>
#include <cstddef>
#include <string_view>

namespace orvela {

std::size_t Cp936Unit(const unsigned char* p, const unsigned char* end);
std::size_t Cp950Unit(const unsigned char* p, const unsigned char* end);
std::size_t Utf8Unit(const unsigned char* p, const unsigned char* end);
std::size_t Gb18030Unit(const unsigned char* p, const unsigned char* end);
std::size_t Big5HkscsUnit(const unsigned char* p, const unsigned char* end);
template <std::endian kOrder>
std::size_t Utf16Unit(const unsigned char* p, const unsigned char* end);

// After the last byte below kLimit, save '-', which some dictionary phrases hold
// (里姆斯基-科萨科夫): for encodings where no such byte is ever inside a character.
template <unsigned kLimit>
std::size_t AfterByteBelow(std::string_view text, std::size_t from);

// After the last UTF-16 unit below 0x40, save '-', at an even offset.
template <std::endian kOrder>
std::size_t AfterUtf16UnitBelow0x40(std::string_view text, std::size_t from);

// Whether the bytes at p (before end) may be an ideographic description operator
// (U+2FF0-U+2FFF) in UTF-8, GB18030 or UTF-16; the others hold none.
bool Utf8MayBeOperator(const unsigned char* p, const unsigned char* end);
bool Gb18030MayBeOperator(const unsigned char* p, const unsigned char* end);
template <std::endian kOrder>
bool Utf16MayBeOperator(const unsigned char* p, const unsigned char* end);

// kCut's cut, taken before any byte that may be a description operator within a sequence's
// longest reach of it: the sequence, kept whole by the phrase step, may hold any character.
template <std::size_t (*kCut)(std::string_view, std::size_t),
          bool (*kOperator)(const unsigned char*, const unsigned char*)>
std::size_t OutsideSequences(std::string_view text, std::size_t from) {
  // A sequence holds 64 characters at most, of four bytes at most.
  constexpr std::size_t kReach = 64 * 4;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t cut = kCut(text, from); cut > from;) {
    std::size_t op = cut;
    // Before `from` too: an operator there may still reach past it.
    for (std::size_t i = cut; i > 0 && cut - i < kReach; --i)
      if (kOperator(p + i - 1, p + text.size())) op = i - 1;
    if (op == cut) return cut;
    cut = op > from ? kCut(text.substr(0, op), from) : from;
  }
  return from;
}

}  // namespace orvela
