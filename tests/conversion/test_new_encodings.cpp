// GB18030, UTF-16 and Big5-HKSCS: how their bytes fall into units, where their text may
// be cut, what invalid bytes become, the names a page may declare, and every pair of
// encodings.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "conversion/encodings/encoding.h"
#include "tests/conversion/new_encodings_support.h"

namespace orvela {
namespace {

using testing::Convert;
using namespace std::string_literals;

// The descriptors are held by reference. DeclaredNamesAndFamilies compares them by address with
// what EncodingByDeclaredName returns.
const Encoding& kUtf8 = Utf8Descriptor();
const Encoding& kGb18030 = Gb18030Descriptor();
const Encoding& kHkscs = Big5HkscsDescriptor();
const Encoding& kUtf16Le = Utf16LeDescriptor();
const Encoding& kUtf16Be = Utf16BeDescriptor();

// unitLength is given the end of the text, so a unit cut short is measured against the bytes that
// are actually there.
std::size_t UnitAt(const Encoding& e, std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  return e.unitLength(p, p + s.size());
}

// In GB18030 a four-byte form is taken only when all four bytes are present and shaped right.
// Otherwise the lead byte stands alone. For example, 81 30 20 30 gives 1, since 0x20 cannot be a
// third byte. In UTF-16 a lone surrogate is one two-byte unit, and a single odd byte is a unit of
// 1.
TEST(NewEncodings, UnitLengths) {
  struct Case {
    const Encoding& encoding;
    std::string text;
    std::size_t unit;
  } cases[] = {
      {kGb18030, "a", 1},
      {kGb18030, "\xD6\xD0", 2},
      {kGb18030, "\x81\x40", 2},
      {kGb18030, "\x95\x32\x82\x36", 4},
      {kGb18030, "\x84\x31\xA5\x30", 4},  // shaped as a four-byte form, though none
      {kGb18030, "\x81\x30\x81", 1},      // cut short: the lead byte alone
      {kGb18030, "\x81\x30\x20\x30", 1},
      {kGb18030, "\x81\x20", 1},
      {kGb18030, "\x80", 1},
      {kGb18030, "\xFF\x40", 1},
      {kHkscs, "\x88\x62", 2},  // two characters, one unit
      {kHkscs, "\xA4\x40", 2},
      {kHkscs, "\xA4\xA1", 2},
      {kHkscs, "\xA4\x80", 1},  // 0x80-0xA0 end no pair
      {kHkscs, "\xA4\x30", 1},
      {kHkscs, "\x81\x40", 1},  // 0x81-0x86 open none
      {kHkscs, "\x80", 1},
      {kHkscs, "\xFE", 1},
      {kUtf16Le, "A\0"s, 2},
      {kUtf16Le, "A", 1},
      {kUtf16Le, "\x40\xD8\x00\xDC"s, 4},
      {kUtf16Le, "\x40\xD8\x41\x00"s, 2},  // a lone lead surrogate
      {kUtf16Le, "\x00\xDC\x00\xDC"s, 2},  // a lone trail surrogate
      {kUtf16Le, "\x40\xD8\x00"s, 2},
      {kUtf16Be, "\0A"s, 2},
      {kUtf16Be, "\xD8\x40\xDC\x00"s, 4},
      {kUtf16Be, "\x40\xD8\x00\xDC"s, 2},  // little-endian order read as big
  };
  // The text is mostly unprintable bytes, so a failure prints its size instead.
  for (const Case& c : cases)
    EXPECT_EQ(UnitAt(c.encoding, c.text), c.unit) << c.encoding.name << " " << c.text.size();
}

// lastCut returns the offset just after the last byte, at or after from, where text may be split.
// It returns from itself when there is none. Example: in "a 1" followed by a four-byte form, the
// cut is 2, after the space. It is not after "1", because digits also occur inside four-byte
// forms.
TEST(NewEncodings, CutsFallAfterBytesNoCharacterHolds) {
  // The 2nd and 4th bytes are 0x32 and 0x36, so a digit byte cannot show where a GB18030 unit
  // ends.
  const std::string supplementary = "\x95\x32\x82\x36";  // 2nd and 4th bytes are digits
  struct Case {
    const char* what;
    const Encoding& encoding;
    std::string text;
    std::size_t from, cut;
  } cases[] = {
      {"after the space, not the digits", kGb18030, "a 1" + supplementary, 0, 2},
      {"after the line break", kGb18030, "x\n" + supplementary + "\xD6\xD0", 0, 2},
      {"none after from", kGb18030, "x\n" + supplementary, 2, 2},
      {"none at all", kGb18030, "\xD6\xD0" + supplementary, 0, 0},
      {"Big5-HKSCS pairs end at 0x40 and above", kHkscs, "\n\xA4\x40\xA4\x40", 0, 1},
      {"after the line break", kUtf16Le, "\x2D\x4E\x0A\x00\x87\x65"s, 0, 4},
      {"an odd byte below 0x40 is no unit's end", kUtf16Le, "\x30\x4E\x2D\x4E"s, 0, 0},
      {"a unit's high byte is not its value", kUtf16Le, "\x00\x4E\x2D\x4E"s, 0, 0},
      {"an even offset even when the text stops short", kUtf16Le, "\x20\x00\x2D"s, 0, 2},
      {"from inside the unit that ends the cut", kUtf16Le, "\x0A\x00\x0A\x00"s, 3, 4},
      {"none after from", kUtf16Le, "\x0A\x00\x0A\x00"s, 4, 4},
      {"big-endian order", kUtf16Be, "\x00\x0A\x4E\x2D"s, 0, 2},
      {"big-endian, little-endian space is none", kUtf16Be, "\x20\x00\x4E\x2D"s, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.encoding.lastCut(c.text, c.from), c.cut) << c.encoding.name << ": " << c.what;
}

// A text run the way the piece converter runs it: pieces of random size, each cut at
// the last place the encoding allows, the rest held for the next.
std::string InPieces(const Encoding& from, const Encoding& to, std::string_view text,
                     std::mt19937& random) {
  std::string out;
  // size starts at 1, so the first piece is at least two bytes unless the text is shorter.
  std::size_t at = 0, size = 1;
  std::uniform_int_distribution<std::size_t> step(1, 24);
  while (at < text.size()) {
    // Each try grows the piece by 1 to 24 bytes, never past the end of the text.
    size = std::min(size + step(random), text.size() - at);
    const std::string_view held = text.substr(at, size);
    std::size_t cut = from.lastCut(held, 0);
    // A piece with no cut is kept whole and grows on the next pass instead of being split inside a
    // unit.
    if (cut == 0 && at + size < text.size()) continue;  // no cut yet: the piece grows
    // The last piece may have no cut, for example when it ends in a unit cut short. It is
    // converted whole so those bytes still reach the output.
    if (cut == 0) cut = size;
    // A new step is made for every piece, so the pieces agree with the whole only if lastCut never
    // splits a unit.
    TranscodeStep(from, to).append(held.substr(0, cut), out);
    at += cut;
    // The next piece starts empty and grows from the new offset.
    size = 0;
  }
  return out;
}

// The text is repeated 40 times so pieces of up to about 24 bytes fall at many different offsets,
// and seed 23 makes the pieces the same on every run.
TEST(NewEncodings, TextInPiecesCutAtLastCutConvertsAsWhole) {
  const std::string utf8 =
      "第一行 line 1: 𠀀𠀁 and 😀, 䶮 €\n"
      "頭髮很長。軟體開發。𨋢 Ê̄ ê̌ Ê\t123456789\r\n"
      "<meta charset=gb18030> 0123 中文中文中文中文 ⿰⺁ ḿ\n";
  std::string text;
  for (int i = 0; i < 40; ++i) text += utf8;
  std::mt19937 random(23);
  for (const Encoding* e : {&kGb18030, &kHkscs, &kUtf16Le, &kUtf16Be}) {
    std::string bytes = Convert(kUtf8, *e, text);
    // An invalid unit in the middle and a cut-short one at the end.
    bytes.insert(bytes.size() / 2, e->asciiCompatible ? "\xFF" : "\x00\xDC"s);
    // 0x81 is a lead byte with nothing after it. For UTF-16 the single byte 0x41 leaves an odd
    // last byte.
    bytes += e->asciiCompatible ? "\x81" : "\x41";
    for (const Encoding* to : {&kUtf8, &Cp936Descriptor(), &kGb18030, &kUtf16Be}) {
      // An encoding paired with itself is skipped; TranscodeStep throws for that pair.
      if (to == e) continue;
      const std::string whole = Convert(*e, *to, bytes);
      for (int round = 0; round < 4; ++round)
        ASSERT_EQ(InPieces(*e, *to, bytes, random), whole) << e->name << " to " << to->name;
    }
    // This also cuts UTF-8 input into pieces on its way into each encoding.
    ASSERT_EQ(InPieces(kUtf8, *e, text, random), Convert(kUtf8, *e, text)) << e->name;
  }
}

// Decoding an invalid unit gives one U+FFFD per unit. Invalid UTF-8 gives one "?" per byte that
// starts no character: overlong C0 AF gives two, a cut-short E4 B8 gives one, and the surrogate ED
// A0 80 gives three.
TEST(NewEncodings, InvalidUnitsBecomeTheReplacementCharacterAndInvalidUtf8AQuestionMark) {
  struct Case {
    const char* what;
    const Encoding& from;
    const Encoding& to;
    std::string in, out;
  } cases[] = {
      {"a lead byte at the end", kGb18030, kUtf8, "a\x81", "a\uFFFD"},
      {"a lead byte before a space", kGb18030, kUtf8, "\x81 ", "\uFFFD "},
      {"a four-byte form cut short", kGb18030, kUtf8, "\x81\x30\x81", "\uFFFD0\uFFFD"},
      {"a four-byte form past the BMP's", kGb18030, kUtf8, "\x84\x31\xA5\x30", "\uFFFD"},
      {"the last scalar value", kGb18030, kUtf8, "\xE3\x32\x9A\x35", "\U0010FFFF"},
      {"past the last scalar value", kGb18030, kUtf8, "\xE3\x32\x9A\x36", "\uFFFD"},
      // cp936 reads these as the euro sign and a private-use character; GB18030 has neither.
      {"0x80", kGb18030, kUtf8, "\x80", "\uFFFD"},
      {"0xFF", kGb18030, kUtf8, "\xFF", "\uFFFD"},
      {"a pair HKSCS leaves empty", kHkscs, kUtf8, "\xA3\xE1", "\uFFFD"},
      {"a byte that opens no pair", kHkscs, kUtf8, "\x81\x40", "\uFFFD@"},
      {"a lead byte at the end", kHkscs, kUtf8, "\xA4", "\uFFFD"},
      {"0xFF", kHkscs, kUtf8, "\xFF", "\uFFFD"},
      {"a pair of two characters", kHkscs, kUtf8, "\x88\x62\x88\xA5", "Ê̄ê̌"},
      {"a lone lead surrogate", kUtf16Le, kUtf8, "\x40\xD8\x41\x00"s, "\uFFFDA"},
      {"a lone trail surrogate", kUtf16Le, kUtf8, "\x00\xDC"s, "\uFFFD"},
      {"a last odd byte", kUtf16Le, kUtf8, "\x41\x00\x42"s, "A\uFFFD"},
      {"a lead surrogate at the end", kUtf16Be, kUtf8, "\xD8\x40"s, "\uFFFD"},
      {"a supplementary character", kUtf16Be, kUtf8, "\xD8\x40\xDC\x00"s, "𠀀"},
      {"overlong UTF-8", kUtf8, kGb18030, "\xC0\xAF", "??"},
      {"UTF-8 cut short", kUtf8, kGb18030, "\xE4\xB8", "?"},
      {"a UTF-8 surrogate", kUtf8, kUtf16Le, "\xED\xA0\x80", "?\0?\0?\0"s},
      {"invalid UTF-8", kUtf8, kHkscs, "a\xFF", "a?"},
      {"a character HKSCS lacks", kUtf8, kHkscs, "😀", "?"},
      {"a letter alone, then the pair", kUtf8, kHkscs, "ÊÊ̄", "\x88\x66\x88\x62"},
      {"a combining mark apart from its letter", kUtf8, kHkscs, "Ê\n̄", "\x88\x66\n?"},
      {"an HKSCS hanzi", kUtf8, kHkscs, "𨋢", "\x9D\xF2"},
      // Between two encodings other than UTF-8: U+FFFD where the target has it.
      {"an invalid unit into UTF-16", kGb18030, kUtf16Le, "\x81", "\xFD\xFF"s},
      {"an invalid unit into GBK", kUtf16Le, Cp936Descriptor(), "\x00\xDC"s, "?"},
      {"a character GBK lacks", kGb18030, Cp936Descriptor(), "\x95\x32\x82\x36", "?"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Convert(c.from, c.to, c.in), c.out)
        << c.from.name << " to " << c.to.name << ": " << c.what;
}

// Every pair of different encodings gives the target's own bytes of a text all hold.
TEST(NewEncodings, EveryPairOfEncodingsConverts) {
  // The text holds ASCII, full-width punctuation and hanzi that every listed encoding can write.
  const std::string utf8 = "中文 ABC 123，學習。\n";
  for (const Encoding* from : Encodings())
    for (const Encoding* to : Encodings()) {
      if (from == to) {
        // An encoding paired with itself is no conversion, so building the step throws.
        EXPECT_THROW(TranscodeStep(*from, *to), std::logic_error);
        continue;
      }
      // UTF-8 is used as it is, because converting UTF-8 to UTF-8 would build the step that
      // throws.
      const std::string source = *from == kUtf8 ? utf8 : Convert(kUtf8, *from, utf8);
      const std::string target = *to == kUtf8 ? utf8 : Convert(kUtf8, *to, utf8);
      EXPECT_EQ(Convert(*from, *to, source), target) << from->name << " to " << to->name;
    }
}

// Declared names match without regard to case. "utf-16" and "ucs-2", which give no byte order,
// mean little-endian. GB18030 shares cp936's family and HKSCS shares cp950's, while UTF-8 and the
// two UTF-16 orders are each in a family of their own.
TEST(NewEncodings, DeclaredNamesAndFamilies) {
  struct Case {
    const char* name;
    const Encoding& encoding;
  } cases[] = {
      {"GB18030", kGb18030},  {"gb18030", kGb18030},      {"Big5-HKSCS", kHkscs},
      {"UTF-16LE", kUtf16Le}, {"utf-16", kUtf16Le},       {"ucs-2", kUtf16Le},
      {"utf-16be", kUtf16Be}, {"gbk", Cp936Descriptor()}, {"big5", Cp950Descriptor()},
  };
  for (const Case& c : cases) EXPECT_EQ(EncodingByDeclaredName(c.name), &c.encoding) << c.name;
  EXPECT_EQ(kGb18030.family, Cp936Descriptor().family);
  EXPECT_EQ(kHkscs.family, Cp950Descriptor().family);
  EXPECT_NE(Cp936Descriptor().family, Cp950Descriptor().family);
  EXPECT_NE(kUtf16Le.family, kUtf16Be.family);
  EXPECT_NE(kUtf8.family, kUtf16Le.family);
}

// mark is the byte order mark. GB18030's mark reads back as U+FEFF, and HKSCS has none. Neither
// UTF-16 order is ASCII-compatible, which is why the piece test inserts two-byte units for them.
TEST(NewEncodings, MarksAndMarkup) {
  EXPECT_EQ(kUtf16Le.mark, "\xFF\xFE");
  EXPECT_EQ(kUtf16Be.mark, "\xFE\xFF");
  EXPECT_EQ(Convert(kGb18030, kUtf8, std::string(kGb18030.mark)), "\uFEFF");
  EXPECT_TRUE(kHkscs.mark.empty());
  EXPECT_FALSE(kUtf16Le.asciiCompatible || kUtf16Be.asciiCompatible);
  EXPECT_TRUE(kGb18030.asciiCompatible && kHkscs.asciiCompatible);
  EXPECT_TRUE(kGb18030.unicode && kUtf16Le.unicode && kUtf16Be.unicode);
  EXPECT_FALSE(kHkscs.unicode);
}

}  // namespace
}  // namespace orvela
