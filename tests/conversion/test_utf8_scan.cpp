// The UTF-8 reading of the encoding guard: long runs of hanzi, punctuation and ASCII are
// read sixteen bytes a step, anything else a character at a time. Fed in windows too short
// for a step, a text is read a character at a time throughout; every figure of the reading
// must come out the same either way.
#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

#include "conversion/detect/utf8_scan.h"

namespace orvela {
namespace {

// Feeds text in pieces of the sizes that size() gives, each joined to what the scan left
// of the one before, and the rest as the end.
template <class Size>
Utf8Scan Scanned(std::string_view text, bool countInvalid, Size size) {
  Utf8Scan scan(countInvalid);
  std::string carry;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t n = size();
    carry.append(text.substr(at, n));
    at += n;
    const std::size_t used =
        scan(reinterpret_cast<const unsigned char*>(carry.data()), carry.size(), false);
    carry.erase(0, used);
  }
  scan(reinterpret_cast<const unsigned char*>(carry.data()), carry.size(), true);
  return scan;
}

void ExpectSame(const Utf8Scan& got, const Utf8Scan& expected, const std::string& text) {
  EXPECT_EQ(got.valid, expected.valid) << text;
  EXPECT_EQ(got.sequences, expected.sequences) << text;
  EXPECT_EQ(got.likely, expected.likely) << text;
  EXPECT_EQ(got.wide, expected.wide) << text;
  EXPECT_EQ(got.invalid, expected.invalid) << text;
  EXPECT_EQ(got.firstInvalid, expected.firstInvalid) << text;
  EXPECT_EQ(got.asciiEnd, expected.asciiEnd) << text;
  EXPECT_EQ(got.offset, expected.offset) << text;
}

// Random mixtures of the plain kinds (hanzi, CJK and full-width punctuation, symbols from
// U+2000 to U+2BFF, ASCII) with characters of other kinds and invalid sequences: three-byte
// characters just outside the plain ranges, two- and four-byte ones beside letters or not,
// surrogates, overlong forms, stray trail bytes and sequences cut short.
TEST(Utf8Scan, SixteenBytesAStepReadAsACharacterAtATime) {
  const char* const plain[] = {
      "a",  "Z", " ", "\n", "1", "中", "文",           "龍",           "。",          "，",
      "！", "─", "—", "“",  "”", "…",  "\xE2\xAF\xBF", "\xEF\xBD\xBF", "\xE3\x80\x80"};
  const char* const other[] = {"\xC3\xA9",     "\xC2\xA0",     "\xF0\x9F\x98\x80",
                               "\xE2\xB0\x80", "\xE2\xB8\x80", "\xEA\xB0\x80",
                               "\xEF\xBF\xBD", "\xEF\xBE\xA0", "\xEF\xBB\xBF",
                               "\xE1\x80\x80", "\xFF",         "\x80",
                               "\xBF",         "\xED\xA0\x80", "\xE0\x80\x80",
                               "\xE4\xB8",     "\xE9",         "\xC1\xBF",
                               "\xEF\xBC",     "\xE2\x80"};
  unsigned seed = 11;
  const auto next = [&seed](unsigned below) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 16) % below;
  };
  for (int round = 0; round < 600; ++round) {
    // Rounds differ in how often a character of another kind breaks the runs: from every
    // other character to never.
    const unsigned rarity = 2 + static_cast<unsigned>(round % 5) * 12;
    std::string text;
    for (unsigned i = next(200); i > 0; --i)
      text += round % 5 == 4 || next(rarity) ? plain[next(std::size(plain))]
                                             : other[next(std::size(other))];
    for (bool countInvalid : {true, false}) {
      const Utf8Scan characterwise = Scanned(text, countInvalid, [] { return 9; });
      Utf8Scan whole(countInvalid);
      whole(reinterpret_cast<const unsigned char*>(text.data()), text.size(), true);
      ExpectSame(whole, characterwise, text);
      ExpectSame(Scanned(text, countInvalid, [&] { return 1 + next(60); }), characterwise, text);
      EXPECT_EQ(whole.Looks(), characterwise.Looks()) << text;
      if (::testing::Test::HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace orvela
