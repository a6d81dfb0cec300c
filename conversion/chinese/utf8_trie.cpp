/*
 * Builds a trie of phrase keys over code points and finds the longest key at a position in UTF-8
 * bytes. A key's first two characters pick a slot in an open-addressing pair table, and each later
 * character a slot in a link table keyed by parent node and character; a link word holds the key,
 * a node number and end and children flags. Outputs of two-character keys that fit stay in the
 * pair slot, the rest in one padded string indexed through the node. Bit filters over pairs,
 * triples and key heads let Walk turn most positions away before reading a table.
 */
#include "conversion/chinese/utf8_trie.h"

#include <algorithm>
#include <stdexcept>

#include "conversion/encodings/utf8_chars.h"

namespace orvela {

namespace {
// A code point fits in 21 bits, so two take 42 bits and TripleKey's three 63, with no two keys
// alike.
constexpr std::uint64_t PairKey(char32_t first, char32_t second) {
  return std::uint64_t{first} << 21 | second;
}

constexpr std::uint64_t TripleKey(char32_t first, char32_t second, char32_t third) {
  return PairKey(first, second) << 21 | third;
}

// The three-byte character at the lowest bytes of `bytes`, as LoadLittle64 reads them.
constexpr char32_t Decode3(std::uint64_t bytes) {
  return static_cast<char32_t>((bytes & 0x0F) << 12 | (bytes >> 2 & 0xFC0) | (bytes >> 16 & 0x3F));
}

// The character at q, as DecodeUtf8 reads it, with hanzi read inline; 0 at the end.
[[gnu::always_inline]] inline unsigned NextChar(const unsigned char* q, const unsigned char* end,
                                                char32_t* c) {
  // Fast path for three-byte characters; overlong forms and surrogates fall back to DecodeUtf8.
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
  // The hash's top bits pick the start: 16 slots and shift 60 leave 4 bits, 0 to 15. Probing stops
  // at an empty slot or the key.
  std::uint64_t slot = Hash(key) >> shift_;
  while (slots_[slot].link && slots_[slot].link >> kKeyShift != key) slot = (slot + 1) & mask_;
  return slots_[slot];
}

template <class Slot>
Slot& Utf8Trie::Table<Slot>::Find(std::uint64_t key) {
  // Grows before probing, even when the key is already there: with 16 slots and 8 used, 2 * 9 = 18
  // > 16 doubles it to 32. shift_ and mask_ change before reinserting because Probe reads them.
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
  // Ends because the table is never more than half full, so an empty slot always follows.
  for (std::uint64_t slot = Hash(key) >> shift_;; slot = (slot + 1) & mask_) {
    const Slot& s = slots_[slot];
    if (!s.link) return nullptr;
    if (s.link >> kKeyShift == key) return &s;
  }
}

// About 64 bits per key, rounded up to a power of two between 2^12 and 2^21: 1000 keys give
// bit_width(64000) = 16, so 65536 bits in 1024 words and shift 48.
Utf8Trie::Bits::Bits(std::size_t keys)
    : shift_(64 -
             static_cast<unsigned>(std::clamp<std::size_t>(std::bit_width(keys * 64), 12, 21))),
      words_((std::size_t{1} << (64 - shift_)) / 64, 0) {}

Utf8Trie::Utf8Trie(std::size_t keys)
    : opens_(0x110000, false),
      headFilter_(keys),
      tripleFilter_(keys),
      pairKeyFilter_(keys),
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
  // A key shorter than kHeadBytes cannot enter the head filter, so the filter is switched off and
  // Filter hands out no words.
  if (utf8.size() < kHeadBytes)
    filtered_ = false;
  else
    headFilter_.Set(ShortHead(p, p + utf8.size()));
  if (key.size() > 2)
    tripleFilter_.Set(TripleKey(key[0], key[1], key[2]));
  else
    pairKeyFilter_.Set(PairKey(key[0], key[1]));
  opens_[key[0]] = true;

  PairSlot& pair = pairs_.Find(PairKey(key[0], key[1]));
  std::uint64_t* link = &pair.link;
  // Node bits of zero mean no node yet; one is made at first use.
  if (!(*link & kNodeMask)) *link |= NewNode();
  for (std::size_t i = 2; i < key.size(); ++i) {
    *link |= kHasChildren;
    link = &links_.Find((*link & kNodeMask) << 21 | key[i]).link;
    if (!(*link & kNodeMask)) *link |= NewNode();
  }
  // A key inserted twice keeps its first output.
  if (*link & kEnds) return;
  *link |= kEnds;
  if (key.size() == 2 && output.size() <= kInline) {
    std::memcpy(pair.output, output.data(), output.size());
    pair.outLength = static_cast<std::uint8_t>(output.size());
  } else {
    // outputs_ always ends in eight zero bytes, dropped and appended again around each output, so
    // eight bytes can be copied from the start of any output.
    outputs_.resize(outputs_.size() - 8);
    phrases_[*link & kNodeMask] = {static_cast<std::uint32_t>(outputs_.size()),
                                   static_cast<std::uint32_t>(output.size())};
    outputs_ += output;
    outputs_.append(8, '\0');
  }
}

Utf8Trie::HeadFilter Utf8Trie::Filter() const {
  HeadFilter filter;
  filter.words_ = filtered_ ? headFilter_.words_.data() : nullptr;
  filter.shift_ = headFilter_.shift_;
  return filter;
}

Utf8Trie::Match Utf8Trie::PhraseAt(std::uint64_t link, std::size_t length) const {
  const Phrase& phrase = phrases_[link & kNodeMask];
  return {length, outputs_.data() + phrase.offset, phrase.length};
}

Utf8Trie::Match Utf8Trie::Walk(const unsigned char* p, const unsigned char* end) const {
  char32_t first, second, third;
  unsigned n2;  // the bytes of the first two characters
  if (end - p >= 8 && (LoadLittle64(p) & 0xC0C0F0C0C0F0u) == 0x8080E08080E0u) {
    // Two hanzi: read at once. Below U+0800 they are overlong forms, no characters.
    const std::uint64_t eight = LoadLittle64(p);
    first = Decode3(eight);
    second = Decode3(eight >> 24);
    if (std::min(first, second) < 0x800) return {};
    n2 = 6;
  } else {
    const unsigned n1 = NextChar(p, end, &first);
    if (!n1) return {};
    const unsigned n = NextChar(p + n1, end, &second);
    if (!n) return {};
    n2 = n1 + n;
  }
  // Most pairs that begin a key are neither a key nor the beginning of a longer key
  // that the text goes on with: the filters say so before the pair's slot, far off in
  // memory, is read.
  const unsigned char* q = p + n2;
  const unsigned n3 = NextChar(q, end, &third);
  // Two-character keys set pairKeyFilter_ and longer ones tripleFilter_, so if neither filter
  // holds these characters, no key starts here.
  const bool longer = n3 && tripleFilter_.Test(TripleKey(first, second, third));
  if (!longer && !pairKeyFilter_.Test(PairKey(first, second))) return {};
  const PairSlot* pair = pairs_.Get(PairKey(first, second));
  if (!pair) return {};
  const std::uint64_t ends = pair->link & kEnds;
  Match best{ends ? n2 : 0, pair->output, pair->outLength};
  // A pair slot whose inline length is zero takes its output from the node's phrase record.
  if (ends && !pair->outLength) best = PhraseAt(pair->link, n2);
  if (!longer || !(pair->link & kHasChildren)) return best;
  std::uint64_t link = pair->link;
  char32_t c = third;
  // Each node that ends a key replaces best, so the longest key wins; the walk stops at a missing
  // link, a node without children, or where NextChar finds no character.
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
