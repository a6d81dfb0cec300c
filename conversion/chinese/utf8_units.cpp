/*
 * Gives the UTF-8 units their table handling: filling-independent checks, saving and loading the
 * BMP table and the map above it, growth and key-length measures, and mapping a character through
 * cp936's by-character byte table.
 */
#include "conversion/chinese/utf8_units.h"

#include <algorithm>

#include "conversion/encodings/codepage_encoding.h"

namespace orvela {

namespace {
unsigned Utf8Length(char32_t c) {
  return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}
}  // namespace

// Fails when there is no table, when cp936 lacks c (Of gives 0), or when the mapped bytes are not
// one or two bytes that cp936 decodes; a single byte is looked up with a zero second byte.
bool Utf8Units::ByCharacter(std::uint32_t, char32_t c, Entry* e) const {
  if (!byChar_) return false;
  const std::uint32_t enc = Cp936Encoding().Of(c);
  if (!enc) return false;
  std::string out;
  ApplyByteTable(*byChar_, OutBytes(enc), out);
  const auto* b = reinterpret_cast<const unsigned char*>(out.data());
  char32_t m = kNoChar;
  if (out.size() == 1) m = Cp936Chars().decode[TwoBytes(b[0], 0)];
  if (out.size() == 2) m = Cp936Chars().decode[TwoBytes(b[0], b[1])];
  if (m == kNoChar) return false;
  *e = Output(m);
  return true;
}

unsigned Utf8Units::Growth(const Entries& t) {
  unsigned thirds = 3;
  auto grow = [&](char32_t c, Entry e) {
    const unsigned in = Utf8Length(c);
    // Output bytes per input byte in thirds, rounded up: ASCII written as three bytes gives 9, a
    // three-byte character written as four gives (12+2)/3 = 4; starting at 3 keeps the result at
    // least one to one.
    thirds = std::max(thirds, (3 * OutLength(e) + in - 1) / in);
  };
  for (char32_t c = 0; c < 0x10000; ++c) grow(c, t.bmp[c]);
  for (const auto& [c, e] : t.aboveBmp) grow(c, e);
  return thirds;
}

void Utf8Units::Save(const Entries& t, PlainWriter& out) {
  out.Put(t.bmp);
  std::vector<char32_t> chars;
  std::vector<Entry> entries;
  for (const auto& [c, e] : t.aboveBmp) {
    chars.push_back(c);
    entries.push_back(e);
  }
  out.Put(chars);
  out.Put(entries);
}

bool Utf8Units::Load(PlainReader& in, Entries& t) {
  std::vector<char32_t> chars;
  std::vector<Entry> entries;
  if (!in.Get(t.bmp) || t.bmp.size() != 0x10000 || !in.Get(chars) || !in.Get(entries) ||
      chars.size() != entries.size())
    return false;
  t.aboveBmp.clear();
  for (std::size_t i = 0; i < chars.size(); ++i) t.aboveBmp[chars[i]] = entries[i];
  return true;
}

unsigned Utf8Units::InLength(std::u32string_view key) {
  unsigned in = 0;
  for (char32_t c : key) in += Utf8Length(c);
  return in;
}

}  // namespace orvela
