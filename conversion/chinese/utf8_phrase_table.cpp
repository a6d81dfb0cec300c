#include "conversion/chinese/utf8_phrase_table.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <unordered_set>

#include "conversion/encodings/codepage_chars.h"
#include "conversion/encodings/codepage_encoding.h"
#include "conversion/encodings/utf8_chars.h"

namespace orvela {

namespace {
constexpr std::uint64_t kOpensPhrase = std::uint64_t{1} << 40;   // it may begin a phrase
constexpr std::uint64_t kSensitive = std::uint64_t{1} << 41;     // its stretch needs the chain
constexpr std::uint64_t kOpensStepKey = std::uint64_t{1} << 42;  // so if a first-step key is here
constexpr std::uint64_t kNotClean = std::uint64_t{1} << 43;      // it may begin a key of some step
constexpr std::uint64_t kInvalid = std::uint64_t{1} << 44;       // a surrogate's three bytes
// What must be looked at before the entry's output is written: besides a phrase, and
// then besides the filter's word on a phrase.
constexpr std::uint64_t kLookBeyond = kSensitive | kOpensStepKey | kInvalid;
constexpr std::uint64_t kLook = kOpensPhrase | kLookBeyond;

std::uint64_t Output(char32_t c) {
  unsigned char bytes[4] = {};
  const unsigned n = EncodeUtf8(c, bytes);
  std::uint32_t v;
  std::memcpy(&v, bytes, 4);
  return v | std::uint64_t{n} << 32;
}

unsigned OutLength(std::uint64_t entry) {
  return entry >> 32 & 7;
}

inline void Put(unsigned char*& w, std::uint64_t entry) {
  const auto bytes = static_cast<std::uint32_t>(entry);
  std::memcpy(w, &bytes, 4);
  w += OutLength(entry);
}

unsigned Utf8Length(char32_t c) {
  return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// The first step's dictionaries other than the segmentation's, with long keys.
std::vector<const PhraseDictionary*> FirstStepOwn(const ConversionChain& chain) {
  std::vector<const PhraseDictionary*> own;
  if (!chain.steps.empty())
    for (const PhraseDictionary* dict : chain.steps[0])
      if (dict != chain.segmentation && dict->HasLongKeys()) own.push_back(dict);
  return own;
}

std::size_t KeyCount(const std::vector<const PhraseDictionary*>& dicts) {
  std::size_t keys = 0;
  for (const PhraseDictionary* dict : dicts) keys += dict->Entries().size();
  return keys;
}

// The character as the cp936 by-character table maps it, when cp936 holds it and its
// result; kNoChar otherwise.
char32_t ByTable(const ByteTable& table, char32_t c) {
  const std::uint32_t enc = Cp936Encoding().Of(c);
  if (!enc) return kNoChar;
  std::string out;
  ApplyByteTable(table, OutBytes(enc), out);
  const auto* b = reinterpret_cast<const unsigned char*>(out.data());
  if (out.size() == 1) return Cp936Chars().decode[TwoBytes(b[0], 0)];
  if (out.size() == 2) return Cp936Chars().decode[TwoBytes(b[0], b[1])];
  return kNoChar;
}
}  // namespace

Utf8PhraseTable::Utf8PhraseTable(const ConversionChain& chain) : Utf8PhraseTable(chain, nullptr) {}

Utf8PhraseTable::Utf8PhraseTable(const ConversionChain& chain, const ByteTable& byChar)
    : Utf8PhraseTable(chain, &byChar) {}

Utf8PhraseTable::~Utf8PhraseTable() = default;

Utf8PhraseTable::Utf8PhraseTable(const ConversionChain& chain, const ByteTable* byChar)
    : chain_(chain),
      bmp_(0x10000),
      segmentation_(byChar ? 0 : chain.segmentation->Entries().size()),
      firstStepKeys_(byChar ? 0 : KeyCount(FirstStepOwn(chain))) {
  // A character that no key of the chain holds keeps itself in every step, clean.
  std::unordered_set<char32_t> held;
  auto hold = [&](const PhraseDictionary* dict) {
    for (const DictionaryEntry& e : dict->Entries()) held.insert(e.key.begin(), e.key.end());
  };
  hold(chain.segmentation);
  for (const auto& group : chain.steps)
    for (const PhraseDictionary* dict : group) hold(dict);
  for (char32_t c = 0; c < 0x10000; ++c)
    bmp_[c] = Output(c) | ((c & 0xF800) == 0xD800 ? kInvalid : 0);

  auto alone = [&](char32_t c) { return ConvertSegment(chain, std::u32string(1, c)); };
  auto set = [&](char32_t c, std::uint64_t entry) {
    if (c < 0x10000)
      bmp_[c] = entry;
    else
      aboveBmp_[c] = entry;
  };

  if (byChar) {
    auto single = [&](char32_t c) {
      const std::u32string o = alone(c);
      if (o.size() != 1) throw std::logic_error("Utf8PhraseTable: a character became several");
      return Output(o[0]);
    };
    for (char32_t c = 0; c < 0x10000; ++c) {
      if ((c & 0xF800) == 0xD800) continue;
      if (const char32_t m = ByTable(*byChar, c); m != kNoChar)
        bmp_[c] = Output(m);
      else if (held.count(c))
        bmp_[c] = single(c);
    }
    for (char32_t c : held)
      if (c >= 0x10000) aboveBmp_[c] = single(c);
  } else {
    for (const auto& group : chain.steps)
      for (const PhraseDictionary* dict : group)
        if (dict->HasLongKeys())
          cutDistance_ = std::max(cutDistance_, static_cast<unsigned>(dict->MaxLength() - 1));

    // As in PhraseTable: between phrases a character goes through each step on its
    // own, except where a step has a key of several characters there. What is left: a
    // character that a step changes into one that a later step's long keys hold, and a
    // long key of a later step's own; the first step's own keys are looked up in the
    // text.
    auto flags = [&](char32_t c) {
      std::uint64_t f = 0;
      std::u32string x(1, c);
      bool changed = false;
      for (std::size_t k = 0; k < chain.steps.size(); ++k) {
        for (const PhraseDictionary* dict : chain.steps[k]) {
          if (dict->OpensLongKey(x[0]))
            f |= kNotClean | (dict == chain.segmentation ? 0 : k == 0 ? kOpensStepKey : kSensitive);
          if (changed && dict->InLongKey(x[0])) f |= kSensitive | kNotClean;
        }
        std::u32string y = ConvertStep(chain.steps[k], x);
        if (y.size() != 1) return f | kSensitive | kNotClean;
        changed = changed || y != x;
        x = y;
      }
      return f;
    };

    std::string out;
    for (const DictionaryEntry& entry : chain.segmentation->Entries()) {
      if (entry.key.size() < 2) continue;  // OpenCC's segmentation keys are phrases
      out.clear();
      AppendUtf8(ConvertSegment(chain, entry.key), out);
      segmentation_.Insert(entry.key, out);
      phrases_ = true;
      std::size_t in = 0;
      for (char32_t c : entry.key) in += Utf8Length(c);
      growth_ = std::max(growth_, static_cast<unsigned>((3 * out.size() + in - 1) / in));
    }
    for (const PhraseDictionary* dict : FirstStepOwn(chain))
      for (const DictionaryEntry& entry : dict->Entries())
        if (entry.key.size() >= 2) firstStepKeys_.Insert(entry.key, {});

    for (char32_t c : held) {
      const std::u32string o = alone(c);
      std::uint64_t e = (o.size() == 1 ? Output(o[0]) : Output(c)) | flags(c);
      if (segmentation_.Opens(c)) e |= kOpensPhrase;
      tracking_ = tracking_ || (e & (kSensitive | kOpensStepKey));
      set(c, e);
    }
  }

  asciiKept_ = true;
  for (char32_t c = 0; c < 0x80; ++c) asciiKept_ = asciiKept_ && bmp_[c] == Output(c);
  auto grow = [&](char32_t c, std::uint64_t e) {
    const unsigned in = Utf8Length(c);
    growth_ = std::max(growth_, (3 * OutLength(e) + in - 1) / in);
  };
  for (char32_t c = 0; c < 0x10000; ++c) grow(c, bmp_[c]);
  for (const auto& [c, e] : aboveBmp_) grow(c, e);
}

std::uint64_t Utf8PhraseTable::EntryOf(char32_t c) const {
  if (c < 0x10000) return bmp_[c];
  const auto found = aboveBmp_.find(c);
  return found != aboveBmp_.end() ? found->second : Output(c);
}

bool Utf8PhraseTable::NeedsChain(std::uint64_t entry, const unsigned char* p,
                                 const unsigned char* end) const {
  return (entry & kSensitive) ||
         ((entry & kOpensStepKey) && firstStepKeys_.LongestMatch(p, end).length);
}

// Converts from `from` (a cut: no key of any step reaches over it) through the
// character at `at`, up to the next cut, with the chain itself, into out: segmented
// first, since a key of one character of the segmentation is a segment of its own.
// Returns where it ended.
const unsigned char* Utf8PhraseTable::ConvertStretch(const unsigned char* from,
                                                     const unsigned char* at,
                                                     const unsigned char* end,
                                                     std::string& out) const {
  char32_t c;
  const unsigned char* to = at + DecodeUtf8(at, end, &c);
  for (unsigned clean = 0; to < end && clean < cutDistance_;) {
    const unsigned n = DecodeUtf8(to, end, &c);
    if (!n) break;  // bytes that are no character: a cut
    const std::uint64_t e = EntryOf(c);
    if ((e & kOpensPhrase) && segmentation_.LongestMatch(to, end).length) break;  // next segment
    clean = e & kNotClean ? 0 : clean + 1;
    to += n;
  }
  std::u32string text;
  for (const unsigned char* p = from; p < to;) {
    p += DecodeUtf8(p, end, &c);
    text.push_back(c);
  }
  AppendUtf8(ConvertText(chain_, text), out);
  return to;
}

template <bool kPhrases, bool kTracking>
void Utf8PhraseTable::Run(std::string_view utf8, std::string& out) const {
  auto p = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto end = p + utf8.size();
  // Room for every byte's longest output, and for an eight-byte write past the last.
  constexpr std::size_t kSlack = 16;
  const std::size_t used = out.size();
  out.resize(used + MostOut(utf8.size()) + kSlack);
  // Members copied: the writes through w may alias anything.
  unsigned char* start = reinterpret_cast<unsigned char*>(out.data());
  unsigned char* w = start + used;
  const std::uint64_t* const bmp = bmp_.data();
  const Utf8Trie::HeadFilter filter = segmentation_.Filter();
  const bool asciiKept = asciiKept_;
  const unsigned cutDistance = cutDistance_;
  // How many clean characters lead up to here, up to cutDistance: with that many, here
  // is a cut (where the chain may start again), as after a phrase or invalid bytes.
  // Otherwise the last cut is where the last character that was not clean stands.
  unsigned clean = cutDistance;
  const unsigned char* cut = p;
  std::size_t cutOut = used;
  auto count = [&](std::uint64_t e) {
    if (e & kNotClean) {
      if (clean == cutDistance) {
        cut = p;
        cutOut = static_cast<std::size_t>(w - start);
      }
      clean = 0;
    } else {
      clean = std::min(clean + 1, cutDistance);
    }
  };
  auto phrase = [&](const Utf8Trie::Match& m) {
    std::memcpy(w, m.output, m.outLength <= 8 ? 8 : m.outLength);
    w += m.outLength;
    p += m.length;
    clean = cutDistance;
  };
  std::string stretch;
  // Three bytes, hanzi and their punctuation, decoded inline. Anything below U+0800 is
  // an overlong form; a surrogate's entry says it is none.
  auto hanzi = [bmp](std::uint64_t eight) {
    const auto c =
        static_cast<char32_t>((eight & 0x0F) << 12 | (eight >> 2 & 0xFC0) | (eight >> 16 & 0x3F));
    return c < 0x800 ? kInvalid : bmp[c];
  };
  auto isHanzi = [](std::uint64_t eight) { return (eight & 0xC0C0F0) == 0x8080E0; };
  while (p < end) {
    if (end - p >= 8) {
      const std::uint64_t eight = LoadLittle64(p);
      if (isHanzi(eight)) {
        const std::uint64_t e = hanzi(eight);
        if (!(e & kLookBeyond)) {
          if (kPhrases && filter.MayMatch(eight)) {
            if (const Utf8Trie::Match m = segmentation_.Walk(p, end); m.length) {
              phrase(m);
              continue;
            }
          }
          if (kTracking) count(e);
          Put(w, e);
          p += 3;
          // Those that follow and begin no phrase, in a loop of their own.
          while (end - p >= 8) {
            const std::uint64_t next = LoadLittle64(p);
            if (!isHanzi(next)) break;
            const std::uint64_t f = hanzi(next);
            if ((f & kLookBeyond) || (kPhrases && filter.MayMatch(next))) break;
            if (kTracking) count(f);
            Put(w, f);
            p += 3;
          }
          continue;
        }
      } else if (!(eight & 0x80) && asciiKept) {
        const unsigned ascii = std::countr_zero(eight & 0x8080808080808080u) / 8;  // 8 if all
        std::memcpy(w, p, 8);
        p += ascii;
        w += ascii;
        clean = std::min(clean + ascii, cutDistance);
        continue;
      }
    }
    char32_t c;
    const unsigned n = DecodeUtf8(p, end, &c);
    const std::uint64_t e = n ? EntryOf(c) : kInvalid;
    if (e & kLook) {
      if (e & kInvalid) {
        *w++ = *p++;
        clean = cutDistance;
        continue;
      }
      if (e & kOpensPhrase) {
        if (const Utf8Trie::Match m = segmentation_.LongestMatch(p, end); m.length) {
          phrase(m);
          continue;
        }
      }
      if (kTracking && NeedsChain(e, p, end)) {
        if (clean == cutDistance) {
          cut = p;
          cutOut = static_cast<std::size_t>(w - start);
        }
        stretch.clear();
        const unsigned char* to = ConvertStretch(cut, p, end, stretch);
        const std::size_t need =
            cutOut + stretch.size() + MostOut(static_cast<std::size_t>(end - to)) + kSlack;
        if (need > out.size()) out.resize(need);
        start = reinterpret_cast<unsigned char*>(out.data());
        w = start + cutOut;
        std::memcpy(w, stretch.data(), stretch.size());
        w += stretch.size();
        p = to;
        clean = cutDistance;
        continue;
      }
    }
    if (kTracking) count(e);
    Put(w, e);
    p += n;
  }
  out.resize(static_cast<std::size_t>(w - start));
}

void Utf8PhraseTable::Apply(std::string_view utf8, std::string& out) const {
  if (tracking_)
    Run<true, true>(utf8, out);
  else if (phrases_)
    Run<true, false>(utf8, out);
  else
    Run<false, false>(utf8, out);
}

}  // namespace orvela
