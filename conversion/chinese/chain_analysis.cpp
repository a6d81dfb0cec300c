/*
 * Works out, from a conversion chain, facts the phrase engine needs before it is built. HeldChars
 * marks every character that a key holds. StepInputs runs each held character alone through the
 * steps to record what it is before each later step. StepReach turns key lengths into how far a
 * match may reach. KeyForms and LaterStepKeys expand later steps' keys back into the text forms
 * that lead to them. StepInputs takes a HeldChars and StepReach takes a StepInputs, so they are
 * built in that order. The segmentation dictionary is handled apart throughout.
 */
#include "conversion/chinese/chain_analysis.h"

#include <algorithm>

#include "conversion/chinese/ideographic_description.h"

namespace orvela {

namespace {
// Sums entry counts, so a key listed in two dictionaries counts twice.
std::size_t KeyCount(const std::vector<const PhraseDictionary*>& dicts) {
  std::size_t keys = 0;
  for (const PhraseDictionary* dict : dicts) keys += dict->Entries().size();
  return keys;
}
}  // namespace

std::vector<const PhraseDictionary*> FirstStepOwn(const ConversionChain& chain) {
  std::vector<const PhraseDictionary*> own;
  if (!chain.steps.empty())
    for (const PhraseDictionary* dict : chain.steps[0])
      if (dict != chain.segmentation && dict->HasLongKeys()) own.push_back(dict);
  return own;
}

// Later steps count every entry of their non-segmentation dictionaries, short keys included,
// unlike the first step.
std::size_t LookedForKeyCount(const ConversionChain& chain) {
  std::size_t keys = KeyCount(FirstStepOwn(chain));
  for (std::size_t k = 1; k < chain.steps.size(); ++k)
    for (const PhraseDictionary* dict : chain.steps[k])
      if (dict != chain.segmentation) keys += dict->Entries().size();
  return keys;
}

// The bitmap covers code points up to 0x10FFFF. chars lists each held character once, in the order
// first met: segmentation, normalization, then the steps.
HeldChars::HeldChars(const ConversionChain& chain) : bits(0x110000, false) {
  auto hold = [&](const PhraseDictionary* dict) {
    for (const DictionaryEntry& e : dict->Entries())
      for (char32_t c : e.key)
        if (c < bits.size() && !bits[c]) {
          bits[c] = true;
          chars.push_back(c);
        }
  };
  hold(chain.segmentation);
  if (chain.normalization) hold(chain.normalization);
  for (const auto& group : chain.steps)
    for (const PhraseDictionary* dict : group) hold(dict);
}

std::u32string ConvertKey(const ConversionChain& chain, const DictionaryEntry& entry) {
  // Only when the segmentation dictionary is the very first dictionary of the first step is the
  // entry's value taken as step 0's output; otherwise the key runs through the whole chain.
  if (chain.steps.empty() || chain.steps[0].empty() || chain.steps[0][0] != chain.segmentation)
    return ConvertSegment(chain, entry.key);
  std::u32string text = entry.value;
  for (std::size_t k = 1; k < chain.steps.size(); ++k) text = ConvertStep(chain.steps[k], text);
  return text;
}

std::u32string Alone(const ConversionChain& chain, char32_t c) {
  return ConvertSegment(chain, std::u32string(1, c));
}

// Follows c step by step as a one-character string. It gives false when a long key of a step's own
// dictionaries holds the current character, when the segmentation sees a character already
// changed, or when a step yields other than one character. Example: step 0 mapping c to two
// characters makes x.size() 2, so false.
bool Quiet(const ConversionChain& chain, char32_t c) {
  std::u32string x(1, c);
  for (std::size_t k = 0; k < chain.steps.size(); ++k) {
    for (const PhraseDictionary* dict : chain.steps[k]) {
      if (dict != chain.segmentation && dict->InLongKey(x[0])) return false;
      if (dict == chain.segmentation && x[0] != c) return false;
    }
    x = ConvertStep(chain.steps[k], x);
    if (x.size() != 1) return false;
  }
  return true;
}

// Keys whose value differs return false first. alone_ remembers per character whether it is no
// ideographic description operator and the group maps it to itself, so each character is converted
// once per IdleKeys.
bool IdleKeys::operator()(const DictionaryEntry& e) {
  return e.key == e.value && std::all_of(e.key.begin(), e.key.end(), [&](char32_t c) {
           auto [at, added] = alone_.try_emplace(c, false);
           if (added)
             at->second = !IsIdsOperator(c) && ConvertStep(group_, {&c, 1}) == std::u32string(1, c);
           return at->second;
         });
}

// into[k] maps what a held character is before step k back to the held characters that become it;
// changedInto[k] keeps only results that differ from the start.
StepInputs::StepInputs(const ConversionChain& chain, const HeldChars& held)
    : into(chain.steps.size()), changedInto(chain.steps.size()), segmentReach(chain.steps.size()) {
  for (char32_t c : held.chars) {
    std::u32string x(1, c);
    for (std::size_t k = 1; k < chain.steps.size(); ++k) {
      x = ConvertStep(chain.steps[k - 1], x);
      if (x.size() != 1) break;  // its stretch goes to the chain anyway
      into[k][x[0]].push_back(c);
      if (x[0] != c) changedInto[k].insert(x[0]);
    }
  }
  // For each later step holding the segmentation dictionary, its long keys that an earlier change
  // may meet give that step's longest reach, overall and per first character.
  for (std::size_t k = 1; k < chain.steps.size(); ++k)
    if (std::find(chain.steps[k].begin(), chain.steps[k].end(), chain.segmentation) !=
        chain.steps[k].end())
      for (const DictionaryEntry& e : chain.segmentation->Entries())
        if (e.key.size() > 1 && SegmentKeyMeets(k, e.key)) {
          segmentReach[k].longest = std::max(segmentReach[k].longest, e.key.size());
          std::size_t& from = segmentReach[k].opens[e.key[0]];
          from = std::max(from, e.key.size());
        }
}

bool StepInputs::SegmentKeyMeets(std::size_t k, std::u32string_view key) const {
  return std::any_of(key.begin(), key.end(),
                     [&](char32_t x) { return changedInto[k].contains(x); });
}

// Each step's longest starts at 1, so a step without long keys reaches one character. In step 0
// the segmentation is skipped; later its reach comes from StepInputs.
StepReach::StepReach(const ConversionChain& chain, const StepInputs& inputs)
    : longest(chain.steps.size(), 1), from(chain.steps.size()) {
  for (std::size_t k = 0; k < chain.steps.size(); ++k) {
    auto add = [&](char32_t first, std::size_t length) {
      std::size_t& at = from[k][first];
      at = std::max(at, length);
      longest[k] = std::max(longest[k], length);
    };
    for (const PhraseDictionary* dict : chain.steps[k])
      if (dict != chain.segmentation) {
        for (const DictionaryEntry& e : dict->Entries())
          if (e.key.size() > 1) add(e.key[0], e.key.size());
      } else if (k > 0) {
        for (const auto& [first, length] : inputs.segmentReach[k].opens) add(first, length);
      }
  }
}

// Sums the extra units of this key and of each later step's longest key. Example: keyLength 3 at
// k=0, later longest 2 and 4 gives 2+1+3 = 6.
std::size_t StepReach::After(std::size_t k, std::size_t keyLength) const {
  std::size_t units = keyLength - 1;
  for (std::size_t j = k + 1; j < longest.size(); ++j) units += longest[j] - 1;
  return units;
}

void KeyForms(std::u32string_view key, std::size_t k, const HeldChars& held,
              const StepInputs& inputs, const std::function<void(const std::u32string&)>& form,
              const std::function<void(char32_t)>& tooMany) {
  constexpr std::size_t kMostForms = 256;
  std::vector<std::vector<char32_t>> choices;
  std::size_t forms = 1;
  for (char32_t x : key) {
    std::vector<char32_t> ways;
    if (auto found = inputs.into[k].find(x); found != inputs.into[k].end()) ways = found->second;
    // A character no key holds passes every step unchanged, so it may stand for itself.
    if (!held.Has(x)) ways.push_back(x);  // kept by every step
    forms *= ways.size();
    choices.push_back(std::move(ways));
    // Stopping here keeps the product from growing past the limit or overflowing.
    if (forms == 0 || forms > kMostForms) break;
  }
  if (forms == 0) return;  // never in the text
  if (forms > kMostForms) {
    // Only the first character's choices are reported.
    for (char32_t c : choices[0]) tooMany(c);
    return;
  }
  // Every form, as an odometer over the choices.
  std::vector<std::size_t> pick(choices.size(), 0);
  std::u32string text(choices.size(), 0);
  // pick counts like an odometer, first digit fastest, ending when every digit wraps to 0.
  // Example: choice sizes 2 and 1 give (0,0), (1,0), then stop.
  for (;;) {
    for (std::size_t i = 0; i < choices.size(); ++i) text[i] = choices[i][pick[i]];
    form(text);
    std::size_t i = 0;
    while (i < pick.size() && ++pick[i] == choices[i].size()) pick[i++] = 0;
    if (i == pick.size()) break;
  }
}

void LaterStepKeys(const ConversionChain& chain, const HeldChars& held, const StepInputs& inputs,
                   const std::function<void(const std::u32string&, std::size_t)>& form,
                   const std::function<void(char32_t)>& tooMany) {
  // IdleKeys is made per step, so its memo holds only for that step's group.
  for (std::size_t k = 1; k < chain.steps.size(); ++k) {
    IdleKeys idle(chain.steps[k]);
    for (const PhraseDictionary* dict : chain.steps[k]) {
      const bool segmenting = dict == chain.segmentation;
      for (const DictionaryEntry& e : dict->Entries()) {
        if (e.key.size() < 2 || idle(e)) continue;
        if (segmenting && !inputs.SegmentKeyMeets(k, e.key)) continue;
        KeyForms(
            e.key, k, held, inputs, [&](const std::u32string& text) { form(text, k); }, tooMany);
      }
    }
  }
}

}  // namespace orvela
