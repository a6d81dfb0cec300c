#include "conversion/chinese/phrase_engine.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <unordered_set>
#include <vector>

#include "conversion/chinese/chain_analysis.h"
#include "conversion/chinese/gbk_units.h"
#include "conversion/chinese/ideographic_description.h"
#include "conversion/chinese/utf8_units.h"
#include "conversion/encodings/byte_count.h"
#include "conversion/encodings/byte_table.h"

namespace orvela {

namespace {
// The character at p and its length: kNoChar and 1 for bytes that are no character.
template <class Units>
std::size_t CharAt(const typename Units::Entries& entries, const unsigned char* p,
                   const unsigned char* end, char32_t* c) {
  std::uint32_t code;
  *c = kNoChar;
  const std::size_t n = Units::Unit(entries, p, end, &code, c);
  if (n == 0) *c = kNoChar;
  return std::max<std::size_t>(n, 1);
}

// A map by character as two plain arrays, its characters and its values, and back.
template <class Map>
void PutByChar(PlainWriter& out, const Map& map) {
  std::vector<char32_t> chars;
  std::vector<std::uint64_t> values;
  for (const auto& [c, value] : map) {
    chars.push_back(c);
    values.push_back(value);
  }
  out.Put(chars);
  out.Put(values);
}

// False, too, when a value is not below `limit`.
template <class Map>
bool GetByChar(PlainReader& in, Map& map, std::uint64_t limit) {
  std::vector<char32_t> chars;
  std::vector<std::uint64_t> values;
  if (!in.Get(chars) || !in.Get(values) || chars.size() != values.size()) return false;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (values[i] >= limit) return false;
    map[chars[i]] = static_cast<typename Map::mapped_type>(values[i]);
  }
  return true;
}

// Of the first `ascii` bytes of eight (all below 0x80, the first in the lowest byte), how
// many come up to and through the last one below 0x40 that is no hyphen; 0 for none.
[[gnu::always_inline]] inline unsigned AfterLastCutByte(std::uint64_t eight, unsigned ascii) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u, kHigh = 0x8080808080808080u;
  const std::uint64_t below = ~(eight + kOnes * 0x40) & kHigh;  // no carries below 0x80
  std::uint64_t cuts = below & ~BytesEqual(eight, '-');
  if (ascii < 8) cuts &= (std::uint64_t{1} << (8 * ascii)) - 1;
  return cuts ? static_cast<unsigned>(64 - std::countl_zero(cuts)) / 8 : 0;
}

ChainSource Given(const ConversionChain& chain) {
  return [&chain]() -> const ConversionChain& { return chain; };
}
}  // namespace

template <class Units>
PhraseEngine<Units>::PhraseEngine(const ConversionChain& chain, Units units)
    : PhraseEngine(Given(chain), std::move(units), false) {}

template <class Units>
PhraseEngine<Units>::PhraseEngine(ChainSource chain, Units units)
    : PhraseEngine(std::move(chain), std::move(units), false) {}

template <class Units>
PhraseEngine<Units> PhraseEngine<Units>::ByCharacter(const ConversionChain& chain, Units units) {
  return PhraseEngine(Given(chain), std::move(units), true);
}

template <class Units>
PhraseEngine<Units> PhraseEngine<Units>::ByCharacter(ChainSource chain, Units units) {
  return PhraseEngine(std::move(chain), std::move(units), true);
}

template <class Units>
PhraseEngine<Units>::PhraseEngine(ChainSource chain, Units units, Empty)
    : chain_(std::move(chain)), units_(std::move(units)) {}

template <class Units>
PhraseEngine<Units>::PhraseEngine(ChainSource source, Units units, bool byCharacter)
    : PhraseEngine(std::move(source), std::move(units), Empty{}) {
  const ConversionChain& chain = chain_();
  if (!byCharacter) {
    segmentation_ = Trie(chain.segmentation->Entries().size());
    firstStepKeys_ = Trie(LookedForKeyCount(chain));
  }
  const HeldChars held(chain);
  if (byCharacter) {
    units_.Fill(entries_, held.chars, [&](std::uint32_t code, char32_t c) {
      Entry e;
      if (units_.ByCharacter(code, c, &e)) return e;
      if (!held.Has(c)) return units_.Write(code, c);
      const std::u32string o = Alone(chain, c);
      if (o.size() != 1) throw std::logic_error("PhraseEngine: a character became several");
      return units_.Write(code, o[0]);
    });
  } else {
    // A key of one step can begin inside what a key of the step before wrote and reach
    // past it, and that one's output in turn: past a unit that is not clean, each step
    // adds its longest key's reach. The segmentation's own keys in the first step never
    // begin between phrases (there the segmentation would have found them), so they reach
    // nowhere there.
    // In a later step they reach only as far as those can that may match there.
    const StepInputs inputs(chain, held);
    const StepReach stepReach(chain, inputs);
    if (!chain.steps.empty())
      cutDistance_ = static_cast<unsigned>(stepReach.After(0, stepReach.longest[0]));

    // Between phrases a character goes through each step on its own, except where a
    // step has a key of several characters there. The segmentation's keys never match
    // there on unchanged text, and the first step's own keys are looked up in the text.
    // What is left: a character that a step changes into one that a later step's long
    // keys hold, a long key of a later step's own, and a character that a step makes
    // into several (or none).
    // A later step's long key is looked for in the text too, in each form the steps before
    // it can leave as that key (LaterStepKeys); where there are too many forms, the stretch
    // of any character that may become the key's first goes to the chain.
    // A character through the steps on its own: its flags, and how many units past it a key
    // that begins there may reach, through the steps from the first where one may begin
    // (nullopt: the whole cut distance). A character changed into one inside a later step's
    // long key may be in the middle of a key that began before it, and one the steps make
    // into several has no reach of its own: those take the whole.
    struct Walked {
      Entry flags = 0;
      std::optional<std::size_t> reach = 0;
    };
    auto walk = [&](char32_t c) {
      Walked r;
      std::u32string x(1, c);
      bool changed = false;
      for (std::size_t k = 0; k < chain.steps.size(); ++k) {
        for (const PhraseDictionary* dict : chain.steps[k]) {
          if (dict != chain.segmentation ? dict->OpensLongKey(x[0])
                                         : k > 0 && inputs.segmentReach[k].opens.contains(x[0]))
            r.flags |= kNotClean;
          if (changed && dict->InLongKey(x[0])) {
            r.flags |= kNotClean;
            r.reach.reset();
          }
        }
        if (const auto found = stepReach.from[k].find(x[0]);
            r.reach && found != stepReach.from[k].end())
          r.reach = std::max(*r.reach, stepReach.After(k, found->second));
        std::u32string y = ConvertStep(chain.steps[k], x);
        if (y.size() != 1) return Walked{r.flags | kSensitive | kNotClean, std::nullopt};
        changed = changed || y != x;
        x = std::move(y);
      }
      return r;
    };

    std::vector<std::uint32_t> codes;
    std::string bytes, out;
    // Where a key that text can hold but the trie cannot stands (s2twp's "SQL注入": one-byte
    // characters among two-byte units), found by its own bytes, the stretch goes to the chain
    // and reaches as far as the key may.
    std::unordered_set<char32_t> lookedForStarts;  // where a key is looked for in the text
    auto leaveToChain = [&](std::u32string_view key, bool segmenting, bool opens = true) {
      std::string form;
      if (!units_.Bytes(key, form)) return;  // never in the text
      chainForms_.push_back(std::move(form));
      if (opens) lookedForStarts.insert(key[0]);
      if (segmenting) {
        std::size_t& reach = chainSegmentReach_[key[0]];
        reach = std::max(reach, key.size());
        // Its first unit is not clean: no place inside it is a cut.
        cutDistance_ = std::max(cutDistance_, static_cast<unsigned>(key.size() - 1));
      }
    };
    for (const DictionaryEntry& entry : chain.segmentation->Entries()) {
      // OpenCC's segmentation keys are phrases; one the encoding cannot hold never matches.
      if (entry.key.size() < 2) continue;
      if (!units_.Key(entry.key, codes, bytes)) {
        leaveToChain(entry.key, true);
        continue;
      }
      out.clear();
      units_.Write(codes, ConvertKey(chain, entry), out);
      segmentation_.Insert(codes, bytes, out);
      phrases_ = true;
      lookahead_ = std::max(lookahead_, bytes.size() + 16);
      growth_ = std::max(growth_,
                         static_cast<unsigned>((3 * out.size() + bytes.size() - 1) / bytes.size()));
    }
    // The first step's own keys and the forms of later steps' keys are looked for in the text
    // (tw2sp's "PN接面" by its bytes); where one stands, its stretch goes to the chain.
    // A key the segmentation has too never begins between phrases: there it would have
    // begun one (the user's words are all such keys).
    std::vector<std::pair<std::u32string, std::size_t>> lookedFor;  // and the key's step
    const std::vector<const PhraseDictionary*> noStep;
    IdleKeys firstIdle(chain.steps.empty() ? noStep : chain.steps[0]);
    for (const PhraseDictionary* dict : FirstStepOwn(chain))
      for (const DictionaryEntry& entry : dict->Entries())
        if (entry.key.size() >= 2 && !chain.segmentation->HasKey(entry.key) && !firstIdle(entry))
          lookedFor.emplace_back(entry.key, 0);
    std::unordered_set<char32_t> sensitiveStarts;
    LaterStepKeys(
        chain, held, inputs,
        [&](const std::u32string& key, std::size_t k) { lookedFor.emplace_back(key, k); },
        [&](char32_t first) { sensitiveStarts.insert(first); });
    // Where every key looked for is the last step's, a form's conversion is known ahead
    // wherever the steps before reach nothing there: each character goes through them on
    // its own, and the last step, finding no longer key, takes the form's. Compiled then,
    // unless a dictionary before the key's in the step has a shorter one there.
    compiled_ = chain.steps.size() > 1 &&
                std::all_of(lookedFor.begin(), lookedFor.end(),
                            [&](const auto& f) { return f.second == chain.steps.size() - 1; });
    // A key of the last step that changes nothing (IdleKeys), met, still hides what follows
    // from the step: a form's conversion holds only where no such key is longer, nor one
    // begun before reaches past its start (NoKeyReaches). Where compiled, its forms go into
    // the trie, converting to what they stand for, but their places are not looked at on the
    // way: by themselves they change nothing (a user's words kept as they are would else
    // stop the engine at most characters). Where it has too many forms, NoKeyReaches gives
    // up where its first may stand.
    std::vector<std::u32string> idleForms;
    if (compiled_) {
      const std::size_t last = chain.steps.size() - 1;
      IdleKeys idle(chain.steps[last]);
      for (const PhraseDictionary* dict : chain.steps[last])
        if (dict != chain.segmentation)
          for (const DictionaryEntry& entry : dict->Entries())
            if (entry.key.size() > 1 && idle(entry))
              KeyForms(
                  entry.key, last, held, inputs,
                  [&](const std::u32string& form) { idleForms.push_back(form); },
                  [&](char32_t first) { hiddenOpeners_.insert(first); });
    }
    auto compiledOutput = [&](std::u32string_view form) {
      std::string output;
      if (!compiled_) return output;
      std::u32string x;
      for (const char32_t c : form) {
        std::u32string y(1, c);
        for (std::size_t k = 0; k + 1 < chain.steps.size() && y.size() == 1; ++k)
          y = ConvertStep(chain.steps[k], y);
        if (y.size() != 1) return output;
        x += y;
      }
      for (const PhraseDictionary* dict : chain.steps.back())
        if (const std::optional<PhraseDictionary::Match> m = dict->LongestPrefix(x)) {
          if (m->length == x.size() && !m->value.empty()) units_.Write(codes, m->value, output);
          break;
        }
      return output;
    };
    auto lookFor = [&](const std::u32string& key, bool opens) {
      if (!units_.Key(key, codes, bytes)) {
        leaveToChain(key, false, opens);
        return;
      }
      const std::string output = compiledOutput(key);
      firstStepKeys_.Insert(codes, bytes, output);
      lookahead_ = std::max(lookahead_, bytes.size() + 16);
      growth_ = std::max(
          growth_, static_cast<unsigned>((3 * output.size() + bytes.size() - 1) / bytes.size()));
      if (opens) lookedForStarts.insert(key[0]);
    };
    for (const auto& [key, k] : lookedFor) lookFor(key, true);
    for (const std::u32string& form : idleForms) lookFor(form, false);

    auto entryOf = [&](std::uint32_t code, char32_t c) {
      if (!held.Has(c)) return units_.Write(code, c);
      const std::u32string o = Alone(chain, c);
      const Walked walked = walk(c);
      Entry e =
          (o.size() == 1 ? units_.Write(code, o[0]) : units_.Unconverted(code, c)) | walked.flags;
      if (sensitiveStarts.contains(c)) e |= kSensitive | kNotClean;
      if (lookedForStarts.contains(c)) e |= kOpensStepKey | kNotClean;
      if (segmentation_.Opens(code)) e |= kOpensPhrase;
      if (!Quiet(chain, c)) e |= kLoud;
      tracking_ = tracking_ || (e & (kSensitive | kOpensStepKey));
      // A key the trie cannot hold may be longer than its step says: the whole distance.
      const bool whole = sensitiveStarts.contains(c) || chainSegmentReach_.contains(c);
      if ((e & kNotClean) && !whole && walked.reach && *walked.reach < cutDistance_ &&
          *walked.reach < kReachField)
        e |= static_cast<Entry>(*walked.reach + 1) << Units::kReachShift;
      return e;
    };
    units_.Fill(entries_, held.chars, [&](std::uint32_t code, char32_t c) {
      const bool normalized = chain.normalization && chain.normalization->LongestPrefix({&c, 1});
      return entryOf(code, c) | (normalized || IsIdsOperator(c) ? kRare : 0);
    });
    // Whether a sequence is complete is known only this far on.
    lookahead_ = std::max(lookahead_, kIdsMostChars * 4 + 16);
  }
  std::sort(chainForms_.begin(), chainForms_.end());
  MarkFormHeads();
  // ASCII bytes that are not kept as they are (keys begin with them): the range that holds
  // them stops a run of ASCII copied at once. Being inside a key (kLoud) matters only to
  // LastCut.
  for (unsigned char b = 0; b < 0x80; ++b)
    if (!Units::AsciiKept(entries_, b, kLoud)) {
      oddLo_ = std::min(oddLo_, b);
      oddHi_ = std::max(oddHi_, b);
    }
  // No key reaches past a byte that no key holds: each byte below 0x40 but the hyphen (which
  // keys hold), where none holds them, marks a cut as it is copied.
  asciiCuts_ = true;
  for (char32_t c = 0; c < 0x40; ++c) asciiCuts_ = asciiCuts_ && (c == '-' || !held.Has(c));
  growth_ = std::max(growth_, Units::Growth(entries_));
}

template <class Units>
void PhraseEngine<Units>::Save(PlainWriter& out) const {
  Units::Save(entries_, out);
  out.Put(std::uint32_t{cutDistance_});
  out.Put(tracking_);
  out.Put(compiled_);
  out.Put(asciiCuts_);
  out.Put(std::uint32_t{growth_});
  out.Put(phrases_);
  out.Put(std::uint64_t{lookahead_});
  out.Put(oddLo_);
  out.Put(oddHi_);
  segmentation_.Save(out);
  PutByChar(out, chainSegmentReach_);
  std::vector<char> forms;
  std::vector<std::uint64_t> formLengths;
  for (const std::string& form : chainForms_) {
    forms.insert(forms.end(), form.begin(), form.end());
    formLengths.push_back(form.size());
  }
  out.Put(forms);
  out.Put(formLengths);
  firstStepKeys_.Save(out);
  out.Put(std::vector<char32_t>(hiddenOpeners_.begin(), hiddenOpeners_.end()));
}

template <class Units>
std::optional<PhraseEngine<Units>> PhraseEngine<Units>::Load(PlainReader& in, ChainSource chain,
                                                             Units units) {
  PhraseEngine e(std::move(chain), std::move(units), Empty{});
  std::uint32_t cutDistance = 0, growth = 0;
  std::uint64_t lookahead = 0;
  if (!Units::Load(in, e.entries_) || !in.Get(cutDistance) || !in.Get(e.tracking_) ||
      !in.Get(e.compiled_) || !in.Get(e.asciiCuts_) || !in.Get(growth) || !in.Get(e.phrases_) ||
      !in.Get(lookahead))
    return std::nullopt;
  // Bounds that keep the buffers sized from them small: a key reaches some dozen units.
  if (cutDistance > 4096 || growth < 3 || growth > 3 * 4096 || lookahead > (1u << 20))
    return std::nullopt;
  if (!in.Get(e.oddLo_) || !in.Get(e.oddHi_) || e.oddLo_ > 0x80 || e.oddHi_ >= 0x80)
    return std::nullopt;
  e.cutDistance_ = cutDistance;
  e.growth_ = growth;
  e.lookahead_ = lookahead;
  std::optional<Trie> segmentation = Trie::Load(in);
  if (!segmentation) return std::nullopt;
  // A key the trie lacks: the cut distance covers it.
  if (!GetByChar(in, e.chainSegmentReach_, std::uint64_t{cutDistance} + 2)) return std::nullopt;
  std::vector<char> forms;
  std::vector<std::uint64_t> formLengths;
  if (!in.Get(forms) || !in.Get(formLengths)) return std::nullopt;
  std::size_t at = 0;
  for (const std::uint64_t length : formLengths) {
    if (length > forms.size() - at) return std::nullopt;
    e.chainForms_.emplace_back(forms.data() + at, length);
    at += length;
  }
  if (!std::is_sorted(e.chainForms_.begin(), e.chainForms_.end())) return std::nullopt;
  e.MarkFormHeads();
  std::optional<Trie> firstStepKeys = Trie::Load(in);
  if (!firstStepKeys) return std::nullopt;
  // Where a key of the last step that the trie lacks may begin.
  std::vector<char32_t> hidden;
  if (!in.Get(hidden)) return std::nullopt;
  e.hiddenOpeners_.insert(hidden.begin(), hidden.end());
  e.segmentation_ = std::move(*segmentation);
  e.firstStepKeys_ = std::move(*firstStepKeys);
  return e;
}

template <class Units>
void PhraseEngine<Units>::MarkFormHeads() {
  formHeads_.fill(0);
  for (const std::string& form : chainForms_) {
    const auto head = LoadTwoBytes(reinterpret_cast<const unsigned char*>(form.data()));
    formHeads_[head >> 6] |= std::uint64_t{1} << (head & 63);
  }
}

template <class Units>
bool PhraseEngine<Units>::ChainFormAt(const unsigned char* p, const unsigned char* end) const {
  // Sorted: only those that begin with the two bytes at p (every key has two units at least).
  if (end - p < 2 || !(formHeads_[LoadTwoBytes(p) >> 6] >> (LoadTwoBytes(p) & 63) & 1))
    return false;
  const std::string_view head(reinterpret_cast<const char*>(p), 2);
  for (auto form = std::lower_bound(chainForms_.begin(), chainForms_.end(), head);
       form != chainForms_.end() && form->starts_with(head); ++form)
    if (static_cast<std::size_t>(end - p) >= form->size() &&
        std::memcmp(p, form->data(), form->size()) == 0)
      return true;
  return false;
}

// Whether the form of `length` bytes at p, which no key begun before p reaches, converts as
// compiled: no phrase, nor a key the tries cannot hold, begins inside it (the segmentation
// would cut it there), and each of its characters goes through the steps before the last on
// its own.
template <class Units>
bool PhraseEngine<Units>::CompiledHolds(const unsigned char* p, std::size_t length,
                                        const unsigned char* end) const {
  const Entry* const table = Units::Table(entries_);
  Entry e;
  for (const unsigned char* q = p + Units::Next(entries_, table, p, end, &e); q < p + length;) {
    const unsigned n = Units::Next(entries_, table, q, end, &e);
    if (e & (kSensitive | kRare | kInvalid)) return false;
    if ((e & kOpensPhrase) && segmentation_.LongestMatch(q, end).length) return false;
    if (ChainFormAt(q, end)) return false;
    q += n;
  }
  return true;
}

// Whether the last step's scan, from the cut at `hard`, comes to `at` and takes there the
// looked-for key the trie finds: no key that may match between them reaches past `at`, and
// none the trie lacks begins at `at`. With compiled forms only the last step has keys there,
// and the looked-for keys' trie has them all (those that change nothing unmarked in the
// text), but for keys that change nothing and have too many forms.
template <class Units>
bool PhraseEngine<Units>::NoKeyReaches(const unsigned char* hard, const unsigned char* at,
                                       const unsigned char* end) const {
  const Entry* const table = Units::Table(entries_);
  auto hidden = [&](const unsigned char* q) {
    if (hiddenOpeners_.empty()) return false;
    char32_t c;
    CharAt<Units>(entries_, q, end, &c);
    return hiddenOpeners_.contains(c);
  };
  for (const unsigned char* q = hard; q < at;) {
    Entry e;
    const unsigned n = UnitAt(table, q, end, &e);
    // A key that changes nothing may begin at any place that is not clean, unmarked.
    if (e & kNotClean) {
      if (e & kSensitive) return false;
      if (q + firstStepKeys_.LongestMatch(q, end).length > at || ChainFormAt(q, end)) return false;
      if (hidden(q)) return false;
    }
    q += n;
  }
  // Nor one at `at` itself that the trie lacks: there it may be the longer key.
  return !hidden(at);
}

// Converts from `from` (a cut: no key of any step reaches over it) through the unit at
// `at`, up to the next cut, with the chain itself, into out. Returns where it ended. The
// stretch is segmented as OpenCC segments it: a segmentation key of one character is a
// segment of its own, which a step's longer key may not reach across.
template <class Units>
const unsigned char* PhraseEngine<Units>::ConvertStretch(const unsigned char* from,
                                                         const unsigned char* at, unsigned need,
                                                         const unsigned char* end,
                                                         std::string& out) const {
  const Entry* const table = Units::Table(entries_);
  Entry e;
  // A segmentation key that the trie lacks, begun in the stretch, goes on to here at least.
  const unsigned char* reach = at;
  auto extend = [&](const unsigned char* q) {
    if (chainSegmentReach_.empty()) return;
    char32_t c;
    CharAt<Units>(entries_, q, end, &c);
    const auto found = chainSegmentReach_.find(c);
    if (found == chainSegmentReach_.end()) return;
    for (std::size_t i = 0; i < found->second && q < end; ++i)
      q += CharAt<Units>(entries_, q, end, &c);
    reach = std::max(reach, q);
  };
  extend(at);
  const unsigned char* to = at + Units::Next(entries_, table, at, end, &e);
  // Units past the one just taken that keys begun so far may reach.
  need = std::max(need ? need - 1 : 0, ReachOf(e));
  while (to < end && (need > 0 || to < reach)) {
    const unsigned n = UnitAt(table, to, end, &e);
    // Bytes that are no character: a cut; so is a description sequence, which no key holds
    // (and normalization starts the whole text again).
    if (e & (kInvalid | kRare)) break;
    if (to >= reach && (e & kOpensPhrase) && segmentation_.LongestMatch(to, end).length)
      break;  // next segment
    extend(to);
    need = need ? need - 1 : 0;
    if (e & kNotClean) need = std::max(need, ReachOf(e));
    to += n;
  }
  std::vector<std::uint32_t> codes;
  std::u32string text;
  for (const unsigned char* p = from; p < to;) {
    std::uint32_t code;
    char32_t c;
    p += Units::Unit(entries_, p, end, &code, &c);
    codes.push_back(code);
    text.push_back(c);
  }
  units_.Write(codes, ConvertText(chain_(), text), out);
  return to;
}

template <class Units>
template <bool kPhrases, bool kTracking>
void PhraseEngine<Units>::Run(std::string_view text, std::string& out, FirstLoss* loss) const {
  auto p = reinterpret_cast<const unsigned char*>(text.data());
  const auto end = p + text.size();
  // Room for every byte's longest output, and for an eight-byte write past the last.
  constexpr std::size_t kSlack = 16;
  const std::size_t used = out.size();
  out.resize(used + MostOut(text.size()) + kSlack);
  // Members copied: the writes through w may alias anything.
  unsigned char* start = reinterpret_cast<unsigned char*>(out.data());
  unsigned char* w = start + used;
  const typename Units::Entries& entries = entries_;
  const Entry* const table = Units::Table(entries_);
  const typename Trie::HeadFilter filter = segmentation_.Filter();
  const bool asciiCuts = asciiCuts_;
  // The last place known to be a cut without counting (the text's start, a phrase's end,
  // and the like), and where its output begins. Between it and a stretch for the chain
  // every unit was written by its entry, so the cut the stretch starts from is found by
  // counting those units again: only for the rare stretch, never on the way.
  const unsigned char* hard = p;
  unsigned char* hardW = w;
  auto phrase = [&](const typename Trie::Match& m) __attribute__((always_inline)) {
    // Up to 16 bytes (three hanzi in UTF-8 and the like) in two moves of eight, which
    // overlap, rather than a call.
    if (m.outLength <= 8) {
      std::memcpy(w, m.output, 8);
    } else if (m.outLength <= 16) {
      std::memcpy(w, m.output, 8);
      std::memcpy(w + m.outLength - 8, m.output + m.outLength - 8, 8);
    } else {
      std::memcpy(w, m.output, m.outLength);
    }
    w += m.outLength;
    p += m.length;
    hard = p;
    hardW = w;
  };
  // A unit where a looked-for key may begin (a common character, in s2tw 吃 and 林, or
  // one a user keeps) but, as the filter over their heads says, none does, goes the way
  // of one where none may: most of them.
  const typename Trie::HeadFilter stepKeys = firstStepKeys_.Filter();
  auto plain = [&](Entry e, std::uint64_t eight) __attribute__((always_inline)) {
    return !(e & kLookBeyond) || (kTracking && (e & kLookBeyond) == kOpensStepKey &&
                                  !stepKeys.MayMatch(eight) && !ChainFormAt(p, end));
  };
  // A unit written by its entry, past what the fast path writes: the first that is lost noted.
  auto put = [&](Entry e, unsigned n) __attribute__((always_inline)) {
    if ((e & kLost) && loss && !loss->found) {
      *loss = {true, static_cast<std::size_t>(w - start) - used, {}, std::min(n, 4u)};
      std::memcpy(loss->unit.data(), p, loss->length);
    }
    Units::Put(w, e);
    p += n;
  };
  std::string stretch;
  while (p < end) {
    if (end - p >= 8) {
      const std::uint64_t eight = LoadLittle64(p);
      Entry e;
      if (Units::Common(table, eight, &e)) {
        if (plain(e, eight)) {
          if (kPhrases && filter.MayMatch(eight)) {
            if (const typename Trie::Match m = segmentation_.Walk(p, end); m.length) {
              phrase(m);
              continue;
            }
          }
          Units::Put(w, e);
          p += Units::kCommonBytes;
          // Those that follow and begin no phrase, in a loop of their own.
          while (end - p >= 8) {
            const std::uint64_t next = LoadLittle64(p);
            Entry f;
            if (!Units::Common(table, next, &f)) break;
            if (!plain(f, next) || (kPhrases && filter.MayMatch(next))) break;
            Units::Put(w, f);
            p += Units::kCommonBytes;
          }
          continue;
        }
      } else if (!(eight & 0x80)) {
        if (const unsigned ascii = KeptAsciiRun(eight)) {
          std::memcpy(w, p, 8);
          if (asciiCuts)
            if (const unsigned after = AfterLastCutByte(eight, ascii)) {
              hard = p + after;
              hardW = w + after;
            }
          p += ascii;
          w += ascii;
          continue;
        }
      }
    }
    Entry e;
    const unsigned n = Units::Next(entries, table, p, end, &e);
    if (e & kLook) {
      if (e & kInvalid) {
        *w++ = *p++;
        hard = p;
        hardW = w;
        continue;
      }
      if (e & kRare) {
        if (!OpensSequence(p, end)) {
          // Normalization comes before all else: over the normalized text, from the start.
          out.resize(used);
          if (loss) *loss = {};
          Run<kPhrases, kTracking>(Normalize(text).text, out, loss);
          return;
        }
        // A sequence is copied whole, a segment of its own; one cut short is characters.
        if (const std::size_t length = SequenceAt(p, end)) {
          units_.Keep(w, p, length);
          p += length;
          hard = p;
          hardW = w;
          continue;
        }
      }
      if (e & kOpensPhrase) {
        if (const typename Trie::Match m = segmentation_.LongestMatch(p, end); m.length) {
          phrase(m);
          continue;
        }
      }
      if (kTracking && (e & (kSensitive | kOpensStepKey))) {
        typename Trie::Match m{};
        if (!(e & kSensitive)) {
          m = firstStepKeys_.LongestMatch(p, end);
          const bool chainForm = ChainFormAt(p, end);
          if (!m.length && !chainForm) {
            put(e, n);
            continue;
          }
          if (m.outLength && !chainForm && !(e & kRare) && CompiledHolds(p, m.length, end) &&
              NoKeyReaches(hard, p, end)) {
            phrase(m);
            continue;
          }
        }
        const CutPlace cut = CutBefore(hard, hardW, p, end);
        const std::size_t cutOut = static_cast<std::size_t>(cut.w - start);
        if (loss && loss->found && loss->at >= cutOut - used) *loss = {};  // written again
        stretch.clear();
        const unsigned char* to = ConvertStretch(cut.at, p, cut.need, end, stretch);
        const std::size_t need =
            cutOut + stretch.size() + MostOut(static_cast<std::size_t>(end - to)) + kSlack;
        if (need > out.size()) out.resize(need);
        start = reinterpret_cast<unsigned char*>(out.data());
        w = start + cutOut;
        std::memcpy(w, stretch.data(), stretch.size());
        w += stretch.size();
        p = to;
        hard = p;
        hardW = w;
        continue;
      }
    }
    put(e, n);
    if (asciiCuts && p[-1] < 0x40 && p[-1] != '-' && n == 1) {
      hard = p;
      hardW = w;
    }
  }
  out.resize(static_cast<std::size_t>(w - start));
}

// From a cut at `hard` (whose output begins at hardW) to `at`, every unit written by its
// entry: the last place up to `at` that no key begun before it reaches, where its output
// begins, and how many units from `at` on keys begun before it may still reach.
template <class Units>
typename PhraseEngine<Units>::CutPlace PhraseEngine<Units>::CutBefore(
    const unsigned char* hard, unsigned char* hardW, const unsigned char* at,
    const unsigned char* end) const {
  const Entry* const table = Units::Table(entries_);
  CutPlace cut{hard, hardW, 0};
  unsigned char* w = hardW;
  unsigned need = 0;
  for (const unsigned char* q = hard; q < at;) {
    Entry e;
    const unsigned n = UnitAt(table, q, end, &e);
    if (need == 0) cut = {q, w, 0};
    need = need ? need - 1 : 0;
    if (e & kNotClean) need = std::max(need, ReachOf(e));
    w += Units::OutLength(e);
    q += n;
  }
  if (need == 0) return {at, w, 0};
  cut.need = need;
  return cut;
}

// The places are found as Run finds its way: phrase by phrase, else unit by unit. Where Run
// converts unit by unit, any place it passes is one. Where it may go back to a stretch for
// the chain, the places it comes to with cutDistance clean units before them are, as are
// a phrase's ends and bytes that are no character; failing those, a place with
// cutDistance quiet units on either side is one for the chain (its segmentation and steps
// cut there alike).
template <class Units>
std::size_t PhraseEngine<Units>::LastCut(std::string_view text) const {
  if (text.size() <= lookahead_) return 0;
  if (const std::size_t cut = CutIn(text); cut != kNormalizeFirst) return cut;
  // Where the normalized text may be cut, back in the text: each unit keeps its place.
  const Normalized normalized = Normalize(text);
  const std::size_t cut = CutIn(normalized.text);
  const auto at = std::lower_bound(normalized.from.begin(), normalized.from.end(),
                                   std::pair<std::size_t, std::size_t>{cut, 0});
  return at == normalized.from.end() || at->first != cut ? 0 : at->second;
}

template <class Units>
std::size_t PhraseEngine<Units>::CutIn(std::string_view text) const {
  if (text.size() <= lookahead_) return 0;
  auto begin = reinterpret_cast<const unsigned char*>(text.data());
  const auto end = begin + text.size();
  const auto stop = end - lookahead_;  // places past it may still change
  const Entry* const table = Units::Table(entries_);
  const unsigned distance = cutDistance_;
  // Where the last distance + 1 units began, for the place distance units back.
  std::vector<std::size_t> back(distance + 1, 0);
  std::size_t units = 0;
  unsigned clean = distance, quiet = distance;  // at the text's start, a cut
  std::size_t reset = 0, between = 0;           // the last place of each kind
  for (const unsigned char* p = begin; p < stop;) {
    const std::size_t at = static_cast<std::size_t>(p - begin);
    if (!tracking_ || clean == distance) reset = at;
    Entry e;
    const unsigned n = Units::Next(entries_, table, p, end, &e);
    // A phrase, or bytes that are no character, is a segment of its own: a cut on either side.
    std::size_t length = 0;
    if (e & kInvalid)
      length = n;
    else if ((e & kRare) && !OpensSequence(p, end))
      return kNormalizeFirst;
    else if (e & kRare)
      length = SequenceAt(p, end);
    else if (e & kOpensPhrase)
      length = segmentation_.LongestMatch(p, end).length;
    if (length) {
      p += length;
      reset = static_cast<std::size_t>(p - begin);
      clean = quiet = distance;
    } else {
      clean = e & kNotClean ? 0 : std::min(clean + 1, distance);
      quiet = e & kLoud ? 0 : quiet + 1;
      p += n;
    }
    back[++units % back.size()] = static_cast<std::size_t>(p - begin);
    if (quiet >= 2 * distance && units >= distance)
      between = back[(units - distance) % back.size()];
  }
  return reset > 0 || !tracking_ ? reset : between;
}

template <class Units>
bool PhraseEngine<Units>::OpensSequence(const unsigned char* p, const unsigned char* end) const {
  char32_t c;
  CharAt<Units>(entries_, p, end, &c);
  return IsIdsOperator(c);
}

template <class Units>
std::size_t PhraseEngine<Units>::SequenceAt(const unsigned char* p,
                                            const unsigned char* end) const {
  std::u32string chars;
  std::vector<std::size_t> ends;
  for (const unsigned char* q = p; q < end && chars.size() < kIdsMostChars;) {
    char32_t c;
    q += CharAt<Units>(entries_, q, end, &c);
    if (c == kNoChar) break;  // bytes that are no character end any sequence
    chars.push_back(c);
    ends.push_back(static_cast<std::size_t>(q - p));
  }
  const std::size_t length = IdsLength(chars);
  return length ? ends[length - 1] : 0;
}

template <class Units>
typename PhraseEngine<Units>::Normalized PhraseEngine<Units>::Normalize(
    std::string_view text) const {
  Normalized result;
  result.text.reserve(text.size());
  auto begin = reinterpret_cast<const unsigned char*>(text.data());
  const auto end = begin + text.size();
  std::vector<std::uint32_t> codes;
  std::string bytes;
  const ConversionChain& chain = chain_();
  for (const unsigned char* p = begin; p < end;) {
    result.from.emplace_back(result.text.size(), static_cast<std::size_t>(p - begin));
    char32_t c;
    std::size_t n = CharAt<Units>(entries_, p, end, &c);
    std::optional<PhraseDictionary::Match> match;
    if (c != kNoChar) match = chain.normalization->LongestPrefix({&c, 1});
    if (match && units_.Key(match->value, codes, bytes)) {
      result.text += bytes;
    } else {
      if (const std::size_t sequence = c != kNoChar ? SequenceAt(p, end) : 0) n = sequence;
      result.text.append(reinterpret_cast<const char*>(p), n);
    }
    p += n;
  }
  result.from.emplace_back(result.text.size(), text.size());
  return result;
}

template <class Units>
void PhraseEngine<Units>::Apply(std::string_view text, std::string& out) const {
  FirstLoss none;  // noted only by units that write through a table
  Apply(text, out, none);
}

template <class Units>
void PhraseEngine<Units>::Apply(std::string_view text, std::string& out, FirstLoss& loss) const {
  loss = {};
  if (tracking_)
    Run<true, true>(text, out, &loss);
  else if (phrases_)
    Run<true, false>(text, out, &loss);
  else
    Run<false, false>(text, out, &loss);
}

template <class Units>
std::string PhraseEngine<Units>::WrittenAlone(std::string_view unit) const {
  auto p = reinterpret_cast<const unsigned char*>(unit.data());
  Entry e;
  Units::Next(entries_, Units::Table(entries_), p, p + unit.size(), &e);
  unsigned char bytes[16];
  unsigned char* w = bytes;
  Units::Put(w, e);
  return std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(w - bytes));
}

template class PhraseEngine<GbkUnits>;
template class PhraseEngine<Utf8Units>;

}  // namespace orvela
