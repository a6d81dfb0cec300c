#include "conversion/chinese/gbk_units.h"

#include <algorithm>

#include "conversion/encodings/codepage_encoding.h"

namespace orvela {

GbkUnits::GbkUnits(const ByteTable& byChar, const Encoding& fit)
    : byChar_(byChar), big5_(fit == Cp950Descriptor()) {}

char32_t GbkUnits::CharOf(std::uint32_t code) {
  return Cp936Chars().decode[TwoBytes(code & 0xFF, code >> 8)];
}

GbkUnits::Entry GbkUnits::ByTable(std::uint32_t code) const {
  return byChar_.entry[TwoBytes(code & 0xFF, code >> 8)] & ~kPairBit;
}

GbkUnits::Entry GbkUnits::Encode(char32_t c) const {
  if (big5_ && c >= 0x80 && !Cp950Encoding().Of(c)) return 0;
  return Cp936Encoding().Of(c);
}

GbkUnits::Entry GbkUnits::Write(std::uint32_t code, char32_t o) const {
  const Entry e = Encode(o);
  return e ? e : ByTable(code);
}

bool GbkUnits::AsciiKept(const Entries& t, unsigned char b, Entry ignored) {
  // Whatever byte follows it.
  for (std::uint32_t next = 0; next < 0x100; ++next)
    if ((t.byCode[b | next << 8] & ~ignored) != OneByte(b)) return false;
  return true;
}

unsigned GbkUnits::Growth(const Entries& t) {
  unsigned thirds = 3;
  for (const Entry e : t.byCode) {
    const unsigned in = e & kPairBit ? 2 : 1;
    thirds = std::max(thirds, (3 * OutLength(e) + in - 1) / in);
  }
  return thirds;
}

bool GbkUnits::Bytes(std::u32string_view text, std::string& bytes) const {
  for (char32_t c : text) {
    const std::uint32_t enc = Cp936Encoding().Of(c);
    if (!enc) return false;
    bytes += OutBytes(enc);
  }
  return true;
}

bool GbkUnits::Key(std::u32string_view key, std::vector<std::uint32_t>& codes,
                   std::string& bytes) const {
  codes.clear();
  bytes.clear();
  for (char32_t c : key) {
    const std::uint32_t enc = Cp936Encoding().Of(c);
    if (enc >> 24 != 2) return false;
    const std::string two = OutBytes(enc);
    codes.push_back(static_cast<unsigned char>(two[0]) | static_cast<unsigned char>(two[1]) << 8);
    bytes += two;
  }
  return true;
}

void GbkUnits::Write(const std::vector<std::uint32_t>& codes, std::u32string_view converted,
                     std::string& out) const {
  const bool aligned = converted.size() == codes.size();
  for (std::size_t i = 0; i < converted.size(); ++i) {
    Entry e = converted[i] == kNoChar ? 0 : Encode(converted[i]);
    if (!e) e = aligned ? ByTable(codes[i]) : OneByte('?');
    out += OutBytes(e);
  }
}

}  // namespace orvela
