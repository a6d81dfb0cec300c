// How the phrase engine reads and writes UTF-8 text: units are characters, looked up by
// code point (the BMP in a table, the few others a dictionary holds in a map), with
// three-byte characters (hanzi and their punctuation) decoded inline; keys are
// characters. Bytes that are no character are units of their own that pass unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/plain_archive.h"
#include "base/plain_array.h"
#include "conversion/encodings/byte_table.h"
#include "conversion/encodings/codepage_chars.h"
#include "conversion/encodings/utf8_chars.h"

namespace orvela {

class Utf8Units {
 public:
  // Bits 0-31 the output bytes as memory holds them, 32-34 how many of them count; the
  // engine's flags from kFlagShift, and six bits of its own from kReachShift.
  using Entry = std::uint64_t;
  static constexpr unsigned kFlagShift = 40;
  static constexpr unsigned kReachShift = 48;
  static constexpr unsigned kReachField = 63;
  static constexpr Entry kLost = 0;  // no character is lost writing UTF-8
  static constexpr std::size_t kCodes = 0x110000;
  // Two hanzi: a key that is shorter leaves the head filter off.
  static constexpr std::ptrdiff_t kHeadBytes = 6;
  // With the by-character table of cp936 for the by-character mode (a character cp936
  // holds as that table maps it there), or none.
  explicit Utf8Units(const ByteTable* byChar = nullptr) : byChar_(byChar) {}

  struct Entries {
    PlainArray<Entry> bmp;                         // 0x10000 of them, once filled
    std::unordered_map<char32_t, Entry> aboveBmp;  // those a dictionary holds
  };
  // The table that Common and Next read, to be kept where it is used (writes through
  // a char pointer would make the compiler reload it from Entries).
  static const Entry* Table(const Entries& t) { return t.bmp.data(); }
  static void Save(const Entries& t, PlainWriter& out);
  static bool Load(PlainReader& in, Entries& t);

  static Entry Output(char32_t c) {
    unsigned char bytes[4] = {};
    const unsigned n = EncodeUtf8(c, bytes);
    std::uint32_t v;
    std::memcpy(&v, bytes, 4);
    return v | std::uint64_t{n} << 32;
  }
  static unsigned OutLength(Entry e) { return e >> 32 & 7; }
  static void Put(unsigned char*& w, Entry e) {
    const auto bytes = static_cast<std::uint32_t>(e);
    std::memcpy(w, &bytes, 4);
    w += OutLength(e);
  }
  // Writes the length bytes at p, which are text as it stands.
  static void Keep(unsigned char*& w, const unsigned char* p, std::size_t length) {
    std::memcpy(w, p, length);
    w += length;
  }

  // The common unit (a three-byte character) at the text whose first eight bytes are
  // `eight`, and its entry; false when the unit there is another kind. Below U+0800 the
  // bytes are an overlong form, and the entry says kInvalid; so does a surrogate's.
  static bool Common(const Entry* table, std::uint64_t eight, Entry* e) {
    if ((eight & 0xC0C0F0) != 0x8080E0) return false;
    const auto c =
        static_cast<char32_t>((eight & 0x0F) << 12 | (eight >> 2 & 0xFC0) | (eight >> 16 & 0x3F));
    *e = c < 0x800 ? kInvalid : table[c];
    return true;
  }
  static constexpr unsigned kCommonBytes = 3;
  // The unit at p (before end): its length (never 0) and its entry.
  static unsigned Next(const Entries& t, const Entry* table, const unsigned char* p,
                       const unsigned char* end, Entry* e) {
    char32_t c;
    const unsigned n = DecodeUtf8(p, end, &c);
    if (!n) {
      *e = kInvalid;
      return 1;
    }
    *e = c < 0x10000 ? table[c] : EntryOf(t, c);
    return n;
  }
  static Entry EntryOf(const Entries& t, char32_t c) {
    if (c < 0x10000) return t.bmp[c];
    const auto found = t.aboveBmp.find(c);
    return found != t.aboveBmp.end() ? found->second : Output(c);
  }

  // The character at q as its code, with hanzi read inline; 0 when none is there.
  [[gnu::always_inline]] static unsigned Code(const unsigned char* q, const unsigned char* end,
                                              std::uint32_t* code) {
    if (end - q >= 3 && (q[0] & 0xF0) == 0xE0 && (q[1] & 0xC0) == 0x80 && (q[2] & 0xC0) == 0x80) {
      const char32_t v = (q[0] & 0x0Fu) << 12 | (q[1] & 0x3Fu) << 6 | (q[2] & 0x3Fu);
      if (v >= 0x800 && (v & 0xF800) != 0xD800) {
        *code = v;
        return 3;
      }
    }
    char32_t c = 0;
    const unsigned n = q < end ? DecodeUtf8(q, end, &c) : 0;
    *code = c;
    return n;
  }
  static unsigned FirstTwo(const unsigned char* p, const unsigned char* end, std::uint32_t* first,
                           std::uint32_t* second) {
    if (end - p >= 8) {
      const std::uint64_t eight = LoadLittle64(p);
      if ((eight & 0xC0C0F0C0C0F0u) == 0x8080E08080E0u) {
        // Two hanzi at once. Below U+0800 they are overlong forms, no characters.
        *first = Decode3(eight);
        *second = Decode3(eight >> 24);
        return std::min(*first, *second) < 0x800 ? 0 : 6;
      }
    }
    const unsigned n1 = Code(p, end, first);
    if (!n1) return 0;
    const unsigned n = Code(p + n1, end, second);
    return n ? n1 + n : 0;
  }

  // The unit at p for the chain: its code, its character, its length; 0 when the bytes
  // there are no character.
  static unsigned Unit(const Entries&, const unsigned char* p, const unsigned char* end,
                       std::uint32_t* code, char32_t* c) {
    const unsigned n = DecodeUtf8(p, end, c);
    *code = *c;
    return n;
  }

  // Every unit's entry: entryOf(code, character) for each character in `chars` and
  // each BMP character; the BMP's others keep themselves, surrogates are kInvalid.
  template <class EntryOf, class Chars>
  void Fill(Entries& t, const Chars& chars, EntryOf entryOf) const {
    t.bmp.assign(0x10000, 0);
    for (char32_t c = 0; c < 0x10000; ++c)
      t.bmp[c] = (c & 0xF800) == 0xD800 ? kInvalid : entryOf(c, c);
    for (char32_t c : chars)
      if (c >= 0x10000) t.aboveBmp[c] = entryOf(c, c);
  }
  static Entry Write(std::uint32_t, char32_t o) { return Output(o); }
  static Entry Unconverted(std::uint32_t, char32_t c) { return Output(c); }
  // The entry for c as the by-character table of cp936 maps it, when cp936 holds c and
  // its result.
  bool ByCharacter(std::uint32_t code, char32_t c, Entry* e) const;
  static bool AsciiKept(const Entries& t, unsigned char b, Entry ignored) {
    return (t.bmp[b] & ~ignored) == Output(b);
  }
  static unsigned Growth(const Entries& t);
  static unsigned InLength(std::u32string_view key);

  // UTF-8 holds every character, and every key as it is.
  bool Bytes(std::u32string_view text, std::string& bytes) const {
    AppendUtf8(text, bytes);
    return true;
  }
  bool Key(std::u32string_view key, std::vector<std::uint32_t>& codes, std::string& bytes) const {
    codes.assign(key.begin(), key.end());
    bytes.clear();
    AppendUtf8(key, bytes);
    return true;
  }
  void Write(const std::vector<std::uint32_t>&, std::u32string_view converted,
             std::string& out) const {
    AppendUtf8(converted, out);
  }

  // Set by the engine: the flag for bytes that are no character (kFlagShift + 4).
  static constexpr Entry kInvalid = Entry{1} << (kFlagShift + 4);

 private:
  static constexpr char32_t Decode3(std::uint64_t bytes) {
    return static_cast<char32_t>((bytes & 0x0F) << 12 | (bytes >> 2 & 0xFC0) |
                                 (bytes >> 16 & 0x3F));
  }
  const ByteTable* byChar_;
};

}  // namespace orvela
