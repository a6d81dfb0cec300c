// OpenCC's phrase-aware conversion compiled over the bytes of one encoding; Units
// (gbk_units.h, utf8_units.h) says how that encoding's bytes are read and written.
// Maximum-match segmentation walks a trie of the segmentation dictionary's keys; a
// phrase found comes out as its converted bytes, worked out when the engine is built.
// Text between phrases goes unit by unit through an entry for each unit (its output
// bytes and a few flags), except around the few characters whose conversion depends on
// their neighbours there: where a step's key stands in the text, its conversion is taken
// as compiled when nothing around it interferes, else that stretch goes through the chain
// itself. Nothing assumes that a phrase or a character keeps its length.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/plain_archive.h"
#include "conversion/chinese/phrase_chain.h"
#include "conversion/chinese/phrase_trie.h"
#include "conversion/encodings/utf8_chars.h"

namespace orvela {

// Where an engine finds its chain: once to be built, and then only for the rare stretches
// that go through the chain itself, so that an engine read back needs none at start.
using ChainSource = std::function<const ConversionChain&()>;

template <class Units>
class PhraseEngine {
 public:
  // Phrase-aware: ConvertText(chain, ...) over the text, as Units writes characters.
  PhraseEngine(const ConversionChain& chain, Units units);
  PhraseEngine(ChainSource chain, Units units);
  // Character by character: each unit as Units' by-character table maps it, or else as
  // the chain maps it alone.
  static PhraseEngine ByCharacter(const ConversionChain& chain, Units units);
  static PhraseEngine ByCharacter(ChainSource chain, Units units);

  // The engine's tables as plain arrays, and back: the same engine over the same chain and
  // units, or nullopt when the bytes are no whole engine.
  void Save(PlainWriter& out) const;
  static std::optional<PhraseEngine> Load(PlainReader& in, ChainSource chain, Units units);

  // Appends the conversion of text to out.
  void Apply(std::string_view text, std::string& out) const;
  // The first unit written by its entry as a character lost (Units' kLost): where its output
  // begins in out, and the unit's bytes.
  struct FirstLoss {
    bool found = false;
    std::size_t at = 0;
    std::array<unsigned char, 4> unit = {};
    unsigned length = 0;
  };
  void Apply(std::string_view text, std::string& out, FirstLoss& loss) const;
  // What the entry of the unit (its bytes) writes: the unit converted alone, as between
  // phrases.
  std::string WrittenAlone(std::string_view unit) const;
  // Where text, which begins at such a place, may be cut so that its two parts convert to
  // the bytes of the whole whatever follows it: the end of the last such place, 0 when
  // there is none. Places whose conversion the bytes after text could still change (a
  // phrase that may go on) are not taken.
  std::size_t LastCut(std::string_view text) const;

 private:
  using Entry = typename Units::Entry;
  using Trie = PhraseTrie<Units>;
  static constexpr Entry Flag(unsigned i) { return Entry{1} << (Units::kFlagShift + i); }
  static constexpr Entry kOpensPhrase = Flag(0);   // it may begin a phrase
  static constexpr Entry kSensitive = Flag(1);     // its stretch needs the chain
  static constexpr Entry kOpensStepKey = Flag(2);  // a key looked for may begin here
  static constexpr Entry kNotClean = Flag(3);      // it may begin a key of some step
  static constexpr Entry kInvalid = Flag(4);       // bytes that are no character
  static constexpr Entry kLoud = Flag(5);          // a step's key may reach over it
  // A description sequence may begin here, or normalization changes the character: both
  // rare, and told apart when met.
  static constexpr Entry kRare = Flag(6);
  static constexpr Entry kLost = Units::kLost;
  // What must be looked at before the entry's output is written: besides a phrase, and
  // then besides the filter's word on a phrase.
  static constexpr Entry kLookBeyond = kSensitive | kOpensStepKey | kInvalid | kRare | kLost;
  static constexpr Entry kLook = kOpensPhrase | kLookBeyond;

  PhraseEngine(ChainSource chain, Units units, bool byCharacter);
  struct Empty {};
  PhraseEngine(ChainSource chain, Units units, Empty);
  // The unit at p (before end): its length and entry, the common kind read inline.
  unsigned UnitAt(const Entry* table, const unsigned char* p, const unsigned char* end,
                  Entry* e) const {
    if (end - p >= 8 && Units::Common(table, LoadLittle64(p), e)) return Units::kCommonBytes;
    return Units::Next(entries_, table, p, end, e);
  }
  // Whether a key the tries cannot hold begins at p.
  bool ChainFormAt(const unsigned char* p, const unsigned char* end) const;
  bool CompiledHolds(const unsigned char* p, std::size_t length, const unsigned char* end) const;
  bool NoKeyReaches(const unsigned char* hard, const unsigned char* at,
                    const unsigned char* end) const;
  const unsigned char* ConvertStretch(const unsigned char* from, const unsigned char* at,
                                      unsigned need, const unsigned char* end,
                                      std::string& out) const;
  template <bool kPhrases, bool kTracking>
  void Run(std::string_view text, std::string& out, FirstLoss* loss) const;
  struct CutPlace {
    const unsigned char* at;
    unsigned char* w;
    unsigned need;
  };
  CutPlace CutBefore(const unsigned char* hard, unsigned char* hardW, const unsigned char* at,
                     const unsigned char* end) const;
  // How many units past one of entry e a key that begins there may reach: its own reach, kept
  // in the entry's bits from Units::kReachShift (plus one; 0 where unknown), else the whole
  // cut distance.
  static constexpr unsigned kReachField = Units::kReachField;
  unsigned ReachOf(Entry e) const {
    const auto known = static_cast<unsigned>(e >> Units::kReachShift & kReachField);
    return known ? known - 1 : cutDistance_;
  }
  // LastCut over text as it stands; kNormalizeFirst when normalization changes some of it.
  static constexpr std::size_t kNormalizeFirst = ~std::size_t{0};
  std::size_t CutIn(std::string_view text) const;
  // The bytes of the complete description sequence at p; 0 when there is none.
  std::size_t SequenceAt(const unsigned char* p, const unsigned char* end) const;
  // Whether the unit at p, of a kRare entry, begins a sequence (else normalization
  // changes it).
  bool OpensSequence(const unsigned char* p, const unsigned char* end) const;
  // The text with the chain's normalization done, and at each unit of it where that unit
  // stood in text.
  struct Normalized {
    std::string text;
    std::vector<std::pair<std::size_t, std::size_t>> from;  // (offset in text, in the original)
  };
  Normalized Normalize(std::string_view text) const;

  ChainSource chain_;
  Units units_;
  typename Units::Entries entries_;
  unsigned cutDistance_ = 0;  // clean units before a position that make it a cut
  bool tracking_ = false;     // some stretch may need the chain itself
  // The looked-for keys' trie gives a form's conversion, where CompiledHolds.
  bool compiled_ = false;
  // Characters where a key of the last step that the trie lacks may begin.
  std::unordered_set<char32_t> hiddenOpeners_;
  // Bytes below 0x80 come out as they are, all clean, but for some from oddLo_ to oddHi_
  // (none when oddLo_ > oddHi_).
  unsigned char oddLo_ = 0x80, oddHi_ = 0;
  // How many of the eight bytes (the first in the lowest) lead below 0x80 outside that range.
  unsigned KeptAsciiRun(std::uint64_t eight) const {
    constexpr std::uint64_t kOnes = 0x0101010101010101u, kHigh = 0x8080808080808080u;
    // Below 0x80 no byte carries into the next; a byte above does only into later ones.
    const std::uint64_t atLeastLo = eight + kOnes * (0x80 - oddLo_);
    const std::uint64_t aboveHi = eight + kOnes * (0x7F - oddHi_);
    return static_cast<unsigned>(std::countr_zero((eight | (atLeastLo & ~aboveHi)) & kHigh)) / 8;
  }
  bool asciiCuts_ = false;  // bytes below 0x40 but the hyphen are in no key
  unsigned growth_ = 3;     // thirds of an output byte a byte of input may become
  std::size_t MostOut(std::size_t in) const { return (growth_ * in + 2) / 3; }
  bool phrases_ = false;  // segmentation_ has keys
  // The bytes after a place that deciding on it may read: the longest key's and a load.
  std::size_t lookahead_ = 16;
  Trie segmentation_;  // its keys and their conversions
  // The most characters a segmentation key the trie lacks goes on for, by its first.
  std::unordered_map<char32_t, std::size_t> chainSegmentReach_;
  // The bytes of the keys the tries cannot hold, looked for where their first stands; sorted.
  std::vector<std::string> chainForms_;
  // A bit for each pair of bytes that begins one of them: most places begin none.
  std::array<std::uint64_t, 1024> formHeads_{};
  void MarkFormHeads();
  // The keys looked for between phrases: the first step's own of several characters and
  // the forms of later steps' (with their conversion where compiled_).
  Trie firstStepKeys_;
};

}  // namespace orvela
