// A trie of keys of units and what each key becomes, for the longest key at a point of
// the text; Units (gbk_units.h, utf8_units.h) says how the text's bytes are read as
// units. Most lookups end at a filter over the first bytes of each key (two units),
// before anything is decoded or any table read. Two more filters, over the keys of two
// units and over the first three units of the longer ones, end most of the lookups
// that go on before the slot for the first two units (far off in memory) is read;
// that slot holds the output of a key of two units itself.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/plain_archive.h"
#include "base/plain_array.h"
#include "conversion/encodings/utf8_chars.h"

namespace orvela {

template <class Units>
class PhraseTrie {
 public:
  // Filters sized for about `keys` keys.
  explicit PhraseTrie(std::size_t keys);
  // A trie without keys, with the least memory.
  PhraseTrie();

  // Adds a key of two units at least (their codes as Units reads them, and the key's
  // bytes), which becomes output. A key added again keeps its first output.
  void Insert(std::span<const std::uint32_t> codes, std::string_view bytes,
              std::string_view output);

  // Whether some key begins with the unit of this code.
  bool Opens(std::uint32_t code) const {
    return code / 64 < opens_.size() && (opens_[code / 64] >> (code % 64) & 1);
  }

  // The trie as plain arrays, and back; nullopt when the bytes are no whole trie (every size
  // and index is checked, so that a lookup stays within the arrays).
  void Save(PlainWriter& out) const;
  static std::optional<PhraseTrie> Load(PlainReader& in);

  // The filter over the first bytes of the keys, to be kept where it is used.
  class HeadFilter {
   public:
    // Whether some key may begin with the text whose first eight bytes, as
    // LoadLittle64 reads them, are `eight`.
    bool MayMatch(std::uint64_t eight) const {
      return !words_ || Bits::Test(words_, shift_, eight & kHeadMask);
    }

   private:
    friend class PhraseTrie;
    const std::uint64_t* words_;  // nullptr when not every key is kHeadBytes long
    unsigned shift_;
  };
  HeadFilter Filter() const;

  struct Match {
    std::size_t length;  // of the key in the text, in bytes; 0 when none matched
    const char* output;  // eight bytes readable there, whatever the output's length
    std::size_t outLength;
  };
  // The longest key that the text at p begins with.
  Match LongestMatch(const unsigned char* p, const unsigned char* end) const {
    // Fewer bytes than a head are walked: a key may be one byte short of one.
    if (filtered_ && end - p >= kHeadBytes &&
        !headFilter_.Test(end - p >= 8 ? Head(p) : ShortHead(p, end)))
      return {};
    return Walk(p, end);
  }
  // LongestMatch for text at p that MayMatch let through.
  Match Walk(const unsigned char* p, const unsigned char* end) const;

 private:
  // A link in one word: its key (the first two codes, or the parent node and a code:
  // 42 bits at most), whether a key ends at the node it leads to, whether that node
  // has children, and the node (20 bits). Open addressing; 0 is empty.
  static constexpr unsigned kNodeBits = 20;
  static constexpr std::uint64_t kNodeMask = (std::uint64_t{1} << kNodeBits) - 1;
  static constexpr std::uint64_t kEnds = std::uint64_t{1} << kNodeBits;
  static constexpr std::uint64_t kHasChildren = std::uint64_t{1} << (kNodeBits + 1);
  static constexpr unsigned kKeyShift = kNodeBits + 2;
  static constexpr std::ptrdiff_t kHeadBytes = Units::kHeadBytes;
  static constexpr std::size_t kInline = 7;  // output bytes a pair's slot holds

  struct PairSlot {
    std::uint64_t link = 0;
    char output[kInline] = {};  // a key of these two units, when it fits
    std::uint8_t outLength = 0;
  };
  struct LinkSlot {
    std::uint64_t link = 0;
  };
  template <class Slot>
  class Table {
   public:
    Table();
    Slot& Find(std::uint64_t key);  // the slot for key; if new, its link holds only the key
    const Slot* Get(std::uint64_t key) const;  // nullptr when none
    void Save(PlainWriter& out) const;
    bool Load(PlainReader& in, std::size_t nodes);

   private:
    friend class PhraseTrie;
    Slot& Probe(std::uint64_t key);
    PlainArray<Slot> slots_;
    unsigned shift_;
    std::uint64_t mask_;
    std::size_t used_ = 0;
  };
  struct Phrase {
    std::uint32_t offset, length;
  };

  static constexpr std::uint64_t kHeadMask = (std::uint64_t{1} << (8 * kHeadBytes)) - 1;
  // The first head bytes at p, read as eight (fewer copied apart would stall the load).
  static std::uint64_t Head(const unsigned char* p) { return LoadLittle64(p) & kHeadMask; }
  static std::uint64_t ShortHead(const unsigned char* p, const unsigned char* end) {
    unsigned char eight[8] = {};
    std::memcpy(eight, p, static_cast<std::size_t>(std::min<std::ptrdiff_t>(end - p, 8)));
    return Head(eight);
  }
  static std::uint64_t Hash(std::uint64_t key) { return key * 0x9E3779B97F4A7C15u; }
  // A bit by hash of each key, some 64 bits a key (2^21 at most, to stay in the
  // cache): the test says no to most text that begins none.
  class Bits {
   public:
    explicit Bits(std::size_t keys);
    void Set(std::uint64_t key) {
      const std::uint64_t bit = Hash(key) >> shift_;
      words_[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
    bool Test(std::uint64_t key) const { return Test(words_.data(), shift_, key); }
    static bool Test(const std::uint64_t* words, unsigned shift, std::uint64_t key) {
      const std::uint64_t bit = Hash(key) >> shift;
      return words[bit / 64] >> (bit % 64) & 1;
    }

    void Save(PlainWriter& out) const;
    bool Load(PlainReader& in);

   private:
    friend class PhraseTrie;
    unsigned shift_;
    PlainArray<std::uint64_t> words_;
  };
  std::uint32_t NewNode();
  Match PhraseAt(std::uint64_t link, std::size_t length) const;

  PlainArray<std::uint64_t> opens_;  // a bit by code; none in a trie without keys
  // Set while every key is kHeadBytes long at least, or one byte short (its heads are every
  // byte after it), so that a key's first bytes can be tested before anything else.
  bool filtered_ = true;
  Bits headFilter_, tripleFilter_;
  Bits pairKeyFilter_;          // the keys of two units
  Table<PairSlot> pairs_;       // the first two units
  Table<LinkSlot> links_;       // (node, code) below them
  std::size_t nodes_ = 1;       // node 0 is none
  PlainArray<Phrase> phrases_;  // by node, for the keys whose pair slot has no room
  PlainArray<char> outputs_;    // with eight bytes to spare at the end
};

}  // namespace orvela
