/*
 * Builds and queries a trie that maps sequences of unit codes to output bytes and finds the
 * longest key starting at a point of the text. Insert marks each key in hash-bit filters and the
 * opens_ bitmap, then threads it through pairs_, keyed by the first two codes, and links_, keyed
 * by a parent node and the next code. A two-unit key keeps an output of up to seven bytes in its
 * pair slot; other outputs live in outputs_, reached through phrases_ by node. Walk decodes units
 * with Units, asks the filters, then follows links, keeping the last node where a key ends.
 */
#include "conversion/chinese/phrase_trie.h"

#include <bit>
#include <stdexcept>
#include <type_traits>

#include "conversion/chinese/gbk_units.h"
#include "conversion/chinese/utf8_units.h"

namespace orvela {

namespace {
// Codes take 21 bits at most.
constexpr std::uint64_t PairKey(std::uint32_t first, std::uint32_t second) {
  // PairKey(1, 2) is 2^21 + 2, a 42-bit value that fits above the 22 low bits a link keeps for
  // node and flags.
  return std::uint64_t{first} << 21 | second;
}

constexpr std::uint64_t TripleKey(std::uint32_t first, std::uint32_t second, std::uint32_t third) {
  return PairKey(first, second) << 21 | third;
}
}  // namespace

template <class Units>
template <class Slot>
PhraseTrie<Units>::Table<Slot>::Table() : slots_(16), shift_(60), mask_(15) {}

// Linear probing that stops at the key's slot or at the first empty one; it ends only because Find
// keeps an empty slot.
template <class Units>
template <class Slot>
Slot& PhraseTrie<Units>::Table<Slot>::Probe(std::uint64_t key) {
  std::uint64_t slot = Hash(key) >> shift_;
  while (slots_[slot].link && slots_[slot].link >> kKeyShift != key) slot = (slot + 1) & mask_;
  return slots_[slot];
}

template <class Units>
template <class Slot>
Slot& PhraseTrie<Units>::Table<Slot>::Find(std::uint64_t key) {
  // With 16 slots and used_ 8, 2 * 9 > 16, so the table doubles to 32, shift_ drops to 59 to take
  // one more hash bit, and every old slot, output included, is placed again.
  if (2 * (used_ + 1) > slots_.size()) {
    // Half full at most, so that a lookup seldom reads a second slot.
    PlainArray<Slot> old(2 * slots_.size());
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

template <class Units>
template <class Slot>
const Slot* PhraseTrie<Units>::Table<Slot>::Get(std::uint64_t key) const {
  // An empty slot means the key is absent, so the loop needs at least one empty slot, which Find's
  // growth and Load's used_ < size check keep.
  for (std::uint64_t slot = Hash(key) >> shift_;; slot = (slot + 1) & mask_) {
    const Slot& s = slots_[slot];
    if (!s.link) return nullptr;
    if (s.link >> kKeyShift == key) return &s;
  }
}

template <class Units>
template <class Slot>
void PhraseTrie<Units>::Table<Slot>::Save(PlainWriter& out) const {
  out.Put(slots_);
}

template <class Units>
template <class Slot>
bool PhraseTrie<Units>::Table<Slot>::Load(PlainReader& in, std::size_t nodes) {
  if (!in.Get(slots_)) return false;
  const std::size_t size = slots_.size();
  // A power of two of 16 slots at least, with an empty one where every probe ends.
  if (size < 16 || !std::has_single_bit(size)) return false;
  used_ = 0;
  bool bad = false;  // summed without a branch: the loop runs at the speed of memory
  for (const Slot& s : slots_) {
    used_ += s.link != 0;
    bad |= (s.link & kNodeMask) >= nodes;  // an empty slot's node is 0
    if constexpr (std::is_same_v<Slot, PairSlot>) bad |= s.outLength > kInline;
  }
  // With used_ equal to size there is no empty slot, and Get would not end on an absent key.
  if (bad || used_ >= size) return false;
  shift_ = 64 - static_cast<unsigned>(std::countr_zero(size));
  mask_ = size - 1;
  return true;
}

// About 64 bits a key, rounded to a power of two between 2^12 and 2^21: 1000 keys give
// bit_width(64000) = 16, so 65536 bits, 1024 words and shift_ 48.
template <class Units>
PhraseTrie<Units>::Bits::Bits(std::size_t keys)
    : shift_(64 -
             static_cast<unsigned>(std::clamp<std::size_t>(std::bit_width(keys * 64), 12, 21))),
      words_((std::size_t{1} << (64 - shift_)) / 64, 0) {}

template <class Units>
void PhraseTrie<Units>::Bits::Save(PlainWriter& out) const {
  out.Put(words_);
}

template <class Units>
bool PhraseTrie<Units>::Bits::Load(PlainReader& in) {
  if (!in.Get(words_)) return false;
  const std::size_t bits = words_.size() * 64;
  if (bits < (1u << 12) || bits > (1u << 21) || !std::has_single_bit(bits)) return false;
  shift_ = 64 - static_cast<unsigned>(std::countr_zero(bits));
  return true;
}

// phrases_ starts with node 0's entry, and outputs_ with the eight spare bytes that Insert moves
// behind each new output.
template <class Units>
PhraseTrie<Units>::PhraseTrie(std::size_t keys)
    : opens_((Units::kCodes + 63) / 64, 0),
      headFilter_(keys),
      tripleFilter_(keys),
      pairKeyFilter_(keys),
      phrases_(1),
      outputs_(8, '\0') {}

template <class Units>
PhraseTrie<Units>::PhraseTrie()
    : headFilter_(0), tripleFilter_(0), pairKeyFilter_(0), phrases_(1), outputs_(8, '\0') {}

template <class Units>
std::uint32_t PhraseTrie<Units>::NewNode() {
  // A node number must fit the 20 node bits of a link; each node gets a phrases_ entry, so
  // phrases_ stays indexed by node.
  if (nodes_ > kNodeMask) throw std::length_error("PhraseTrie: too many nodes");
  phrases_.emplace_back();
  return static_cast<std::uint32_t>(nodes_++);
}

template <class Units>
void PhraseTrie<Units>::Insert(std::span<const std::uint32_t> key, std::string_view bytes,
                               std::string_view output) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  // Zero or less means the key covers a whole head, one means it is one byte short; any more turns
  // the head filter off for the whole trie.
  const std::ptrdiff_t missing = kHeadBytes - static_cast<std::ptrdiff_t>(bytes.size());
  if (missing <= 0) {
    headFilter_.Set(ShortHead(p, p + bytes.size()));
  } else if (missing == 1) {
    // A key one byte short of a head (s2t's "PN结" in UTF-8): every head it may begin.
    unsigned char head[8] = {};
    std::memcpy(head, p, bytes.size());
    for (unsigned next = 0; next < 256; ++next) {
      head[bytes.size()] = static_cast<unsigned char>(next);
      headFilter_.Set(Head(head));
    }
  } else {
    filtered_ = false;
  }
  // Walk reads the pair's slot only when one of these filters lets it through; key[1] needs the
  // two units Insert requires.
  if (key.size() > 2)
    tripleFilter_.Set(TripleKey(key[0], key[1], key[2]));
  else
    pairKeyFilter_.Set(PairKey(key[0], key[1]));
  opens_[key[0] / 64] |= std::uint64_t{1} << (key[0] % 64);

  // pair stays valid through the loop, since only links_ grows there and link is taken again after
  // each Find.
  PairSlot& pair = pairs_.Find(PairKey(key[0], key[1]));
  std::uint64_t* link = &pair.link;
  if (!(*link & kNodeMask)) *link |= NewNode();
  for (std::size_t i = 2; i < key.size(); ++i) {
    *link |= kHasChildren;
    link = &links_.Find((*link & kNodeMask) << 21 | key[i]).link;
    if (!(*link & kNodeMask)) *link |= NewNode();
  }
  // Returning before any output is written keeps the first output of a duplicate key.
  if (*link & kEnds) return;
  *link |= kEnds;
  // Seven bytes followed by outLength give eight readable bytes within the slot, the same room
  // outputs_ leaves after each output.
  if (key.size() == 2 && output.size() <= kInline) {
    // An empty output may come with no pointer at all, which memcpy may not be given.
    if (!output.empty()) std::memcpy(pair.output, output.data(), output.size());
    pair.outLength = static_cast<std::uint8_t>(output.size());
  } else {
    // From the initial eight zeros, output "abc" gets offset 0 and outputs_ ends 11 bytes long,
    // padding included.
    outputs_.resize(outputs_.size() - 8);
    phrases_[*link & kNodeMask] = {static_cast<std::uint32_t>(outputs_.size()),
                                   static_cast<std::uint32_t>(output.size())};
    outputs_.append(output.begin(), output.end());
    outputs_.append(8, '\0');
  }
}

template <class Units>
void PhraseTrie<Units>::Save(PlainWriter& out) const {
  out.Put(opens_);
  out.Put(filtered_);
  headFilter_.Save(out);
  tripleFilter_.Save(out);
  pairKeyFilter_.Save(out);
  // The phrases first: the tables' nodes are checked against them.
  out.Put(phrases_);
  out.Put(outputs_);
  pairs_.Save(out);
  links_.Save(out);
}

template <class Units>
std::optional<PhraseTrie<Units>> PhraseTrie<Units>::Load(PlainReader& in) {
  PhraseTrie t;
  if (!in.Get(t.opens_) || (!t.opens_.empty() && t.opens_.size() != (Units::kCodes + 63) / 64) ||
      !in.Get(t.filtered_) || !t.headFilter_.Load(in) || !t.tripleFilter_.Load(in) ||
      !t.pairKeyFilter_.Load(in) || !in.Get(t.phrases_) || !in.Get(t.outputs_))
    return std::nullopt;
  t.nodes_ = t.phrases_.size();
  // Node 0 must exist and no node may pass the 20 node bits; outputs_ must still hold its trailing
  // eight bytes.
  if (t.nodes_ == 0 || t.nodes_ > kNodeMask + 1 || t.outputs_.size() < 8) return std::nullopt;
  // Each output with eight bytes readable after its start.
  bool bad = false;
  for (const Phrase& p : t.phrases_)
    bad |= std::size_t{p.offset} + p.length + 8 > t.outputs_.size();
  if (bad || !t.pairs_.Load(in, t.nodes_) || !t.links_.Load(in, t.nodes_)) return std::nullopt;
  return t;
}

template <class Units>
typename PhraseTrie<Units>::HeadFilter PhraseTrie<Units>::Filter() const {
  HeadFilter filter;
  // A null words_ lets MayMatch pass everything; otherwise the pointer is into this trie's
  // headFilter_ array and holds only as long as that array does.
  filter.words_ = filtered_ ? headFilter_.words_.data() : nullptr;
  filter.shift_ = headFilter_.shift_;
  return filter;
}

template <class Units>
typename PhraseTrie<Units>::Match PhraseTrie<Units>::PhraseAt(std::uint64_t link,
                                                              std::size_t length) const {
  const Phrase& phrase = phrases_[link & kNodeMask];
  return {length, outputs_.data() + phrase.offset, phrase.length};
}

template <class Units>
typename PhraseTrie<Units>::Match PhraseTrie<Units>::Walk(const unsigned char* p,
                                                          const unsigned char* end) const {
  std::uint32_t first, second, third;
  const unsigned n2 = Units::FirstTwo(p, end, &first, &second);  // their bytes
  if (!n2) return {};
  // Most pairs that begin a key are neither a key nor the beginning of a longer key
  // that the text goes on with: the filters say so before the pair's slot, far off in
  // memory, is read.
  const unsigned char* q = p + n2;
  const unsigned n3 = Units::Code(q, end, &third);
  // When there is no third unit or no key begins with these three, only a two-unit key can match,
  // and the pair filter alone decides.
  const bool longer = n3 && tripleFilter_.Test(TripleKey(first, second, third));
  if (!longer && !pairKeyFilter_.Test(PairKey(first, second))) return {};
  const PairSlot* pair = pairs_.Get(PairKey(first, second));
  if (!pair) return {};
  const std::uint64_t ends = pair->link & kEnds;
  // A length of 0 marks no match, whatever output points at.
  Match best{ends ? n2 : 0, pair->output, pair->outLength};
  if (ends && !pair->outLength) best = PhraseAt(pair->link, n2);
  if (!longer || !(pair->link & kHasChildren)) return best;
  std::uint64_t link = pair->link;
  std::uint32_t code = third;
  for (unsigned n = n3;;) {
    const LinkSlot* slot = links_.Get((link & kNodeMask) << 21 | code);
    if (!slot) return best;
    link = slot->link;
    q += n;
    // The length counts the bytes of every unit walked, so the last ending node seen gives the
    // longest match.
    if (link & kEnds) best = PhraseAt(link, static_cast<std::size_t>(q - p));
    if (!(link & kHasChildren)) return best;
    n = Units::Code(q, end, &code);
    if (!n) return best;
  }
}

// The members are defined only here, so these two Units types are the only ones that link.
template class PhraseTrie<GbkUnits>;
template class PhraseTrie<Utf8Units>;

}  // namespace orvela
