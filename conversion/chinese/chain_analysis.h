// What the phrase engine learns from a chain before it is built: which characters a key
// holds, what each character becomes step by step between phrases, how far the keys that
// may match there reach, and the forms of later steps' keys in the text.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "conversion/chinese/phrase_chain.h"

namespace orvela {

// The first step's dictionaries other than the segmentation's, with long keys.
std::vector<const PhraseDictionary*> FirstStepOwn(const ConversionChain& chain);

// The keys the engine looks for in the text itself: the first step's own, and the forms of
// later steps' own keys in the text (about one each).
std::size_t LookedForKeyCount(const ConversionChain& chain);

// Every character that a key of the chain holds: any other keeps itself in every step,
// clean.
struct HeldChars {
  explicit HeldChars(const ConversionChain& chain);
  bool Has(char32_t c) const { return c < bits.size() && bits[c]; }
  std::vector<bool> bits;
  std::vector<char32_t> chars;
};

// The chain's steps over a segmentation key. Where the segmentation's dictionary comes
// first in the first step, that step gives the key's own value: no key there is longer.
std::u32string ConvertKey(const ConversionChain& chain, const DictionaryEntry& entry);

// The chain over one character alone.
std::u32string Alone(const ConversionChain& chain, char32_t c);

// Whether no key of any step can reach over c between phrases: each step reads it as one
// character, in no long key of the step's own dictionaries. The segmentation's keys found
// nothing at that place in the text, so in a later step they can match only where an earlier
// one changed the text: there c must still be itself.
bool Quiet(const ConversionChain& chain, char32_t c);

// Whether a key of a step changes nothing wherever it is met: it maps to itself, and the step
// leaves each of its characters as it is on its own. Met or not, those characters come out
// as they went in; any other key that begins among them is looked for on its own.
class IdleKeys {
 public:
  explicit IdleKeys(const std::vector<const PhraseDictionary*>& group) : group_(group) {}
  bool operator()(const DictionaryEntry& e);

 private:
  const std::vector<const PhraseDictionary*>& group_;
  std::unordered_map<char32_t, bool> alone_;
};

// Between phrases a character goes through the steps before step k on its own: before each
// step, the held characters that become each character, and the characters some other
// character becomes.
struct StepInputs {
  StepInputs(const ConversionChain& chain, const HeldChars& held);
  // Whether a key of the segmentation's dictionary can match in step k between phrases: as
  // the text stands the segmentation would have found it, so only where a step before
  // changed one of its characters.
  bool SegmentKeyMeets(std::size_t k, std::u32string_view key) const;
  std::vector<std::unordered_map<char32_t, std::vector<char32_t>>> into;
  std::vector<std::unordered_set<char32_t>> changedInto;
  // In a later step, the segmentation's keys that can match there: the longest, and
  // the longest by the character it begins with.
  struct Reach {
    std::size_t longest = 1;
    std::unordered_map<char32_t, std::size_t> opens;
  };
  std::vector<Reach> segmentReach;
};

// How far the keys of each step that may match between phrases reach: the longest, and the
// longest by the character it begins with. The segmentation's own keys in the first step
// never begin between phrases (there the segmentation would have found them); in a later
// step only those a change may meet do.
struct StepReach {
  StepReach(const ConversionChain& chain, const StepInputs& inputs);
  // The units past one where a key of step k begins that the steps from k on may reach.
  std::size_t After(std::size_t k, std::size_t keyLength) const;
  std::vector<std::size_t> longest;
  std::vector<std::unordered_map<char32_t, std::size_t>> from;
};

// The forms in the text of a key of step k: where its characters stand as characters that
// the steps before make into the key's, one by one. Each form goes to `form`; a key of more
// forms than a few hundred gives the characters that may become its first to `tooMany`
// instead.
void KeyForms(std::u32string_view key, std::size_t k, const HeldChars& held,
              const StepInputs& inputs, const std::function<void(const std::u32string&)>& form,
              const std::function<void(char32_t)>& tooMany);

// KeyForms of each later step's long keys that change something and may meet the text, each
// form given with its step.
void LaterStepKeys(const ConversionChain& chain, const HeldChars& held, const StepInputs& inputs,
                   const std::function<void(const std::u32string&, std::size_t)>& form,
                   const std::function<void(char32_t)>& tooMany);

}  // namespace orvela
