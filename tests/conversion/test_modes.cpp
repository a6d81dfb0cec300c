/*
 * Checks each conversion mode from end to end: fixed cases of real text for each mode, empty and
 * ASCII input left unchanged in every mode, and names mapped to modes and back. The modes on the
 * Chinese page are also compared with Stepwise, which chains the single-step transforms by hand.
 * The comparison covers every one- and two-byte input and also random byte strings. Both sides map
 * character by character, so any difference means the one-pass mode has drifted from its steps.
 */
#include <gtest/gtest.h>

#include <string>

#include "conversion/chinese/char_mapping.h"
#include "conversion/pipeline/mode_steps.h"
#include "conversion/transcode/transforms.h"
#include "tests/conversion/by_character.h"
#include "tests/conversion/every_mode.h"
#include "tests/conversion/test_transforms_text.h"

namespace orvela {
namespace {

using testing::MapSc2TcByChar;
using testing::MapTc2ScByChar;

using testing::Big5;
using testing::Gbk;

// One parameterized case: the bytes the mode is given, and the bytes it must produce. Each is
// already in the mode's source or target code page.
struct ModeCase {
  ConversionMode mode;
  std::string from;
  std::string to;
};

// gtest calls this to print a failing parameter, so a failure shows the mode's table name instead
// of raw bytes.
void PrintTo(const ModeCase& c, std::ostream* os) {
  *os << RowOf(c.mode).name;
}

class Modes : public ::testing::TestWithParam<ModeCase> {};
TEST_P(Modes, ConvertEndToEnd) {
  EXPECT_EQ(ApplyMode(GetParam().mode, GetParam().from), GetParam().to);
}
// In the last case gbk2big5 maps no characters, so 发, which Big5 lacks, becomes "?", while 后 and
// 台, which Big5 holds, are only re-encoded.
INSTANTIATE_TEST_SUITE_P(
    RealText, Modes,
    ::testing::Values(
        ModeCase{ConversionMode::RbGB2GBK, Gbk("开发后台，简体。\r\n"),
                 Gbk("開發後臺，簡體。\r\n")},
        ModeCase{ConversionMode::RbGBK2GB, Gbk("頭髮後臺，繁體。\r\n"),
                 Gbk("头发后台，繁体。\r\n")},
        ModeCase{ConversionMode::RbGB2Big5, Gbk("发后台为 ok\n"), Big5("發後臺為 ok\n")},
        ModeCase{ConversionMode::RbBig52GB, Big5("發後臺為 ok\n"), Gbk("发后台为 ok\n")},
        // The code page changes, the characters stay: traditional stays traditional.
        ModeCase{ConversionMode::RbBig52GBK, Big5("發後臺 ok\n"), Gbk("發後臺 ok\n")},
        ModeCase{ConversionMode::RbGBK2Big5, Gbk("發後臺 ok\n"), Big5("發後臺 ok\n")},
        // Simplified text sent to Big5 without mapping: what Big5 lacks is "?".
        ModeCase{ConversionMode::RbGBK2Big5, Gbk("发后台"), "?" + Big5("后台")}));

// The ASCII text mixes CR LF and bare LF, so any mode that rewrites line endings or bytes below
// 0x80 fails here.
TEST(Modes, EmptyAndAsciiUnchangedInEveryMode) {
  const std::string ascii = "<html>\r\n<p>plain text, 100% ASCII</p>\n";
  for (ConversionMode mode : testing::EveryMode()) {
    EXPECT_EQ(ApplyMode(mode, ""), "") << RowOf(mode).name;
    EXPECT_EQ(ApplyMode(mode, ascii), ascii) << RowOf(mode).name;
  }
}

// Character for character, each mode is its transforms in the stated order; the
// two-step modes run as one pass, which must give exactly what the two steps give
// one after the other.
constexpr CharMapping kByChar = CharMapping::kByCharacter;

// Mapping runs before the change of code page when the source is GB (gb2big5) and after it when
// the source is Big5 (big52gb). That way the characters are always mapped in GBK. The tests in
// this file only reach this with modes from the Chinese page.
std::string Stepwise(ConversionMode mode, std::string_view text) {
  switch (mode) {
    case ConversionMode::RbGB2GBK:
      return MapSc2TcByChar(text);
    case ConversionMode::RbGBK2GB:
      return MapTc2ScByChar(text);
    case ConversionMode::RbGB2Big5:
      return ConvertGBK2Big5(MapSc2TcByChar(text));
    case ConversionMode::RbBig52GB:
      return MapTc2ScByChar(ConvertBig52GBK(text));
    case ConversionMode::RbBig52GBK:
      return ConvertBig52GBK(text);
    case ConversionMode::RbGBK2Big5:
      return ConvertGBK2Big5(text);
    default:
      break;  // the UTF-8 modes have tests of their own
  }
  return {};
}

// Each mode gets 256 one-byte inputs and 65,536 two-byte inputs, which covers every lone lead
// byte, every pair and every unit cut short. Differences are counted, so a failure gives one line
// per mode instead of thousands.
TEST(Modes, EveryOneAndTwoByteTextGivesTheStepwiseResult) {
  for (ConversionMode mode : ModesOn(ModePage::kChinese)) {
    int differences = 0;
    for (int a = 0; a < 0x100; ++a) {
      std::string one(1, static_cast<char>(a));
      differences += ApplyMode(mode, one, kByChar) != Stepwise(mode, one);
      for (int b = 0; b < 0x100; ++b) {
        std::string two = one + static_cast<char>(b);
        differences += ApplyMode(mode, two, kByChar) != Stepwise(mode, two);
      }
    }
    EXPECT_EQ(differences, 0) << RowOf(mode).name;
  }
}

TEST(Modes, RandomBytesGiveTheStepwiseResult) {
  // A fixed seed gives the same texts on every run, so a failing round can be replayed by its
  // number.
  unsigned seed = 12345;
  // A linear congruential step; the shift drops the low bits, which repeat with a short period.
  auto next = [&] { return (seed = seed * 1103515245 + 12345) >> 16; };
  for (int round = 0; round < 200; ++round) {
    std::string text;
    // Lengths run from 0 to 299, so the empty text is among them.
    const int length = static_cast<int>(next() % 300);
    for (int i = 0; i < length; ++i) {
      // Mostly bytes from the lead and trail ranges, where units are cut.
      const unsigned r = next();
      // One byte in four is ASCII (r >> 4 & 0x7F). The rest get the high bit, so lead and trail
      // bytes fall next to each other in random order.
      text += static_cast<char>(r % 4 == 0 ? r >> 4 & 0x7F : 0x80 | (r >> 4 & 0x7F));
    }
    for (ConversionMode mode : ModesOn(ModePage::kChinese))
      ASSERT_EQ(ApplyMode(mode, text, kByChar), Stepwise(mode, text))
          << RowOf(mode).name << " round " << round;
  }
}

// Names are listed in the order EveryMode gives the modes. Lookup is case-sensitive: "GB2BIG5" and
// the empty name give no mode.
TEST(Modes, NamesRoundTrip) {
  const char* names[] = {"gb2gbk",  "gbk2gb",    "gb2big5", "big52gb",   "big52gbk", "gbk2big5",
                         "gb2utf8", "big52utf8", "utf82gb", "utf82big5", "utf8s2t",  "utf8t2s"};
  const std::vector<ConversionMode> modes = testing::EveryMode();
  ASSERT_EQ(modes.size(), std::size(names));
  for (std::size_t i = 0; i < modes.size(); ++i) {
    EXPECT_EQ(RowOf(modes[i]).name, names[i]);
    EXPECT_EQ(ModeFromName(names[i]), modes[i]);
  }
  EXPECT_EQ(ModeFromName("GB2BIG5"), std::nullopt);
  EXPECT_EQ(ModeFromName(""), std::nullopt);
}

}  // namespace
}  // namespace orvela
