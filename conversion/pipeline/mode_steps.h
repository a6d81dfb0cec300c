// What a mode does to text: its steps (a Chinese conversion where the text can take it, a
// change of encoding), read from its row, fused into one pass where two byte tables allow.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/chinese/chinese_conversion.h"
#include "conversion/encodings/text_step.h"
#include "conversion/pipeline/conversion.h"
#include "conversion/pipeline/mode_table.h"

namespace orvela {

// A conversion's steps, worked out from it alone: the Chinese conversion where the text can
// take it (in the source encoding, keeping to forms the target holds too, before the change
// of encoding; else after it; else in UTF-8 between two changes), and the change of encoding.
class ModeSteps {
 public:
  ModeSteps(const Conversion& conversion, CharMapping mapping);
  ~ModeSteps();

  // Appends the conversion of a piece of text to out; scratch holds the text between two
  // steps. True when a character may have become "?" for want of a form in the target;
  // with tally, those characters are added to it (from the text a step read where it can,
  // else by Tally).
  bool Append(std::string_view text, std::string& out, std::string& scratch,
              LossTally* tally = nullptr) const;
  // Adds to tally the characters of text that Append writes as "?" for want of a form in
  // the target: a second pass, step by step, for text that Append says may hold some.
  void Tally(std::string_view text, LossTally& tally) const;
  // Where text (in the source encoding, beginning at such a place and ending at a unit) may
  // be cut so that its parts convert to the bytes of the whole whatever follows it: the end
  // of the last such place, 0 when there is none. Any unit's end, unless a phrase step
  // looks at neighbours.
  std::size_t LastCut(std::string_view text) const;

 private:
  // text through the first `count` steps, one by one.
  std::string Through(std::size_t count, std::string_view text) const;

  const Encoding& source_;
  std::vector<TextStep> steps_;
  std::vector<std::unique_ptr<ByteTable>> fused_;  // tables that do two steps in one pass
  std::vector<TextStep> unfused_;                  // the steps one by one, for Tally
};

// The steps of a conversion (its source named), built at first use and kept; thread-safe.
const ModeSteps& StepsOf(const Conversion& conversion, CharMapping mapping);
const ModeSteps& StepsOf(ConversionMode mode, CharMapping mapping);

// The start of a text without the byte-order mark that the conversion drops: a mark of the
// source encoding is dropped when the text leaves that encoding.
std::string_view WithoutDroppedMark(const Conversion& conversion, std::string_view start);
std::string_view WithoutDroppedMark(ConversionMode mode, std::string_view start);
// The mark written before the converted text: the target's, when a file made in it begins
// with one and the text comes from another encoding.
std::string_view MarkWritten(const Conversion& conversion);

// The whole text converted (a mark dropped and written as above); with lost, the characters
// written as "?" for want of a form in the target are tallied there.
std::string ApplyConversion(const Conversion& conversion, std::string_view text,
                            CharMapping mapping = CharMapping::kPhrases, LossTally* lost = nullptr);
std::string ApplyMode(ConversionMode mode, std::string_view text,
                      CharMapping mapping = CharMapping::kPhrases, LossTally* lost = nullptr);
// Why the text is not to be converted (the encoding check, and for Unicode text going to a
// code page, characters the code page lacks), or nullopt.
std::optional<std::string> SourceProblem(const Conversion& conversion, std::string_view text);
std::optional<std::string> SourceProblem(ConversionMode mode, std::string_view text);

// Whether the conversion checks that the target holds every character of the text.
bool ChecksCoverage(const Conversion& conversion);

}  // namespace orvela
