/*
 * Builds the cp936 units the phrase engine reads and writes, from the by-character table and the
 * cp936 and cp950 encoders. When a table to write through is given, each entry's output is passed
 * through it at build time, so the engine writes that table's bytes in the same pass. MarksOf
 * picks two high bytes the table never writes, and Then puts them where the table would drop a
 * character or read a unit differently, so those stretches can be found.
 */
#include "conversion/chinese/gbk_units.h"

#include <algorithm>
#include <bitset>
#include <stdexcept>

#include "conversion/encodings/codepage_encoding.h"

namespace orvela {

namespace {
constexpr std::uint32_t kOut = 0xFFFF | 3u << 24;  // an entry's output bytes and their length
}  // namespace

GbkUnits::GbkUnits(const ByteTable& byChar, const Encoding& fit, const ByteTable* then)
    : byChar_(byChar), big5_(fit == Cp950Descriptor()), then_(then) {
  // With a table to write through, construction throws unless two high bytes are free to serve as
  // marks.
  if (!then) return;
  const std::optional<Marks> marks = MarksOf(*then);
  if (!marks) throw std::logic_error("GbkUnits: the table writes nearly every byte");
  marks_ = *marks;
}

std::optional<GbkUnits::Marks> GbkUnits::MarksOf(const ByteTable& then) {
  std::bitset<256> written;
  for (const std::uint32_t e : then.entry) {
    const auto out = static_cast<std::uint16_t>(e);
    unsigned char bytes[2];
    std::memcpy(bytes, &out, 2);
    for (unsigned i = 0; i < (e >> 24 & 3); ++i) written.set(bytes[i]);
  }
  std::vector<unsigned char> unwritten;
  // Searching down from 0xFF makes unwritten the highest free byte at or above 0x80 and lost the
  // next free one below it.
  for (unsigned b = 0xFF; b >= 0x80 && unwritten.size() < 2; --b)
    if (!written[b]) unwritten.push_back(static_cast<unsigned char>(b));
  if (unwritten.size() < 2) return std::nullopt;
  return Marks{unwritten[0], unwritten[1]};
}

GbkUnits::Entry GbkUnits::Then(Entry e, bool inString) const {
  const unsigned length = OutLength(e);
  if (!then_ || length == 0) return e;
  const auto out = static_cast<std::uint16_t>(e);
  unsigned char bytes[2];
  std::memcpy(bytes, &out, 2);
  // The table reads the unit as it was written, a pair as a pair and a byte alone (one that
  // opens no pair) alone, whatever follows.
  const bool asWritten = length == 2 ? Consumed(*then_, bytes[0], bytes[1]) == 2
                                     : !(then_->kind[bytes[0]] & kOpensPair);
  const std::uint32_t t = then_->entry[TwoBytes(bytes[0], length == 2 ? bytes[1] : 0)];
  // A unit the table would read differently, or one turned into "?" with no loss flag (and not "?"
  // already), becomes unwritten; a flagged loss becomes lost, with kLost only on entries.
  if (!asWritten || ((t & kOut) == OneByte('?') && !(t & kLossBit) && e != OneByte('?')))
    return OneByte(marks_.unwritten);
  if (t & kLossBit) return OneByte(marks_.lost) | (inString ? 0 : kLost);
  return t & kOut;
}

char32_t GbkUnits::CharOf(std::uint32_t code) {
  return Cp936Chars().decode[TwoBytes(code & 0xFF, code >> 8)];
}

GbkUnits::Entry GbkUnits::ByTable(std::uint32_t code) const {
  return Then(byChar_.entry[TwoBytes(code & 0xFF, code >> 8)] & ~kPairBit);
}

GbkUnits::Entry GbkUnits::Encode(char32_t c) const {
  // With cp950 as fit, a non-ASCII character cp950 lacks yields 0, so Write falls back to the
  // by-character entry.
  if (big5_ && c >= 0x80 && !Cp950Encoding().Of(c)) return 0;
  return Cp936Encoding().Of(c);
}

GbkUnits::Entry GbkUnits::Write(std::uint32_t code, char32_t o) const {
  const Entry e = Encode(o);
  return e ? Then(e) : ByTable(code);
}

bool GbkUnits::AsciiKept(const Entries& t, unsigned char b, Entry ignored) {
  // Whatever byte follows it.
  for (std::uint32_t next = 0; next < 0x100; ++next)
    if ((t.byCode[b | next << 8] & ~ignored) != OneByte(b)) return false;
  return true;
}

unsigned GbkUnits::Growth(const Entries& t) {
  // Starts at 3, meaning no growth, and takes each entry's output length times three over its
  // input length, rounded up: a one-byte unit written as two gives 6.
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
  // Only when the chain keeps the number of units can a character the target lacks fall back to
  // its unit's by-character entry; otherwise "?" goes through the table, and any kLost is cleared
  // first.
  const bool aligned = converted.size() == codes.size();
  for (std::size_t i = 0; i < converted.size(); ++i) {
    Entry e = converted[i] == kNoChar ? 0 : Encode(converted[i]);
    if (e)
      e = Then(e, true);
    else
      e = aligned ? ByTable(codes[i]) : Then(OneByte('?'));
    e &= ~kLost;
    out += OutBytes(e);
  }
}

}  // namespace orvela
