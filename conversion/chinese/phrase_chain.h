// OpenCC's conversion as its configurations define it, over code points: a normalization
// of characters first, then maximum-match segmentation over one dictionary, then each step
// of a chain applied to each segment in turn. A step is a group of dictionaries: at each
// position the first dictionary that has a key there gives its longest one; a position no
// key starts at keeps its character, or, when an ideographic description sequence begins
// there, the whole sequence. Used to build the byte tables and for the rare stretches of
// text they cannot convert alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/plain_archive.h"
#include "conversion/chinese/opencc_dictionary.h"

namespace orvela {

class PhraseDictionary {
 public:
  explicit PhraseDictionary(std::vector<DictionaryEntry> entries);
  PhraseDictionary(const PhraseDictionary&) = delete;
  PhraseDictionary& operator=(const PhraseDictionary&) = delete;

  // The dictionary as plain arrays, and back (read in place where the bytes are a mapped
  // cache file); nullptr when the bytes are no whole dictionary.
  void Save(PlainWriter& out) const;
  static std::unique_ptr<PhraseDictionary> Load(PlainReader& in);

  struct Match {
    std::size_t length;  // in characters
    std::u32string_view value;
  };
  // The longest key that text begins with.
  std::optional<Match> LongestPrefix(std::u32string_view text) const;

  bool HasKey(std::u32string_view key) const { return Find(key) != nullptr; }
  // Whether c begins a key longer than one character.
  bool OpensLongKey(char32_t c) const { return Test(opensLong_, c); }
  // Whether c stands anywhere in a key longer than one character.
  bool InLongKey(char32_t c) const { return Test(inLong_, c); }
  bool HasLongKeys() const { return maxLength_ > 1; }
  std::size_t MaxLength() const { return maxLength_; }
  // In the dictionary's order; made at the first call for a dictionary read back.
  const std::vector<DictionaryEntry>& Entries() const;

 private:
  PhraseDictionary() = default;
  // An entry's key and value in pool_.
  struct Span {
    std::uint32_t keyAt, keyLength, valueAt, valueLength;
  };
  std::u32string_view View(std::uint32_t at, std::uint32_t length) const {
    return {pool_.data() + at, length};
  }
  static std::uint64_t HashOf(std::u32string_view key);
  // The first entry with this key; nullptr when none.
  const Span* Find(std::u32string_view key) const;

  mutable std::once_flag entriesMade_;
  mutable std::vector<DictionaryEntry> entries_;
  PlainArray<char32_t> pool_;  // every key and value, one after another
  PlainArray<Span> spans_;     // each entry's, in the dictionary's order
  // By a key's hash, open addressing (half full at most): 1 + the index of the first entry
  // with that key in spans_; 0 empty.
  PlainArray<std::uint32_t> table_;
  // The longest key each pair of characters begins, of keys of several characters: by the
  // pair's hash, open addressing; (first << 21 | second) + 1 << 8 | length, 0 empty. Most
  // places in a text begin no such pair, and their lookup ends at one probe.
  PlainArray<std::uint64_t> longest_;
  static std::uint64_t PairOf(char32_t first, char32_t second) {
    return std::uint64_t{first} << 21 | second;
  }
  // 0 when no key begins with the pair.
  std::size_t LongestFrom(char32_t first, char32_t second) const;
  // Bit sets over every code point: lookups of the many characters that no key
  // holds end there.
  using Bits = PlainArray<std::uint64_t>;
  static bool Test(const Bits& bits, char32_t c) {
    return c < 0x110000 && (bits[c / 64] >> (c % 64) & 1);
  }
  Bits opensLong_, inLong_, hasOne_;
  std::size_t maxLength_ = 0;
};

struct ConversionChain {
  const PhraseDictionary* segmentation;
  std::vector<std::vector<const PhraseDictionary*>> steps;
  // Characters replaced, one by one, before anything else; nullptr: none.
  const PhraseDictionary* normalization = nullptr;
};

// One step over a text: at each position the first dictionary with a key there
// gives its longest one.
std::u32string ConvertStep(const std::vector<const PhraseDictionary*>& group,
                           std::u32string_view text);

// The chain's steps over one segment.
std::u32string ConvertSegment(const ConversionChain& chain, std::u32string_view segment);

// The chain's normalization over a text: each character its key maps, save inside
// ideographic description sequences.
std::u32string Normalize(const ConversionChain& chain, std::u32string_view text);

// Normalization, segmentation, then the steps over each segment: OpenCC's whole conversion.
std::u32string ConvertText(const ConversionChain& chain, std::u32string_view text);

}  // namespace orvela
