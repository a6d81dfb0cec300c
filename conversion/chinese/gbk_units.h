// How the phrase engine reads and writes cp936 text: units of one or two bytes, looked
// up by the two bytes at hand (entries in ByteTable's form), phrase keys of two-byte
// units. A character comes out as the chain writes it where the target code page holds
// that form; else as the by-character table writes the unit. What is written may go on
// through a byte table in the same pass (cp936 to cp950): each unit as the table writes
// it, and a mark byte where it would not write the unit alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/plain_archive.h"
#include "base/plain_array.h"
#include "conversion/encodings/byte_table.h"
#include "conversion/encodings/codepage_chars.h"
#include "conversion/encodings/encoding.h"
#include "conversion/encodings/utf8_chars.h"

namespace orvela {

class GbkUnits {
 public:
  // Bits 0-15 the output bytes as TwoBytes, 16 the pair bit, 24-25 the output's length;
  // the engine's flags from kFlagShift, five bits of its own from kReachShift, and kLost.
  using Entry = std::uint32_t;
  static constexpr unsigned kFlagShift = 17;
  static constexpr unsigned kReachShift = 26;
  static constexpr unsigned kReachField = 31;
  // The unit's character is lost to "?" in the table written through (see Marks).
  static constexpr Entry kLost = Entry{1} << 31;
  // Codes: a unit's first byte, and the next one (0 at the end) from bit 8.
  static constexpr std::size_t kCodes = 0x10000;
  // Every key is two two-byte units at least: its first four bytes are filtered.
  static constexpr std::ptrdiff_t kHeadBytes = 4;
  // Where the text goes on to: only cp936, or cp950 too (what is written must fit both).
  // With then, every unit written goes on through that table from cp936 (see Marks).
  GbkUnits(const ByteTable& byChar, const Encoding& fit, const ByteTable* then = nullptr);

  // Two bytes that a table never writes, written through it in place of what it would
  // write otherwise. A character it writes as "?" comes out as `lost`; a unit's entry that
  // writes one has kLost too, so that the engine notes where the first stands. Where the
  // table would not write the unit alone as it does reading the whole text after the
  // engine (bytes that are no character), `unwritten`: text whose output holds that is to
  // go through the two steps one after the other instead. nullopt where the table leaves
  // no two bytes above ASCII (which the engine may copy as it stands).
  struct Marks {
    unsigned char unwritten, lost;
  };
  static std::optional<Marks> MarksOf(const ByteTable& then);

  // Writes the length bytes at p, which are text as it stands, as the units write them.
  void Keep(unsigned char*& w, const unsigned char* p, std::size_t length) const {
    if (then_)
      std::memset(w, marks_.unwritten, length);
    else
      std::memcpy(w, p, length);
    w += length;
  }

  struct Entries {
    PlainArray<Entry> byCode;  // kCodes of them, once filled
  };
  // The table that Common and Next read, to be kept where it is used (writes through
  // a char pointer would make the compiler reload it from Entries).
  static const Entry* Table(const Entries& t) { return t.byCode.data(); }
  static void Save(const Entries& t, PlainWriter& out) { out.Put(t.byCode); }
  static bool Load(PlainReader& in, Entries& t) {
    return in.Get(t.byCode) && t.byCode.size() == kCodes;
  }

  static unsigned OutLength(Entry e) { return e >> 24 & 3; }
  static void Put(unsigned char*& w, Entry e) {
    const auto bytes = static_cast<std::uint16_t>(e);
    std::memcpy(w, &bytes, 2);
    w += OutLength(e);
  }

  // The common unit (two bytes) at the text whose first eight bytes are `eight`, and
  // its entry; false when the unit there is another kind.
  static bool Common(const Entry* table, std::uint64_t eight, Entry* e) {
    *e = table[eight & 0xFFFF];
    return *e & kPairBit;
  }
  static constexpr unsigned kCommonBytes = 2;
  // The unit at p (before end): its length (never 0) and its entry.
  static unsigned Next(const Entries&, const Entry* table, const unsigned char* p,
                       const unsigned char* end, Entry* e) {
    *e = table[CodeAt(p, end)];
    return *e & kPairBit ? 2 : 1;
  }

  // Keys are read two bytes at a time: at a unit's start, two bytes that could be a
  // key's unit are one. The length read, 0 at the end.
  static unsigned Code(const unsigned char* q, const unsigned char* end, std::uint32_t* code) {
    if (end - q < 2) return 0;
    *code = q[0] | q[1] << 8;
    return 2;
  }
  static unsigned FirstTwo(const unsigned char* p, const unsigned char* end, std::uint32_t* first,
                           std::uint32_t* second) {
    if (end - p < 4) return 0;
    *first = p[0] | p[1] << 8;
    *second = p[2] | p[3] << 8;
    return 4;
  }

  // The unit at p for the chain: its code, its character (kNoChar if none), its length.
  static unsigned Unit(const Entries& t, const unsigned char* p, const unsigned char* end,
                       std::uint32_t* code, char32_t* c) {
    *code = CodeAt(p, end);
    *c = CharOf(*code);
    return t.byCode[*code] & kPairBit ? 2 : 1;
  }

  // Every unit's entry: entryOf(code, character) for each character, the by-character
  // table's for the rest; then the pair bits.
  template <class EntryOf, class Chars>
  void Fill(Entries& t, const Chars&, EntryOf entryOf) const {
    t.byCode.assign(kCodes, 0);
    std::vector<Entry> single(256, 0);
    for (unsigned a = 0; a < 0x100; ++a)
      for (unsigned b = 0; b < 0x100; ++b) {
        const std::uint32_t code = a | b << 8;
        const bool pair = Consumed(byChar_, a, b) == 2;
        const char32_t c = CharOf(code);
        Entry e = ByTable(code);
        if (c != kNoChar) {
          if (!pair && b > 0) {
            e = single[a];
          } else {
            e = entryOf(code, c);
            if (!pair) single[a] = e;
          }
        }
        t.byCode[code] = e | (pair ? kPairBit : 0);
      }
  }
  // The entry for a unit that becomes character o; the by-character table's where the
  // target lacks o.
  Entry Write(std::uint32_t code, char32_t o) const;
  // The entry for a unit whose character the chain turns into several.
  Entry Unconverted(std::uint32_t code, char32_t) const { return ByTable(code); }
  // The by-character table's entry: every unit has one.
  bool ByCharacter(std::uint32_t code, char32_t, Entry* e) const {
    *e = ByTable(code);
    return true;
  }
  // Whether the ASCII byte b is an entry that writes it and has no flags but `ignored`.
  static bool AsciiKept(const Entries& t, unsigned char b, Entry ignored);
  // How much longer the text can become, in thirds: the most by unit.
  static unsigned Growth(const Entries& t);
  static unsigned InLength(std::u32string_view key) { return 2 * key.size(); }

  // The cp936 bytes of text; false when it holds a character cp936 lacks.
  bool Bytes(std::u32string_view text, std::string& bytes) const;
  // A key's codes and bytes; false when cp936 text cannot hold it as two-byte units.
  bool Key(std::u32string_view key, std::vector<std::uint32_t>& codes, std::string& bytes) const;
  // The chain's output for the units of `codes`. Where the output keeps the units'
  // number, a character the target lacks comes out as the by-character table writes its
  // unit; otherwise as '?'.
  void Write(const std::vector<std::uint32_t>& codes, std::u32string_view converted,
             std::string& out) const;

 private:
  static std::uint32_t CodeAt(const unsigned char* p, const unsigned char* end) {
    return p[0] | (p + 1 < end ? p[1] : 0) << 8;
  }
  static char32_t CharOf(std::uint32_t code);
  Entry ByTable(std::uint32_t code) const;
  Entry Encode(char32_t c) const;  // 0 when the target lacks c
  // e's output as then_ writes it; a lost character as an entry (kLost) or in a string.
  Entry Then(Entry e, bool inString = false) const;

  const ByteTable& byChar_;
  bool big5_;
  const ByteTable* then_;
  Marks marks_{};
};

}  // namespace orvela
