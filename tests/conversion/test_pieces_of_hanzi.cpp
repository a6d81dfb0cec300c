// A text of hanzi alone (no byte below 0x40 to cut after) is cut after a character where its
// phrases allow, and converts piece by piece to the bytes of the whole, in every mode and
// every conversion between two encodings, whatever the piece size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion/pipeline/mode_steps.h"
#include "conversion/pipeline/piece_converter.h"
#include "conversion/transcode/transcoder.h"
#include "tests/conversion/every_mode.h"

namespace orvela {
namespace {

// Phrases whose characters depend on their neighbours, back to back, full-width punctuation,
// and runs of characters that begin phrases without making one.
const std::string kSimplified =
    "头发很长，我们的关系很复杂。以后晒干头发，一只鸡的钟表和手表，签名标签。"
    "台风台湾，复杂的复习答复，松紧松树，收获尽管日历北斗斗争。中中中中中中中中干干干干干后后后后";
const std::string kTraditional =
    "頭髮很長，我們的關係很複雜。以後曬乾頭髮，一隻雞的鐘錶和手錶，簽名標籤。"
    "颱風臺灣，複雜的複習答覆，鬆緊松樹，收穫儘管日曆北斗鬥爭。這這這這這這裡裡裡裡裡乾乾乾乾乾";

// UTF-8 text in `encoding`, with no mark.
std::string In(const Encoding& encoding, const std::string& utf8) {
  if (encoding == Utf8Descriptor()) return utf8;
  std::string out;
  TranscodeStep(Utf8Descriptor(), encoding).append(utf8, out);
  return out;
}

// Whether the encoding's own place to cut (after a byte or unit below 0x40) is to be had.
bool HasLowUnit(const Encoding& encoding, const std::string& text) {
  return encoding.lastCut(text, 0) != 0;
}

std::string InPieces(const Conversion& conversion, CharMapping mapping, const std::string& text,
                     PieceLimits limits) {
  std::string out;
  PieceConverter converter(conversion, mapping, std::nullopt, limits);
  auto sink = [&](std::string_view piece) { out += piece; };
  converter.Push(text, sink);
  converter.Finish(sink);
  return out;
}

// Every piece size, so that a cut is tried after every character, inside every phrase.
TEST(PiecesOfHanzi, EveryModeGivesTheWholeTextsBytesAtEveryPieceSize) {
  for (ConversionMode mode : testing::EveryMode())
    for (CharMapping mapping : {CharMapping::kPhrases, CharMapping::kByCharacter}) {
      const Conversion& conversion = RowOf(mode);
      const bool simplified = !conversion.chinese || conversion.chinese->toTraditional;
      const std::string text =
          In(*conversion.source,
             simplified && *conversion.source != Cp950Descriptor() ? kSimplified : kTraditional);
      ASSERT_FALSE(HasLowUnit(*conversion.source, text)) << RowOf(mode).name;
      const std::string whole = ApplyConversion(conversion, text, mapping);
      for (std::size_t size = 1; size <= text.size() + 1; ++size)
        ASSERT_EQ(InPieces(conversion, mapping, text, {.pieceSize = size}), whole)
            << RowOf(mode).name << " phrases " << (mapping == CharMapping::kPhrases)
            << " piece size " << size;
    }
}

// Between any two encodings, with either Chinese step or none: the steps before a phrase step
// in another encoding have their cut taken back to the source's units; a text with a mark
// keeps or drops it as whole.
TEST(PiecesOfHanzi, EveryConversionGivesTheWholeTextsBytes) {
  const ChineseConversion* chineseSteps[] = {nullptr, &kS2tw, &kTw2s};
  for (const Encoding* source : Encodings())
    for (const Encoding* target : Encodings())
      for (const ChineseConversion* chinese : chineseSteps)
        for (bool marked : {false, true}) {
          if (marked && source->mark.empty()) continue;
          const Conversion conversion = Composed(source, chinese, *target);
          const bool big5 = *source == Cp950Descriptor() || *source == Big5HkscsDescriptor();
          std::string text = In(
              *source, big5 || (chinese && !chinese->toTraditional) ? kTraditional : kSimplified);
          if (marked) text.insert(0, source->mark);
          ASSERT_FALSE(HasLowUnit(*source, text)) << source->name;
          const std::string whole = ApplyConversion(conversion, text);
          for (std::size_t size = 1; size <= text.size() + 1; size += size < 48 ? 1 : 5)
            ASSERT_EQ(InPieces(conversion, CharMapping::kPhrases, text, {.pieceSize = size}), whole)
                << source->name << " to " << target->name << " "
                << (chinese ? chinese->config : "kept") << " marked " << marked << " piece size "
                << size;
        }
}

// Pieces cut after characters, converted on several threads at once, come out in order, with
// the characters written as "?" counted as whole.
TEST(PiecesOfHanzi, PiecesConvertedAtOnceGiveTheWholeTextsBytes) {
  const Conversion conversions[] = {
      RowOf(ConversionMode::RbGB2Big5), RowOf(ConversionMode::RbBig52GB),
      RowOf(ConversionMode::RbUtf82Big5), RowOf(ConversionMode::RbUtf8Sc2Tc)};
  for (const Conversion& conversion : conversions) {
    const bool traditional = *conversion.source == Cp950Descriptor();
    // Kana, which Big5 lacks, so that some become "?" there.
    const std::string body = traditional ? kTraditional : kSimplified;
    const std::string text = In(*conversion.source, body + "ぁぃ" + body);
    LossTally tally;
    const std::string whole = ApplyConversion(conversion, text, CharMapping::kPhrases, &tally);
    for (std::size_t size : {std::size_t{3}, std::size_t{10}, std::size_t{33}}) {
      std::string out;
      PieceConverter converter(conversion, CharMapping::kPhrases, std::nullopt,
                               {.pieceSize = size, .threads = 3});
      auto sink = [&](std::string_view piece) { out += piece; };
      converter.Push(text, sink);
      converter.Finish(sink);
      ASSERT_EQ(out, whole) << conversion.source->name << " piece size " << size;
      EXPECT_EQ(converter.Lost().count, tally.count) << conversion.source->name;
      EXPECT_EQ(converter.Lost().first, tally.first) << conversion.source->name;
    }
  }
}

}  // namespace
}  // namespace orvela
