/*
 * PhraseDictionary keeps every key and value in one code-point pool indexed by spans. It adds a
 * hash table of keys, a table of the longest key each leading pair of characters begins, and
 * per-code-point bit sets, so most lookups end without hashing. It is built from entries, or read
 * back from the arrays Save writes. ConvertText normalizes, cuts the text into segments at the
 * segmentation dictionary's longest matches, and runs each segment through every step of
 * ConvertStep in order.
 */
#include "conversion/chinese/phrase_chain.h"

#include <algorithm>
#include <bit>
#include <unordered_map>

#include "conversion/chinese/ideographic_description.h"

namespace orvela {

namespace {
// One bit per code point: 0x110000 code points over 64-bit words is 17408 words.
constexpr std::size_t kBitWords = 0x110000 / 64;

// A pair's first slot in a table of `size` (a power of two) slots.
std::uint64_t PairSlot(std::uint64_t pair, std::size_t size) {
  // Multiplies, keeps the bits above the low 32, then masks to the table size.
  return (pair * 0x9E3779B97F4A7C15u >> 32) & (size - 1);
}
}  // namespace

PhraseDictionary::PhraseDictionary(std::vector<DictionaryEntry> entries)
    : entries_(std::move(entries)),
      opensLong_(kBitWords, 0),
      inLong_(kBitWords, 0),
      hasOne_(kBitWords, 0) {
  // Code points past Unicode's range are never marked, and Test never finds them.
  auto set = [](Bits& bits, char32_t c) {
    if (c < 0x110000) bits[c / 64] |= std::uint64_t{1} << (c % 64);
  };
  std::vector<char32_t> pool;
  std::vector<Span> spans;
  spans.reserve(entries_.size());
  for (const DictionaryEntry& e : entries_) {
    // Each key is followed at once by its value. For example, ("ab","x") then ("c","yz") give the
    // pool a b x c y z and the spans {0,2,2,1} and {3,1,4,2}.
    spans.push_back({static_cast<std::uint32_t>(pool.size()),
                     static_cast<std::uint32_t>(e.key.size()),
                     static_cast<std::uint32_t>(pool.size() + e.key.size()),
                     static_cast<std::uint32_t>(e.value.size())});
    pool.insert(pool.end(), e.key.begin(), e.key.end());
    pool.insert(pool.end(), e.value.begin(), e.value.end());
    maxLength_ = std::max(maxLength_, e.key.size());
    if (e.key.size() == 1) {
      set(hasOne_, e.key[0]);
    } else {
      set(opensLong_, e.key[0]);
      for (char32_t c : e.key) set(inLong_, c);
    }
  }
  // For each first-two-character pair, the greatest length of the keys it begins.
  std::unordered_map<std::uint64_t, std::size_t> longestFrom;
  for (const DictionaryEntry& e : entries_)
    if (e.key.size() > 1 && e.key[0] < 0x110000 && e.key[1] < 0x110000) {
      std::size_t& longest = longestFrom[PairOf(e.key[0], e.key[1])];
      longest = std::max(longest, e.key.size());
    }
  // At least twice the count plus one, rounded to a power of two: 3 pairs give 8 slots. The table
  // stays under half full, and an empty slot always ends a probe.
  longest_.assign(std::bit_ceil(2 * longestFrom.size() + 1), 0);
  for (const auto& [pair, length] : longestFrom)
    for (std::uint64_t slot = PairSlot(pair, longest_.size());;
         slot = (slot + 1) & (longest_.size() - 1))
      if (!longest_[slot]) {
        // pair + 1 keeps a filled slot from ever being 0. The length is capped at 255 to fit in
        // the low 8 bits.
        longest_[slot] = (pair + 1) << 8 | std::min<std::size_t>(length, 255);
        break;
      }
  pool_.append(pool.begin(), pool.end());
  spans_.append(spans.begin(), spans.end());
  // Same sizing as longest_, but never below 16 slots, so an empty dictionary still has empty
  // slots.
  table_.assign(std::max<std::size_t>(16, std::bit_ceil(2 * spans.size() + 1)), 0);
  const std::uint64_t mask = table_.size() - 1;
  // The first entry of a key wins, as OpenCC's dictionaries have it.
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const std::u32string_view key = View(spans[i].keyAt, spans[i].keyLength);
    for (std::uint64_t slot = HashOf(key) & mask;; slot = (slot + 1) & mask) {
      const std::uint32_t at = table_[slot];
      if (!at) {
        // Stores index + 1, since 0 marks an empty slot.
        table_[slot] = static_cast<std::uint32_t>(i + 1);
        break;
      }
      // A later entry with the same key is not stored, so Find returns the first one.
      if (View(spans[at - 1].keyAt, spans[at - 1].keyLength) == key) break;
    }
  }
}

std::uint64_t PhraseDictionary::HashOf(std::u32string_view key) {
  std::uint64_t h = 0x9E3779B97F4A7C15u;
  for (const char32_t c : key) {
    h = (h ^ c) * 0xFF51AFD7ED558CCDu;
    h ^= h >> 29;
  }
  return h;
}

std::size_t PhraseDictionary::LongestFrom(char32_t first, char32_t second) const {
  // Such pairs were never stored, and PairOf could not hold them in 21 bits each.
  if (first >= 0x110000 || second >= 0x110000) return 0;
  const std::uint64_t pair = PairOf(first, second), mask = longest_.size() - 1;
  for (std::uint64_t slot = PairSlot(pair, longest_.size());; slot = (slot + 1) & mask) {
    const std::uint64_t v = longest_[slot];
    // Reaching an empty slot means no key of several characters begins with this pair.
    if (!v) return 0;
    if (v >> 8 == pair + 1) return v & 0xFF;
  }
}

const PhraseDictionary::Span* PhraseDictionary::Find(std::u32string_view key) const {
  const std::uint64_t mask = table_.size() - 1;
  for (std::uint64_t slot = HashOf(key) & mask;; slot = (slot + 1) & mask) {
    const std::uint32_t at = table_[slot];
    if (!at) return nullptr;
    const Span& s = spans_[at - 1];
    if (View(s.keyAt, s.keyLength) == key) return &s;
  }
}

const std::vector<DictionaryEntry>& PhraseDictionary::Entries() const {
  // A dictionary read back by Load has no entries_, so they are rebuilt from the spans once;
  // call_once makes concurrent first calls safe.
  std::call_once(entriesMade_, [&] {
    if (!entries_.empty()) return;
    entries_.reserve(spans_.size());
    for (const Span& s : spans_)
      entries_.push_back({std::u32string(View(s.keyAt, s.keyLength)),
                          std::u32string(View(s.valueAt, s.valueLength))});
  });
  return entries_;
}

// Load reads these arrays in exactly this order.
void PhraseDictionary::Save(PlainWriter& out) const {
  out.Put(pool_);
  out.Put(spans_);
  out.Put(table_);
  out.Put(longest_);
  out.Put(opensLong_);
  out.Put(inLong_);
  out.Put(hasOne_);
  out.Put(std::uint64_t{maxLength_});
}

std::unique_ptr<PhraseDictionary> PhraseDictionary::Load(PlainReader& in) {
  std::unique_ptr<PhraseDictionary> d(new PhraseDictionary);
  std::uint64_t maxLength = 0;
  // Any array that is cut short means the cache holds no whole dictionary.
  if (!in.Get(d->pool_) || !in.Get(d->spans_) || !in.Get(d->table_) || !in.Get(d->longest_) ||
      !in.Get(d->opensLong_) || !in.Get(d->inLong_) || !in.Get(d->hasOne_) || !in.Get(maxLength))
    return nullptr;
  d->maxLength_ = maxLength;
  // Every lookup stays within the arrays: spans within the pool, entries within spans, and
  // an empty slot where every probe ends.
  const std::size_t pool = d->pool_.size(), spans = d->spans_.size();
  // The masks need power-of-two sizes, so empty arrays are rejected too. Test indexes up to
  // kBitWords, and LongestFrom's probe stops only at an empty slot.
  bool bad =
      d->opensLong_.size() != kBitWords || d->inLong_.size() != kBitWords ||
      d->hasOne_.size() != kBitWords || !std::has_single_bit(d->table_.size()) ||
      !std::has_single_bit(d->longest_.size()) ||
      std::find(d->longest_.begin(), d->longest_.end(), std::uint64_t{0}) == d->longest_.end();
  // These sums are done in 64 bits so that a sum of uint32 values cannot wrap past the check.
  for (const Span& s : d->spans_)
    bad |= std::uint64_t{s.keyAt} + s.keyLength > pool ||
           std::uint64_t{s.valueAt} + s.valueLength > pool;
  std::size_t empty = 0;
  for (const std::uint32_t at : d->table_) {
    // A stored value is at most the span count, so the at - 1 used in Find is a valid index.
    bad |= at > spans;
    empty += at == 0;
  }
  if (bad || !empty) return nullptr;
  return d;
}

std::optional<PhraseDictionary::Match> PhraseDictionary::LongestPrefix(
    std::u32string_view text) const {
  if (text.empty()) return std::nullopt;
  // Tries lengths from the pair's longest key down to 2, then length 1. For "abcd" with longest 3
  // from (a,b), it checks "abc", then "ab", then "a".
  if (text.size() > 1 && OpensLongKey(text[0]))
    for (std::size_t n = std::min(LongestFrom(text[0], text[1]), text.size()); n > 1; --n)
      if (const Span* s = Find(text.substr(0, n)))
        return Match{n, View(s->valueAt, s->valueLength)};
  // The bit set settles most single characters without hashing.
  if (!Test(hasOne_, text[0])) return std::nullopt;
  const Span* s = Find(text.substr(0, 1));
  if (!s) return std::nullopt;
  return Match{1, View(s->valueAt, s->valueLength)};
}

std::u32string ConvertStep(const std::vector<const PhraseDictionary*>& group,
                           std::u32string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::optional<PhraseDictionary::Match> match;
    // The first dictionary with any match wins, even when a later one has a longer key.
    for (const PhraseDictionary* dict : group)
      if ((match = dict->LongestPrefix(text.substr(i)))) break;
    if (match) {
      out += match->value;
      i += match->length;
    } else {
      // IdsLength is 0 when no sequence begins here, so one character is copied.
      const std::size_t n = std::max<std::size_t>(IdsLength(text.substr(i)), 1);
      out += text.substr(i, n);
      i += n;
    }
  }
  return out;
}

std::u32string ConvertSegment(const ConversionChain& chain, std::u32string_view segment) {
  std::u32string text(segment);
  // Each step reads the previous step's output, not the original segment.
  for (const auto& group : chain.steps) text = ConvertStep(group, text);
  return text;
}

std::u32string Normalize(const ConversionChain& chain, std::u32string_view text) {
  if (!chain.normalization) return std::u32string(text);
  // Run as a one-dictionary step, so description sequences are copied whole.
  return ConvertStep({chain.normalization}, text);
}

std::u32string ConvertText(const ConversionChain& chain, std::u32string_view original) {
  const std::u32string normalized = Normalize(chain, original);
  const std::u32string_view text = normalized;
  // Characters that begin no key gather into one segment until the next key; a description
  // sequence among them stays whole.
  std::u32string out;
  // Start of the run of unmatched characters not yet written out.
  std::size_t pending = 0;
  auto flush = [&](std::size_t end) {
    if (end > pending) out += ConvertSegment(chain, text.substr(pending, end - pending));
  };
  for (std::size_t i = 0; i < text.size();) {
    std::optional<PhraseDictionary::Match> match =
        chain.segmentation->LongestPrefix(text.substr(i));
    if (!match) {
      // An unmatched character, or a whole description sequence, joins the pending run.
      i += std::max<std::size_t>(IdsLength(text.substr(i)), 1);
      continue;
    }
    // The pending run converts as its own segment before the match. If "AB" is a key, "xABy" gives
    // the segments "x", "AB" and "y".
    flush(i);
    out += ConvertSegment(chain, text.substr(i, match->length));
    i += match->length;
    pending = i;
  }
  // Whatever unmatched run is left at the end of the text.
  flush(text.size());
  return out;
}

}  // namespace orvela
