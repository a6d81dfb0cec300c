// Whole-table checks of the character mapping and the code pages: every GB2312
// hanzi, every Big5 ideograph, every one- and two-byte sequence.
#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "conversion/chinese/char_mapping.h"
#include "conversion/chinese/opencc_dictionary.h"
#include "conversion/chinese/unihan_variants.h"
#include "conversion/encodings/icu_codepage.h"
#include "conversion/pipeline/mode_steps.h"
#include "conversion/transcode/transforms.h"
#include "tests/conversion/by_character.h"

namespace orvela {
namespace {

using testing::MapSc2TcByChar;
using testing::MapTc2ScByChar;

// Two bytes from two values in 0..0xFF; Big5Ideographs splits a code such as 0xA440 into 0xA4 and
// 0x40 for it.
std::string Pair(int lead, int trail) {
  return {static_cast<char>(lead), static_cast<char>(trail)};
}

bool IsGb2312Hanzi(const std::string& bytes) {
  if (bytes.size() != 2) return false;
  // Masking with 0xFF keeps bytes of 0x80 and above positive where char is signed, so the range
  // tests below compare 0xB0..0xFE and not negative values.
  const int lead = bytes[0] & 0xFF, trail = bytes[1] & 0xFF;
  // Rows B0..F7 and cells A1..FE give 72 × 94 = 6768 pairs; dropping D7FA..D7FE leaves the 6763
  // that the first test asserts.
  return lead >= 0xB0 && lead <= 0xF7 && trail >= 0xA1 && trail <= 0xFE &&
         !(lead == 0xD7 && trail >= 0xFA);  // D7FA-D7FE are empty in GB2312
}

std::vector<std::string> Gb2312Hanzi() {
  std::vector<std::string> all;
  for (int lead = 0xB0; lead <= 0xF7; ++lead)
    for (int trail = 0xA1; trail <= 0xFE; ++trail)
      if (IsGb2312Hanzi(Pair(lead, trail))) all.push_back(Pair(lead, trail));
  return all;
}

// Decodes every code from A440 to F9FE through cp950 and keeps those that come out as one
// character with the Unicode Ideographic property; pairs with a trail byte cp950 rejects fall out
// because they do not decode to kChar.
std::vector<std::string> Big5Ideographs() {
  IcuCodePage big5(kCp950);
  std::vector<std::string> all;
  for (int code = 0xA440; code <= 0xF9FE; ++code) {
    DecodedUnit unit = big5.Decode(Pair(code >> 8, code & 0xFF));
    if (unit.kind == DecodedUnit::kChar && u_hasBinaryProperty(unit.cp, UCHAR_IDEOGRAPHIC))
      all.push_back(Pair(code >> 8, code & 0xFF));
  }
  return all;
}

TEST(Quality, Gb2312ToBig5LosesAtMost235Hanzi) {
  const std::vector<std::string> hanzi = Gb2312Hanzi();
  ASSERT_EQ(hanzi.size(), 6763u);
  int lost = 0;
  // Each hanzi is converted alone, by character, so no phrase decides its form; a "?" anywhere in
  // the result counts it as lost, the bool adding 1 or 0.
  for (const std::string& c : hanzi)
    lost += ApplyMode(ConversionMode::RbGB2Big5, c, CharMapping::kByCharacter).find('?') !=
            std::string::npos;
  std::printf("RbGB2Big5: %d of %zu GB2312 hanzi become \"?\"\n", lost, hanzi.size());
  EXPECT_LE(lost, 235);
}

TEST(Quality, Big5ToGb2312ReachesAtLeast6850Ideographs) {
  const std::vector<std::string> ideographs = Big5Ideographs();
  ASSERT_EQ(ideographs.size(), 13060u);
  int reached = 0;
  for (const std::string& c : ideographs)
    reached += IsGb2312Hanzi(ApplyMode(ConversionMode::RbBig52GB, c, CharMapping::kByCharacter));
  std::printf("RbBig52GB: %d of %zu Big5 ideographs reach GB2312\n", reached, ideographs.size());
  EXPECT_GE(reached, 6850);
}

// Every pair of characters that OpenCC's character dictionaries or Unihan's
// variants relate, either way round.
class Relations {
 public:
  // Each key of the six dictionaries is related to every one of its candidates, then each Unihan
  // variant pair; Relate makes every relation symmetric.
  Relations() {
    for (const char* name : {"STCharacters", "TSCharacters", "TWVariants", "TWVariantsRev",
                             "HKVariants", "HKVariantsRev"})
      for (const auto& [key, values] : LoadOpenccCharacters(name))
        for (char32_t value : values) Relate(key, value);
    for (const UnihanVariant& v : UnihanVariants()) Relate(v.from, v.to);
  }
  // A counterpart, or a variant of a counterpart: at most two steps apart.
  bool Near(char32_t a, char32_t b) const {
    const std::set<char32_t>& first = Of(a);
    if (first.count(b)) return true;
    // One middle character at most: a chain of three relations is not near, so a replacement must
    // be a counterpart or a counterpart's variant.
    for (char32_t middle : first)
      if (Of(middle).count(b)) return true;
    return false;
  }

 private:
  void Relate(char32_t a, char32_t b) {
    // A character listed as its own candidate adds nothing, so no character is its own neighbour.
    if (a == b) return;
    related_[a].insert(b);
    related_[b].insert(a);
  }
  const std::set<char32_t>& Of(char32_t c) const {
    // A static empty set lets a const lookup of an unknown character return a reference that
    // outlives the call without inserting into related_.
    static const std::set<char32_t> none;
    auto found = related_.find(c);
    return found == related_.end() ? none : found->second;
  }
  std::map<char32_t, std::set<char32_t>> related_;
};

struct Mapped {
  char32_t from, to;
};

// Every double-byte character of cp936 through one mapping; the text must keep its
// length and stay a valid cp936 character.
std::vector<Mapped> MapEveryGbkCharacter(std::string (*map)(std::string_view)) {
  IcuCodePage gbk(kCp936);
  std::vector<Mapped> all;
  for (int lead = 0x81; lead <= 0xFE; ++lead)
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      DecodedUnit from = gbk.Decode(Pair(lead, trail));
      // Pairs that do not decode to one character are skipped; for the rest the mapped bytes are
      // checked to be one two-byte cp936 character.
      if (from.kind != DecodedUnit::kChar) continue;
      std::string out = map(Pair(lead, trail));
      EXPECT_EQ(out.size(), 2u);
      DecodedUnit to = gbk.Decode(out);
      EXPECT_EQ(to.kind, DecodedUnit::kChar);
      all.push_back({from.cp, to.cp});
    }
  return all;
}

TEST(Quality, EveryReplacementIsACounterpartOrRecordedVariant) {
  const Relations relations;
  for (auto map : {MapSc2TcByChar, MapTc2ScByChar}) {
    int replaced = 0;
    for (const Mapped& m : MapEveryGbkCharacter(map)) {
      if (m.from == m.to) continue;
      ++replaced;
      EXPECT_TRUE(relations.Near(m.from, m.to))
          << "U+" << std::hex << static_cast<int>(m.from) << " -> U+" << static_cast<int>(m.to);
    }
    // Over 2000 replacements in each direction keeps the check from passing on a mapping that
    // changes next to nothing.
    EXPECT_GT(replaced, 2000);
  }
}

TEST(Quality, ACharacterThatNeedsNoChangeIsNeverChanged) {
  const CharCandidates st = LoadOpenccCharacters("STCharacters");
  const CharCandidates ts = LoadOpenccCharacters("TSCharacters");
  IcuCodePage gbk(kCp936), big5(kCp950);
  int kept = 0;
  // Simplified to traditional: no traditional form in OpenCC, and Big5 holds it.
  for (const Mapped& m : MapEveryGbkCharacter(MapSc2TcByChar))
    if (!st.count(m.from) && big5.Encode(m.from, false)) {
      EXPECT_EQ(m.to, m.from) << "U+" << std::hex << static_cast<int>(m.from);
      ++kept;
    }
  // Traditional to simplified: no simplified form in OpenCC, and GB2312 holds it.
  for (const Mapped& m : MapEveryGbkCharacter(MapTc2ScByChar)) {
    std::optional<std::string> bytes = gbk.Encode(m.from, false);
    // Only characters that encode as GB2312 hanzi count here, not every GBK character, since the
    // simplified side is held to GB2312.
    if (!ts.count(m.from) && bytes && IsGb2312Hanzi(*bytes)) {
      EXPECT_EQ(m.to, m.from) << "U+" << std::hex << static_cast<int>(m.from);
      ++kept;
    }
  }
  // The count covers both loops together.
  EXPECT_GT(kept, 10000);
}

// ICU converting a whole text through UTF-16, every malformed sequence and every
// character the target lacks written as "?": the behaviour the tables must have.
std::string IcuReference(const char* to, const char* from, const std::string& text) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* source = ucnv_open(from, &status);
  UConverter* target = ucnv_open(to, &status);
  ucnv_setFallback(target, true);
  // Static, so the captureless lambdas below can refer to it; the source callback writes it for a
  // malformed sequence, and since the target cannot encode it, the target callback then writes "?"
  // for it too.
  static const UChar kMarker = 0xFFFF;  // a noncharacter neither code page holds
  ucnv_setToUCallBack(
      source,
      [](const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
         UConverterCallbackReason reason, UErrorCode* error) {
        // Reasons above UCNV_IRREGULAR are the reset, close and clone calls, which must pass
        // through without writing anything.
        if (reason > UCNV_IRREGULAR) return;
        *error = U_ZERO_ERROR;
        ucnv_cbToUWriteUChars(args, &kMarker, 1, 0, error);
      },
      nullptr, nullptr, nullptr, &status);
  ucnv_setFromUCallBack(
      target,
      [](const void*, UConverterFromUnicodeArgs* args, const UChar*, int32_t, UChar32,
         UConverterCallbackReason reason, UErrorCode* error) {
        if (reason > UCNV_IRREGULAR) return;
        *error = U_ZERO_ERROR;
        ucnv_cbFromUWriteBytes(args, "?", 1, 0, error);
      },
      nullptr, nullptr, nullptr, &status);
  // A fixed buffer of twice the input plus eight bytes holds the converted output; dst marks how
  // far it was filled.
  std::string out(text.size() * 2 + 8, '\0');
  char* dst = out.data();
  const char* src = text.data();
  // Reset and flush both true: a lone lead byte at the end still reaches the callback and becomes
  // "?" instead of being held back.
  ucnv_convertEx(target, source, &dst, out.data() + out.size(), &src, text.data() + text.size(),
                 nullptr, nullptr, nullptr, nullptr, true, true, &status);
  ucnv_close(source);
  ucnv_close(target);
  // One status runs through every call, so a failure opening either converter also shows here.
  EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  // Trims the buffer to the bytes ICU wrote.
  out.resize(dst - out.data());
  return out;
}

TEST(Quality, CodePagesGiveWhatIcuGivesForEveryOneAndTwoByteText) {
  struct Direction {
    std::string (*transform)(std::string_view);
    const char* to;
    const char* from;
  } directions[] = {{ConvertGBK2Big5, kCp950, kCp936}, {ConvertBig52GBK, kCp936, kCp950}};
  for (const Direction& d : directions) {
    int differences = 0;
    // Per direction: 256 one-byte texts and 65536 two-byte texts, each compared whole with ICU's
    // result; any mismatch adds one.
    for (int a = 0; a < 0x100; ++a) {
      std::string one(1, static_cast<char>(a));
      differences += d.transform(one) != IcuReference(d.to, d.from, one);
      for (int b = 0; b < 0x100; ++b) {
        std::string two = one + static_cast<char>(b);
        differences += d.transform(two) != IcuReference(d.to, d.from, two);
      }
    }
    EXPECT_EQ(differences, 0) << d.from << " to " << d.to;
  }
}

TEST(Quality, CodePagesGiveWhatIcuGivesForRandomBytes) {
  // A fixed seed makes every round the same on each run, so a failing round number can be
  // reproduced.
  unsigned seed = 99;
  // A linear congruential step; the shift keeps the high bits, whose cycle is longer than the low
  // bits'.
  auto next = [&] { return (seed = seed * 1103515245 + 12345) >> 16; };
  for (int round = 0; round < 300; ++round) {
    std::string text;
    // Lengths 0..199, so an empty text can occur too.
    const int length = static_cast<int>(next() % 200);
    for (int i = 0; i < length; ++i) {
      const unsigned r = next();
      // About one byte in three is below 0x80 and the rest have the high bit set, so most bytes
      // are possible lead or trail bytes and malformed pairs are common.
      text += static_cast<char>(r % 3 == 0 ? r >> 4 & 0x7F : 0x80 | (r >> 4 & 0x7F));
    }
    // ASSERT stops at the first round that differs, naming it.
    ASSERT_EQ(ConvertGBK2Big5(text), IcuReference(kCp950, kCp936, text)) << "round " << round;
    ASSERT_EQ(ConvertBig52GBK(text), IcuReference(kCp936, kCp950, text)) << "round " << round;
  }
}

}  // namespace
}  // namespace orvela
