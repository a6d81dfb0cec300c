/*
 * Builds the Big5-HKSCS tables by asking glibc's iconv converter about every unit. Read decodes
 * each single byte and each lead-trail pair, filling decode and the pair kinds. Invert then turns
 * decode into encode and the list of two-character pairs, calling the encoder only to settle
 * characters that several units decode to. Big5HkscsTables does this once per process through
 * CachedTable, whose writer and reader must list the fields in the same order.
 */
#include "conversion/encodings/big5hkscs_table.h"

#include <gnu/libc-version.h>
#include <iconv.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "base/error.h"
#include "conversion/encodings/table_cache.h"

namespace orvela {

namespace {
constexpr const char* kGlibcName = "BIG5-HKSCS";

// One glibc converter, reset before each use: every call converts a whole unit.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1))
      throw Error(std::string("iconv lacks the converter ") + kGlibcName);
  }
  ~Iconv() { iconv_close(cd_); }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  // The whole of bytes converted, or an empty string when it is not one complete
  // convertible text.
  std::string Convert(std::string_view bytes) {
    // Resets the converter's state so that a unit is never read in the light of an earlier, failed
    // one.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char out[32];
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size(), outLeft = sizeof out;
    char* w = out;
    // A unit that is cut short or leaves bytes unread counts as unconvertible. So does one whose
    // output overflows the 32 bytes, and it comes back empty.
    if (iconv(cd_, &in, &inLeft, &w, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0)
      return {};
    // Writes out whatever the converter still holds back once the input ends.
    if (iconv(cd_, nullptr, nullptr, &w, &outLeft) == static_cast<std::size_t>(-1)) return {};
    return std::string(out, w);
  }

 private:
  iconv_t cd_;
};

// Four bytes per code point, low byte first, with any trailing partial group dropped. For example,
// 4E 2D 00 00 gives U+2D4E. The top byte is widened before its shift of 24.
std::u32string FromUtf32Le(const std::string& bytes) {
  std::u32string text;
  for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + i);
    text +=
        static_cast<char32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<char32_t>(b[3]) << 24);
  }
  return text;
}

std::string ToUtf32Le(char32_t c) {
  return {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8 & 0xFF),
          static_cast<char>(c >> 16 & 0xFF), static_cast<char>(c >> 24)};
}

// Every unit glibc reads: single bytes, then each pair; the bytes that open and end
// the pairs are those of the pairs it reads.
void Read(Iconv& decoder, Big5HkscsTable& table) {
  // A byte that decodes alone fills the first character of all 256 entries it begins, so a lookup
  // finds it whatever follows. Pairs are read afterwards so that they overwrite these entries.
  for (unsigned a = 0; a < 0x100; ++a) {
    const std::u32string one = FromUtf32Le(decoder.Convert(std::string(1, static_cast<char>(a))));
    if (one.size() == 1)
      for (unsigned b = 0; b < 0x100; ++b) table.decode[TwoBytes(a, b)].first = one[0];
  }
  for (unsigned a = 0x81; a < 0x100; ++a)
    for (unsigned b = 0x40; b < 0x100; ++b) {
      const char two[2] = {static_cast<char>(a), static_cast<char>(b)};
      const std::u32string chars = FromUtf32Le(decoder.Convert({two, 2}));
      // Only units of one or two characters are kept.
      if (chars.empty() || chars.size() > 2) continue;
      table.kind[a] |= kOpensPair;
      table.kind[b] |= kEndsPair;
      table.decode[TwoBytes(a, b)] = {chars[0], chars.size() == 2 ? chars[1] : kNoChar};
    }
}

// Each character's bytes; a character read from more than one pair takes the one
// glibc writes.
void Invert(Iconv& encoder, Big5HkscsTable& table) {
  std::map<char32_t, std::vector<std::uint32_t>> forms;
  for (unsigned a = 0; a < 0x100; ++a)
    for (unsigned b = 0; b < 0x100; ++b) {
      const Big5HkscsTable::Chars chars = table.decode[TwoBytes(a, b)];
      if (chars.first == kNoChar) continue;
      const bool pair = table.UnitLength(a, b) == 2;
      // A single-byte unit sits in all 256 entries it begins; only its b == 0 copy is taken, so it
      // is listed once.
      if (!pair && b != 0) continue;
      const std::uint32_t entry = pair ? TwoByteOut(a, b) : OneByte(a);
      if (chars.second != kNoChar) {
        table.sequences.emplace_back(Big5HkscsTable::Sequence{chars.first, chars.second, entry});
      } else {
        forms[chars.first].push_back(entry);
      }
    }
  // Sized to the largest code point plus one and zeroed, which gives the 0 that Of returns for
  // characters with no form.
  if (!forms.empty()) table.encode.assign(forms.rbegin()->first + 1, 0);
  // When several units decode to c, the one whose bytes match glibc's encoding of c wins. If none
  // matches, the entry stays 0.
  for (const auto& [c, entries] : forms) {
    if (entries.size() == 1) {
      table.encode[c] = entries[0];
      continue;
    }
    const std::string written = encoder.Convert(ToUtf32Le(c));
    for (std::uint32_t entry : entries)
      if (OutBytes(entry) == written) table.encode[c] = entry;
  }
}

std::unique_ptr<Big5HkscsTable> Build() {
  auto table = std::make_unique<Big5HkscsTable>();
  table->decode.assign(65536, Big5HkscsTable::Chars{});
  Iconv decoder("UTF-32LE", kGlibcName), encoder(kGlibcName, "UTF-32LE");
  Read(decoder, *table);
  Invert(encoder, *table);
  return table;
}
}  // namespace

const Big5HkscsTable& Big5HkscsTables() {
  // Read from glibc's converter: its version is what the table is built from.
  static const std::unique_ptr<Big5HkscsTable> table = CachedTable(
      "big5hkscs", std::string("glibc ") + gnu_get_libc_version(), Build,
      [](const std::unique_ptr<Big5HkscsTable>& t, PlainWriter& out) {
        out.Put(t->kind);
        out.Put(t->decode);
        out.Put(t->encode);
        out.Put(t->sequences);
      },
      [](PlainReader& in) -> std::optional<std::unique_ptr<Big5HkscsTable>> {
        auto t = std::make_unique<Big5HkscsTable>();
        // A short or damaged cache is refused, since lookups index decode by any two-byte value.
        if (!in.Get(t->kind) || !in.Get(t->decode) || !in.Get(t->encode) || !in.Get(t->sequences) ||
            t->decode.size() != 65536)
          return std::nullopt;
        return t;
      });
  return *table;
}

}  // namespace orvela
