#include "conversion/detect/utf8_scan.h"

#include <unicode/utf8.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#include "conversion/encodings/byte_table.h"

namespace orvela {
namespace {

bool AsciiLetter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Where the characters of real UTF-8 text lie when they take three bytes: general
// punctuation and symbols, CJK, Hangul, compatibility and full-width forms.
// Every range is whole blocks of sixteen: one bit a block, read on each character.
constexpr std::array<std::uint64_t, 64> kCommonBlocks = [] {
  std::array<std::uint64_t, 64> bits{};
  constexpr std::pair<unsigned, unsigned> kRanges[] = {{0x2000, 0x2BFF}, {0x2E80, 0x9FFF},
                                                       {0xAC00, 0xD7AF}, {0xF900, 0xFAFF},
                                                       {0xFE30, 0xFE4F}, {0xFF00, 0xFFEF}};
  for (const auto& [from, to] : kRanges)
    for (unsigned block = from >> 4; block <= to >> 4; ++block)
      bits[block >> 6] |= std::uint64_t{1} << (block & 63);
  return bits;
}();
inline bool CommonThreeByte(UChar32 c) {
  const auto block = static_cast<unsigned>(c) >> 4 & 0xFFF;
  return kCommonBlocks[block >> 6] >> (block & 63) & 1;
}

// The bits set in a 16-bit value (no popcount instruction on the baseline machine).
unsigned Ones16(std::uint32_t x) {
  x -= x >> 1 & 0x5555;
  x = (x & 0x3333) + (x >> 2 & 0x3333);
  x = (x + (x >> 4)) & 0x0F0F;
  return (x + (x >> 8)) & 0x1F;
}

// Sixteen bytes of UTF-8 sorted by the plain kinds that make up most of Chinese text, a bit
// a byte from the lowest: ASCII; leads of three-byte characters that are common and whose
// every trail byte makes a valid character of shortest form: E3-E9 (U+3000-U+9FFF), E2
// 80-AF (punctuation and symbols, U+2000-U+2BFF), EF BC-BD (full-width forms,
// U+FF00-U+FF7F); trail bytes. Without SSE2 every byte is of no plain kind. Seventeen bytes
// at p must be readable.
struct PlainKinds {
  std::uint32_t ascii = 0, leads = 0, trails = 0;
  // The bytes that break the pattern: of no kind, or a trail byte where none is due, or
  // none where one is. Due: the trails of leads in the two bytes before the sixteen, as
  // bits 0-1.
  std::uint32_t Wrong(std::uint32_t due) const {
    due = (due | leads << 1 | leads << 2) & 0xFFFF;
    return (~(ascii | leads | trails) & 0xFFFF) | (trails ^ due);
  }
  // The trails due from leads in the last two bytes, for the next sixteen.
  std::uint32_t DueAfter() const { return (leads >> 15) * 3 | (leads >> 14 & 1); }
};

[[gnu::always_inline]] inline PlainKinds PlainKindsAt([[maybe_unused]] const unsigned char* p) {
  PlainKinds kinds;
#if defined(__SSE2__)
  const auto all = [](unsigned byte) { return _mm_set1_epi8(static_cast<char>(byte)); };
  const auto mask = [](__m128i v) { return static_cast<std::uint32_t>(_mm_movemask_epi8(v)); };
  // Unsigned x in [from, from + span].
  const auto within = [&](__m128i x, unsigned from, unsigned span) {
    const __m128i d = _mm_sub_epi8(x, all(from));
    return _mm_cmpeq_epi8(_mm_min_epu8(d, all(span)), d);
  };
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
  const __m128i hanzi = within(bytes, 0xE3, 0xE9 - 0xE3);
  const __m128i symbols =
      _mm_and_si128(_mm_cmpeq_epi8(bytes, all(0xE2)), within(next, 0x80, 0xAF - 0x80));
  const __m128i fullWidth =
      _mm_and_si128(_mm_cmpeq_epi8(bytes, all(0xEF)), within(next, 0xBC, 0xBD - 0xBC));
  kinds.ascii = ~mask(bytes) & 0xFFFF;
  kinds.leads = mask(_mm_or_si128(_mm_or_si128(hanzi, symbols), fullWidth));
  kinds.trails = mask(within(bytes, 0x80, 0xBF - 0x80));
#endif
  return kinds;
}

// Of the sixteen bytes at p, starting a character, the length of the longest start of whole
// characters of the plain kinds.
unsigned PlainStartAt(const PlainKinds& kinds) {
  unsigned end = static_cast<unsigned>(std::countr_zero(kinds.Wrong(0) | 0x10000));
  // A character begun in the last two bytes before it is not whole: leads there, as two
  // bits (the later one high), give how many bytes to leave: none, 2, 1, 1.
  const unsigned before = (kinds.leads << 2) >> end & 3;
  return end - (0x58u >> (2 * before) & 3);
}

// How many of the bytes at p (n of them, n >= 8) lead below 0x80.
unsigned AsciiRun(const unsigned char* p) {
  std::uint64_t eight;
  std::memcpy(&eight, p, 8);
  return LeadingAscii(eight);
}

}  // namespace

std::size_t Utf8Scan::Take(const unsigned char* p, std::size_t n, bool final) {
  if (!valid && !countInvalid) return n;
  std::size_t i = 0;
  while (i < n) {
    if (n - i > 16) {
      if (const std::size_t plain = TakePlain(p, n, i)) {
        i += plain;
        prevLetter = AsciiLetter(p[i - 1]);
        continue;
      }
    }
    if (p[i] < 0x80) {
      const std::size_t ascii = n - i >= 8 ? AsciiRun(p + i) : 1;
      i += ascii;
      prevLetter = AsciiLetter(p[i - 1]);
      if (invalid == 0) asciiEnd = offset + i;
      continue;
    }
    // Hanzi and most of what real text holds take three bytes: read here, a run of them
    // at once, the rest by ICU.
    if (const std::size_t from = i; (p[i] & 0xF0) == 0xE0) {
      long common = 0;
      while (n - i >= 3 && (p[i] & 0xF0) == 0xE0 && (p[i + 1] & 0xC0) == 0x80 &&
             (p[i + 2] & 0xC0) == 0x80) {
        // E3-E9 lead U+3000-U+9FFF, all common, none a surrogate or overlong.
        if (static_cast<unsigned>(p[i] - 0xE3) <= 0xE9 - 0xE3) {
          ++common;
          i += 3;
          continue;
        }
        const UChar32 c = (p[i] & 0x0F) << 12 | (p[i + 1] & 0x3F) << 6 | (p[i + 2] & 0x3F);
        if (c < 0x800 || (c & 0xF800) == 0xD800) break;
        common += CommonThreeByte(c);
        i += 3;
      }
      if (i > from) {
        likely += common;
        wide = wide || common > 0;
        sequences += static_cast<long>((i - from) / 3);
        prevLetter = false;
        continue;
      }
    }
    if (!final && i + 1 + U8_COUNT_TRAIL_BYTES(p[i]) > n) break;  // may be cut
    int32_t k = 0;
    UChar32 c;
    U8_NEXT(p + i, k, static_cast<int32_t>(std::min<std::size_t>(n - i, 4)), c);
    if (c < 0) {
      valid = false;
      if (!countInvalid) return n;
      if (invalid++ == 0) firstInvalid = offset + i;
      prevLetter = false;
      i += static_cast<std::size_t>(k);
      continue;
    }
    if (k == 2) {
      if (!final && i + 2 == n) break;  // the byte after it counts
      likely += prevLetter || (i + 2 < n && AsciiLetter(p[i + 2]));
    } else if (k == 4 || CommonThreeByte(c)) {
      ++likely;
      wide = true;
    }
    ++sequences;
    prevLetter = false;
    i += static_cast<std::size_t>(k);
  }
  return i;
}

std::size_t Utf8Scan::TakePlain(const unsigned char* p, std::size_t n, std::size_t i) {
  const std::size_t from = i;
  long hanzi = 0;
  std::size_t asciiAt = 0;  // just after the last ASCII byte taken, or 0
  std::uint32_t due = 0;
  PlainKinds kinds;
  for (; n - i > 16; i += 16) {
    kinds = PlainKindsAt(p + i);
    if (kinds.Wrong(due)) break;
    hanzi += Ones16(kinds.leads);
    if (kinds.ascii) asciiAt = i + static_cast<std::size_t>(std::bit_width(kinds.ascii));
    due = kinds.DueAfter();
  }
  if (due) {  // the last sixteen ended inside a character: it starts again here
    i -= due == 3 ? 1 : 2;
    --hanzi;
  }
  // The whole characters that begin the sixteen bytes that broke the pattern.
  if (n - i > 16) {
    kinds = PlainKindsAt(p + i);
    const unsigned start = PlainStartAt(kinds);
    const std::uint32_t kept = (std::uint32_t{1} << start) - 1;
    hanzi += Ones16(kinds.leads & kept);
    if (kinds.ascii & kept)
      asciiAt = i + static_cast<std::size_t>(std::bit_width(kinds.ascii & kept));
    i += start;
  }
  sequences += hanzi;
  likely += hanzi;
  wide = wide || hanzi > 0;
  if (asciiAt && invalid == 0) asciiEnd = offset + asciiAt;
  return i - from;
}

}  // namespace orvela
