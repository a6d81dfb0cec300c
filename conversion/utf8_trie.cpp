/*
 * Builds and searches a phrase table keyed by characters, and finds the longest phrase starting at
 * a point in UTF-8 text. A key's first two characters pick a PairSlot in one open-addressed hash
 * table. Each further character follows a LinkSlot in a second table, keyed by parent node and
 * character. A link word packs the key above kKeyShift, the node number under kNodeMask, and flags
 * for children and for a phrase ending there. Short two-character outputs sit inline in the pair
 * slot; other outputs live in outputs_, located through phrases_ by node.
 */
#include "conversion/utf8_trie.h"

#include <stdexcept>

#include "conversion/utf8_chars.h"

namespace orvela {

namespace {
constexpr std::uint64_t PairKey(char32_t first, char32_t second) {
  // A code point fits in 21 bits, so a pair packs into 42 bits and a triple into 63 without
  // overlap.
  return std::uint64_t{first} << 21 | second;
}

constexpr std::uint64_t TripleKey(char32_t first, char32_t second, char32_t third) {
  return PairKey(first, second) << 21 | third;
}

// The character at q, as DecodeUtf8 reads it, with hanzi read inline; 0 at the end.
inline unsigned NextChar(const unsigned char* q, const unsigned char* end, char32_t* c) {
  if (end - q >= 3 && (q[0] & 0xF0) == 0xE0 && (q[1] & 0xC0) == 0x80 && (q[2] & 0xC0) == 0x80) {
    const char32_t v = (q[0] & 0x0Fu) << 12 | (q[1] & 0x3Fu) << 6 | (q[2] & 0x3Fu);
    if (v >= 0x800 && (v & 0xF800) != 0xD800) {
      *c = v;
      return 3;
    }
  }
  return q < end ? DecodeUtf8(q, end, c) : 0;
}
}  // namespace

template <class Slot>
Utf8Trie::Table<Slot>::Table() : slots_(16), shift_(60), mask_(15) {}

template <class Slot>
Slot& Utf8Trie::Table<Slot>::Probe(std::uint64_t key) {
  // Linear probing stops at an empty slot (link 0) or at the key's own slot; Find's growth always
  // leaves an empty slot to stop at.
  std::uint64_t slot = Hash(key) >> shift_;
  while (slots_[slot].link && slots_[slot].link >> kKeyShift != key) slot = (slot + 1) & mask_;
  return slots_[slot];
}

template <class Slot>
Slot& Utf8Trie::Table<Slot>::Find(std::uint64_t key) {
  // With 16 slots and 8 used, the ninth key gives 18 > 16: the slots double, shift_ drops by one
  // to give one more index bit, and each entry is probed into place again.
  if (2 * (used_ + 1) > slots_.size()) {
    // Half full at most, so that a lookup seldom reads a second slot.
    std::vector<Slot> old(2 * slots_.size());
    old.swap(slots_);
    --shift_;
    mask_ = slots_.size() - 1;
    for (const Slot& s : old)
      if (s.link) Probe(s.link >> kKeyShift) = s;
  }
  Slot& slot = Probe(key);
  if (!slot.link) {
    ++used_;
    slot.link = key << kKeyShift;
  }
  return slot;
}

template <class Slot>
const Slot* Utf8Trie::Table<Slot>::Get(std::uint64_t key) const {
  for (std::uint64_t slot = Hash(key) >> shift_;; slot = (slot + 1) & mask_) {
    const Slot& s = slots_[slot];
    if (!s.link) return nullptr;
    if (s.link >> kKeyShift == key) return &s;
  }
}

Utf8Trie::Utf8Trie()
    : opens_(0x110000, false),
      headFilter_((std::size_t{1} << kFilterBits) / 64, 0),
      tripleFilter_((std::size_t{1} << kFilterBits) / 64, 0),
      phrases_(1),
      outputs_(8, '\0') {}

std::uint32_t Utf8Trie::NewNode() {
  if (nodes_ > kNodeMask) throw std::length_error("Utf8Trie: too many nodes");
  phrases_.emplace_back();
  return static_cast<std::uint32_t>(nodes_++);
}

void Utf8Trie::Insert(std::u32string_view key, std::string_view output) {
  std::string utf8;
  AppendUtf8(key, utf8);
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  if (utf8.size() < kHeadBytes)
    filtered_ = false;
  else
    Set(headFilter_, ShortHead(p, p + utf8.size()));
  // Only keys of three or more characters reach the link table, so only they set the triple bit
  // that Walk tests.
  if (key.size() > 2) Set(tripleFilter_, TripleKey(key[0], key[1], key[2]));
  opens_[key[0]] = true;

  PairSlot& pair = pairs_.Find(PairKey(key[0], key[1]));
  std::uint64_t* link = &pair.link;
  if (!(*link & kNodeMask)) *link |= NewNode();
  for (std::size_t i = 2; i < key.size(); ++i) {
    *link |= kHasChildren;
    link = &links_.Find((*link & kNodeMask) << 21 | key[i]).link;
    if (!(*link & kNodeMask)) *link |= NewNode();
  }
  // For a duplicate key the first output stays.
  if (*link & kEnds) return;
  *link |= kEnds;
  // A two-character phrase whose output is at most kInline bytes keeps it in the pair slot, so
  // Walk finds it without reading phrases_.
  if (key.size() == 2 && output.size() <= kInline) {
    std::memcpy(pair.output, output.data(), output.size());
    pair.outLength = static_cast<std::uint8_t>(output.size());
  } else {
    // outputs_ always ends in eight zero bytes: they are dropped, the output is appended, and they
    // are put back, so they always follow the last output.
    outputs_.resize(outputs_.size() - 8);
    phrases_[*link & kNodeMask] = {static_cast<std::uint32_t>(outputs_.size()),
                                   static_cast<std::uint32_t>(output.size())};
    outputs_ += output;
    outputs_.append(8, '\0');
  }
}

Utf8Trie::Match Utf8Trie::PhraseAt(std::uint64_t link, std::size_t length) const {
  const Phrase& phrase = phrases_[link & kNodeMask];
  return {length, outputs_.data() + phrase.offset, phrase.length};
}

// The longest match wins: with keys "ab" and "abcd", text "abce" reaches c's node, finds no link
// for e, and returns the "ab" match.
Utf8Trie::Match Utf8Trie::Walk(const unsigned char* p, const unsigned char* end) const {
  char32_t first, second, third;
  const unsigned n1 = NextChar(p, end, &first);
  if (!n1) return {};
  const unsigned n2 = NextChar(p + n1, end, &second);
  if (!n2) return {};
  const PairSlot* pair = pairs_.Get(PairKey(first, second));
  if (!pair) return {};
  const unsigned char* q = p + n1 + n2;
  Match best{};
  if (pair->link & kEnds)
    best = pair->outLength ? Match{n1 + n2, pair->output, pair->outLength}
                           : PhraseAt(pair->link, n1 + n2);
  if (!(pair->link & kHasChildren)) return best;
  const unsigned n3 = NextChar(q, end, &third);
  // A clear filter bit proves that no key begins with these three characters, which spares the
  // link lookup.
  if (!n3 || !Test(tripleFilter_, TripleKey(first, second, third))) return best;
  std::uint64_t link = pair->link;
  char32_t c = third;
  for (unsigned n = n3;;) {
    const LinkSlot* slot = links_.Get((link & kNodeMask) << 21 | c);
    if (!slot) return best;
    link = slot->link;
    q += n;
    if (link & kEnds) best = PhraseAt(link, static_cast<std::size_t>(q - p));
    if (!(link & kHasChildren)) return best;
    n = NextChar(q, end, &c);
    if (!n) return best;
  }
}

}  // namespace orvela
