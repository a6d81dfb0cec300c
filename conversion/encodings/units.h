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

}  // namespace orvela
