#include "conversion/detect/encoding_guard.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

#include "conversion/detect/detector.h"
#include "conversion/detect/text_evidence.h"
#include "conversion/detect/utf8_scan.h"
#include "conversion/encodings/byte_count.h"
#include "conversion/encodings/byte_table.h"
#include "conversion/encodings/codepage_chars.h"
#include "conversion/encodings/encoding.h"
#include "conversion/encodings/table_cache.h"
#include "conversion/transcode/transcoder.h"

namespace orvela {

namespace {
// The code pages whose readings of a text are weighed against each other, in the
// order of Encodings().
std::vector<const Encoding*> CodePages() {
  std::vector<const Encoding*> pages;
  for (const Encoding* e : Encodings())
    if (e->chars) pages.push_back(e);
  return pages;
}

// The code page a text in `source` is most often mistaken for: the first other one.
const Encoding& Rival(const Encoding& source) {
  for (const Encoding* e : CodePages())
    if (*e != source) return *e;
  return source;
}

std::optional<std::string> ByteOrderMark(std::string_view text) {
  auto starts = [&](std::string_view mark) { return text.substr(0, mark.size()) == mark; };
  using namespace std::string_view_literals;
  if (starts("\xEF\xBB\xBF"sv)) return "UTF-8";
  if (starts("\xFF\xFE\0\0"sv) || starts("\0\0\xFE\xFF"sv)) return "UTF-32";
  if (starts("\xFF\xFE"sv) || starts("\xFE\xFF"sv)) return "UTF-16";
  return std::nullopt;
}

double Ratio(const HanziScore& score) {
  return score.hanzi ? static_cast<double>(score.common) / score.hanzi : 0;
}

// How many of the first `ascii` bytes of eight are line breaks.
unsigned LineBreaksIn(std::uint64_t eight, unsigned ascii) {
  std::uint64_t zero = BytesEqual(eight, '\n');
  if (ascii < 8) {
    std::uint64_t first = (std::uint64_t{1} << (8 * ascii)) - 1;
    if constexpr (std::endian::native == std::endian::big)
      first = ~(~std::uint64_t{0} >> (8 * ascii));
    zero &= first;
  }
  // One bit a break at the top of its byte: their sum lands in the top byte (no popcount
  // instruction on the baseline machine).
  return static_cast<unsigned>(((zero >> 7) * 0x0101010101010101ull) >> 56);
}

// The characters that make up most real text: GB2312's symbols and its first
// level of hanzi (3755 simplified characters by frequency of use), Big5's symbols
// and its common hanzi (5401 traditional characters).
const std::vector<bool>& CommonCharacters() {
  static const std::vector<bool> common = [] {
    std::vector<bool> set(0x10000, false);
    auto add = [&](const CodePageChars& chars, unsigned from, unsigned to, unsigned lowTrail) {
      for (unsigned code = from; code <= to; ++code) {
        if ((code & 0xFF) < lowTrail) continue;
        const char32_t c = chars.decode[TwoBytes(code >> 8, code & 0xFF)];
        if (c < 0x10000) set[c] = true;
      }
    };
    add(Cp936Chars(), 0xA1A1, 0xA9FE, 0xA1);
    add(Cp936Chars(), 0xB0A1, 0xD7F9, 0xA1);
    add(Cp950Chars(), 0xA140, 0xA3BF, 0x40);
    add(Cp950Chars(), 0xA440, 0xC67E, 0x40);
    return set;
  }();
  return common;
}

// Enough double-byte units to judge by, and how clear the verdict must be: real
// text reads as nearly all common characters; the wrong code page's reading of it
// as far fewer.
constexpr long kMinHanzi = 12;
constexpr double kOtherAtLeast = 0.85;
constexpr double kMargin = 0.2;
}  // namespace

HanziScore ScoreHanzi(std::string_view text, const Encoding& reading) {
  const CodePageChars& chars = reading.chars();
  const std::vector<bool>& common = CommonCharacters();
  HanziScore score;
  auto p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned a = p[i], b = i + 1 < n ? p[i + 1] : 0;
    const unsigned length = chars.UnitLength(a, b);
    if (length == 2) {
      const char32_t c = chars.decode[TwoBytes(a, b)];
      ++score.hanzi;
      score.common += c < 0x10000 && common[c];
    }
    i += length;
  }
  return score;
}

// Each scan takes the units it can judge from the bytes at p and says how many bytes
// it took; the rest (part of a character) waits for the next piece, or for the end.
namespace {
constexpr std::uint8_t kPair = 1, kInvalid = 2, kCommon = 4, kPrivate = 8;
// The unit's character class (CharacterClass) shifted to these bits.
constexpr unsigned kClassShift = 4;
constexpr std::uint8_t kSimplified = kSimplifiedBit << kClassShift,
                       kTraditional = kTraditionalBit << kClassShift,
                       kImplausible = kImplausibleBit << kClassShift;

bool PrivateUse(char32_t c) {
  return (c >= 0xE000 && c <= 0xF8FF) || (c >= 0xF0000 && c != kNoChar);
}

// Per code page, what each unit is: two bytes or one, no character, a common one, and its
// class as the detector weighs it.
struct UnitInfo {
  const CodePageChars* chars;
  PlainArray<std::uint8_t> info = {};  // 65536 of them, as the counts, made by the builder
  // The same as counts in five-bit fields (pairs, common, simplified, traditional,
  // implausible, line breaks) under the flags kInvalid and kPrivate, so that the counts of
  // several units are one sum.
  PlainArray<std::uint32_t> counts = {};
};

constexpr unsigned kFieldBits = 5;
constexpr std::uint32_t kField = (1u << kFieldBits) - 1;
constexpr unsigned kPairsAt = 0, kCommonAt = 5, kSimplifiedAt = 10, kTraditionalAt = 15,
                   kImplausibleAt = 20, kBreaksAt = 25;
constexpr std::uint32_t kInvalidFlag = 1u << 30, kPrivateFlag = 1u << 31;
// Units summed before a field could overflow; a sum adds at most four.
constexpr unsigned kUnitsPerFlush = kField - 4;

// The run of ASCII that leads the eight bytes at p, when it is longer than one byte: its
// length, its line breaks added to breaks; else 0 (a single byte goes as any unit).
[[gnu::always_inline]] inline unsigned AsciiRunAt(const unsigned char* p, std::size_t& breaks) {
  if (p[0] >= 0x80) return 0;
  std::uint64_t eight;
  std::memcpy(&eight, p, 8);
  const unsigned ascii = LeadingAscii(eight);
  if (ascii < 2) return 0;
  breaks += LineBreaksIn(eight, ascii);
  return ascii;
}

// Four units at p as if each were a pair: whether all four are pairs and none has one of
// flags, which the slow path must see; their counts summed into sum. The flags' carries run
// off the top, clear of the fields. Inline, with the sum apart: an optional returned through
// memory stalled every call.
[[gnu::always_inline]] inline bool FourPairs(const std::uint32_t* counts, const unsigned char* p,
                                             std::uint32_t flags, std::uint32_t& sum) {
  const std::uint32_t c0 = counts[LoadTwoBytes(p)], c1 = counts[LoadTwoBytes(p + 2)],
                      c2 = counts[LoadTwoBytes(p + 4)], c3 = counts[LoadTwoBytes(p + 6)];
  sum = c0 + c1 + c2 + c3;
  return (sum >> kPairsAt & kField) == 4 && !((c0 | c1 | c2 | c3) & flags);
}

std::uint32_t CountsOf(std::uint8_t f, bool lineBreak) {
  auto field = [&](std::uint8_t bit, unsigned at) { return (f & bit ? 1u : 0u) << at; };
  return field(kPair, kPairsAt) | field(kCommon, kCommonAt) | field(kSimplified, kSimplifiedAt) |
         field(kTraditional, kTraditionalAt) | field(kImplausible, kImplausibleAt) |
         (lineBreak ? 1u << kBreaksAt : 0) | (f & kInvalid ? kInvalidFlag : 0) |
         (f & kPrivate ? kPrivateFlag : 0);
}

const UnitInfo& InfoOf(const Encoding& encoding) {
  auto build = [](const CodePageChars& chars) {
    UnitInfo u{&chars};
    u.info.assign(65536, 0);
    u.counts.assign(65536, 0);
    const std::vector<bool>& common = CommonCharacters();
    for (unsigned a = 0; a < 0x100; ++a)
      for (unsigned b = 0; b < 0x100; ++b) {
        const char32_t c = chars.decode[TwoBytes(a, b)];
        std::uint8_t f = 0;
        if (chars.UnitLength(a, b) == 2)
          // A private-use character is a rare one here, not an impossible one: GBK's
          // user-defined area is text of its own code page (Big5's is weighed apart).
          f |= kPair | (c < 0x10000 && common[c] ? kCommon : 0) | (PrivateUse(c) ? kPrivate : 0) |
               (c == kNoChar    ? kImplausible
                : PrivateUse(c) ? 0
                                : CharacterClass(c) << kClassShift);
        if (a >= 0x80 && c == kNoChar) f |= kInvalid;
        u.info[TwoBytes(a, b)] = f;
        u.counts[TwoBytes(a, b)] = CountsOf(f, a == '\n');
      }
    return u;
  };
  auto cached = [&](const Encoding& e) {
    return CachedTable(
        std::string("units-") + std::string(e.id), "", [&] { return build(e.chars()); },
        [](const UnitInfo& u, PlainWriter& out) {
          out.Put(u.info);
          out.Put(u.counts);
        },
        [&](PlainReader& in) -> std::optional<UnitInfo> {
          UnitInfo u{&e.chars()};
          if (!in.Get(u.info) || !in.Get(u.counts) || u.info.size() != 65536 ||
              u.counts.size() != 65536)
            return std::nullopt;
          return u;
        });
  };
  static const std::vector<UnitInfo> infos = [&] {
    std::vector<UnitInfo> all;
    for (const Encoding* e : CodePages()) all.push_back(cached(*e));
    return all;
  }();
  for (const UnitInfo& info : infos)
    if (info.chars == &encoding.chars()) return info;
  throw std::logic_error("no unit table for " + std::string(encoding.name));
}

struct UnitScan {
  // Invalid units count only in the source's code page; private-use pairs only in a legacy
  // source that has a fuller encoding reading them.
  UnitScan(const Encoding& e, bool countInvalid, bool countPrivate = false)
      : encoding(e),
        unit(InfoOf(e)),
        invalidBit(countInvalid ? kInvalid : 0),
        privateBit(countPrivate && e.fuller ? kPrivate : 0),
        flags((invalidBit ? kInvalidFlag : 0) | (privateBit ? kPrivateFlag : 0)) {}
  const Encoding& encoding;
  const UnitInfo& unit;
  const std::uint8_t invalidBit, privateBit;
  const std::uint32_t flags;  // the flags of units the fast path leaves to the slow one
  std::size_t offset = 0;     // bytes taken before
  long invalid = 0;
  std::size_t firstInvalid = 0;
  long privateUse = 0;
  std::size_t breaks = 0;  // line breaks taken
  std::size_t firstPrivateLine = 0;
  unsigned char firstPrivate[2] = {};
  HanziScore score;
  TextEvidence evidence;  // of the double-byte units

  // Adds up units' counts summed in their fields.
  void Add(std::uint32_t sums) {
    const long pairs = sums >> kPairsAt & kField;
    score.hanzi += pairs;
    evidence.chars += pairs;
    score.common += sums >> kCommonAt & kField;
    evidence.simplified += sums >> kSimplifiedAt & kField;
    evidence.traditional += sums >> kTraditionalAt & kField;
    evidence.implausible += sums >> kImplausibleAt & kField;
    breaks += sums >> kBreaksAt & kField;
  }

  void Weigh(std::uint8_t f) {
    evidence.simplified += (f & kSimplified) != 0;
    evidence.traditional += (f & kTraditional) != 0;
    evidence.implausible += (f & kImplausible) != 0;
  }

  std::size_t operator()(const unsigned char* p, std::size_t n, bool final) {
    const std::uint8_t* info = unit.info.data();
    const std::uint32_t* counts = unit.counts.data();
    const std::uint8_t* kind = unit.chars->kind;
    std::uint32_t sums = 0;  // of units' counts, not yet added up
    unsigned added = 0;
    auto flush = [&] {
      Add(sums);
      sums = 0;
      added = 0;
    };
    // The flags' carries run off the top, clear of the fields.
    auto add = [&](std::uint32_t sum, unsigned units) {
      sums += sum;
      added += units;
      if (added > kUnitsPerFlush) flush();
    };
    std::size_t i = 0;
    while (i < n) {
      if (i + 1 < n) {
        if (n - i >= 8) {
          // Mostly double-byte text: four units at once.
          if (std::uint32_t sum; FourPairs(counts, p + i, flags, sum)) {
            add(sum, 4);
            i += 8;
            continue;
          }
          if (const unsigned ascii = AsciiRunAt(p + i, breaks)) {
            i += ascii;
            continue;
          }
        }
        // One unit, whatever it is: ASCII, a pair or a byte alone.
        if (const std::uint32_t c = counts[LoadTwoBytes(p + i)]; !(c & flags)) {
          add(c, 1);
          i += 1 + (c >> kPairsAt & 1);
          continue;
        }
      }
      // An invalid or private-use unit, or the last byte: the line breaks before it are due.
      flush();
      if (p[i] < 0x80) {
        breaks += p[i] == '\n';
        ++i;
        continue;
      }
      if (i + 1 == n && !final && (kind[p[i]] & kOpensPair)) break;  // its pair may follow
      const std::uint8_t f = info[TwoBytes(p[i], i + 1 < n ? p[i + 1] : 0)];
      if ((f & invalidBit) && invalid++ == 0) firstInvalid = offset + i;
      if ((f & privateBit) && privateUse++ == 0) {
        firstPrivateLine = breaks + 1;
        firstPrivate[0] = p[i];
        firstPrivate[1] = p[i + 1];
      }
      score.hanzi += f & kPair;
      evidence.chars += f & kPair;
      score.common += (f & kCommon) != 0;
      if (f & kPair) Weigh(f);
      i += 1 + (f & kPair);
    }
    flush();
    offset += i;
    return i;
  }
};

// Runs scan over what it left before (carry) and piece, leaving in carry what it leaves now.
// A scan leaves at most three bytes, so eight bytes of the piece complete what was left.
template <class Scan>
void Continue(Scan& scan, std::string& carry, std::string_view piece) {
  auto bytes = [](std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); };
  if (!carry.empty()) {
    const std::string joined = carry + std::string(piece.substr(0, 8));
    const std::size_t used = scan(bytes(joined), joined.size(), false);
    if (used < carry.size()) {
      carry = joined.substr(used);
      return;
    }
    piece.remove_prefix(used - carry.size());
    carry.clear();
  }
  const std::size_t used = scan(bytes(piece), piece.size(), false);
  carry.assign(piece.substr(used));
}

template <class Scan>
void Finish(Scan& scan, std::string& carry) {
  scan(reinterpret_cast<const unsigned char*>(carry.data()), carry.size(), true);
  carry.clear();
}

// Two code pages' readings of the same bytes in one pass, as far as they see the same units
// and none that the slow path must take (an invalid or private-use one), leaving at least the
// last byte: the bytes taken, which each reads on from alone.
std::size_t ReadTogether(UnitScan& a, UnitScan& b, const unsigned char* p, std::size_t n) {
  const std::uint32_t* countsA = a.unit.counts.data();
  const std::uint32_t* countsB = b.unit.counts.data();
  std::uint32_t sumsA = 0, sumsB = 0;  // not yet added up
  unsigned added = 0;
  std::size_t breaks = 0;  // in runs of ASCII
  auto add = [&](std::uint32_t sumA, std::uint32_t sumB, unsigned units) {
    sumsA += sumA;
    sumsB += sumB;
    added += units;
    if (added > kUnitsPerFlush) {
      a.Add(sumsA);
      b.Add(sumsB);
      sumsA = sumsB = 0;
      added = 0;
    }
  };
  std::size_t i = 0;
  while (n - i >= 2) {
    if (n - i >= 8) {
      std::uint32_t sumA, sumB;
      if (FourPairs(countsA, p + i, a.flags, sumA) && FourPairs(countsB, p + i, b.flags, sumB)) {
        add(sumA, sumB, 4);
        i += 8;
        continue;
      }
      if (const unsigned ascii = AsciiRunAt(p + i, breaks)) {
        i += ascii;
        continue;
      }
    }
    const std::uint16_t u = LoadTwoBytes(p + i);
    const std::uint32_t c = countsA[u], d = countsB[u];
    // A pair in one reading and not in the other: from here the two go apart.
    if (((c ^ d) >> kPairsAt & 1) || (c & a.flags) || (d & b.flags)) break;
    add(c, d, 1);
    i += 1 + (c >> kPairsAt & 1);
  }
  a.Add(sumsA);
  b.Add(sumsB);
  for (UnitScan* scan : {&a, &b}) {
    scan->breaks += breaks;
    scan->offset += i;
  }
  return i;
}

// Continue for two code pages' readings at once, together where they can be.
void ContinueTogether(UnitScan& a, std::string& carryA, UnitScan& b, std::string& carryB,
                      std::string_view piece) {
  auto bytes = [](std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); };
  // Where in piece each reads on from, once what it left before is complete; none: it holds
  // the whole piece as its carry still.
  auto resume = [&](UnitScan& scan, std::string& carry) -> std::optional<std::size_t> {
    if (carry.empty()) return 0;
    const std::string joined = carry + std::string(piece.substr(0, 8));
    const std::size_t used = scan(bytes(joined), joined.size(), false);
    if (used < carry.size()) {
      carry = joined.substr(used);
      return std::nullopt;
    }
    const std::size_t from = used - carry.size();
    carry.clear();
    return from;
  };
  std::optional<std::size_t> fromA = resume(a, carryA), fromB = resume(b, carryB);
  if (fromA && fromB && *fromA == *fromB && *fromA < piece.size()) {
    const std::size_t together = ReadTogether(a, b, bytes(piece) + *fromA, piece.size() - *fromA);
    *fromA += together;
    *fromB += together;
  }
  for (auto [scan, carry, from] :
       {std::tuple{&a, &carryA, fromA}, std::tuple{&b, &carryB, fromB}}) {
    if (!from) continue;
    const std::size_t used = (*scan)(bytes(piece) + *from, piece.size() - *from, false);
    carry->assign(piece.substr(*from + used));
  }
}
}  // namespace

// For a UTF-8 source, own and others read the text as GBK and as Big5: the evidence
// for a legacy file given to a UTF-8 mode. They start only at the first invalid sequence
// (valid UTF-8 needs no such evidence), from the last ASCII byte before it, looking back
// kLookBack bytes at most: the same place however the text comes in pieces.
constexpr std::size_t kLookBack = 64, kRecent = 128;

struct EncodingGuard::State {
  // A UTF-8 source is read as the first code page (own) and its rival (others).
  explicit State(const Encoding& s)
      : source(s),
        isUtf8(s == Utf8Descriptor()),
        utf8(isUtf8),
        own(isUtf8 ? *CodePages().front() : s, true, !isUtf8),
        others(Rival(own.encoding), isUtf8) {}
  const Encoding& source;
  const bool isUtf8;
  std::string head;  // the first four bytes, for a byte-order mark
  bool ascii = true;
  Utf8Scan utf8;
  UnitScan own, others;
  std::string utf8Carry, ownCarry, othersCarry;
  bool legacyScans = !isUtf8;  // own and others are reading
  std::size_t fed = 0;         // bytes fed before
  std::string recent;          // the last kRecent of them, while own and others wait
};

// A source whose readings the code-page scans do not weigh (GB18030, Big5-HKSCS, UTF-16):
// its bytes must all be characters of it, and the detector must not find the text clearly
// in another family (UTF-8 text is mostly valid GB18030 too).
struct EncodingGuard::Wide {
  explicit Wide(const Encoding& s) : source(s), toUtf8(TranscodeStep(s, Utf8Descriptor())) {}
  const Encoding& source;
  TextStep toUtf8;
  Detector detector;
  std::string carry;   // a unit cut at the end of a piece
  bool begun = false;  // the first bytes (and a mark there) are past
  long invalid = 0;    // units that are no character
  long line = 1, firstInvalidLine = 0;

  void Read(std::string_view units) {
    std::string utf8;
    toUtf8.append(units, utf8);
    // U+FFFD stands for the units that are none; a file holding the character itself
    // is as rare as it is useless.
    for (std::size_t i = 0; i < utf8.size(); ++i) {
      if (utf8[i] == '\n') ++line;
      if (utf8.compare(i, 3, "\xEF\xBF\xBD") == 0) {
        if (invalid++ == 0) firstInvalidLine = line;
        i += 2;
      }
    }
  }
  void Feed(std::string_view piece) {
    detector.Feed(piece);
    carry.append(piece);
    auto p = reinterpret_cast<const unsigned char*>(carry.data());
    const auto end = p + carry.size();
    std::size_t at = 0;
    // The last four bytes wait: a unit there may go on in the next piece.
    while (carry.size() - at > 4) at += source.unitLength(p + at, end);
    Read(std::string_view(carry).substr(0, at));
    carry.erase(0, at);
  }
  std::optional<std::string> Verdict() {
    Read(carry);
    const Detection found = detector.Verdict();
    const std::string name(source.name);
    if (found.kind == Detection::Kind::kEncoding && found.encoding->family != source.family)
      return "看来是 " + std::string(found.encoding->name) + " 文本，不是 " + name + " 文本";
    if (found.kind == Detection::Kind::kAscii && !source.asciiCompatible)
      return "只有 ASCII 字符，不是 " + name + " 文本";
    if (invalid > 0)
      return "含有 " + std::to_string(invalid) + " 处 " + name + " 中无效的字节序列，第一处在第 " +
             std::to_string(firstInvalidLine) + " 行";
    return std::nullopt;
  }
};

EncodingGuard::EncodingGuard(const Encoding& source) {
  if (source.chars || source == Utf8Descriptor())
    state_ = std::make_unique<State>(source);
  else
    wide_ = std::make_unique<Wide>(source);
}
EncodingGuard::~EncodingGuard() = default;

void EncodingGuard::Feed(std::string_view piece) {
  if (wide_) return wide_->Feed(piece);
  State& s = *state_;
  if (s.head.size() < 4) s.head.append(piece.substr(0, 4 - s.head.size()));
  if (s.ascii)
    s.ascii = std::all_of(piece.begin(), piece.end(), [](char c) { return (c & 0x80) == 0; });
  Continue(s.utf8, s.utf8Carry, piece);
  if (s.legacyScans) {
    ContinueTogether(s.own, s.ownCarry, s.others, s.othersCarry, piece);
  } else if (s.utf8.invalid > 0) {
    s.legacyScans = true;
    const std::size_t base = s.fed - s.recent.size();
    const std::size_t from = std::max(
        {s.utf8.asciiEnd, s.utf8.firstInvalid - std::min(s.utf8.firstInvalid, kLookBack), base});
    const std::string joined = s.recent + std::string(piece);
    const std::string_view rest = std::string_view(joined).substr(from - base);
    ContinueTogether(s.own, s.ownCarry, s.others, s.othersCarry, rest);
    std::string().swap(s.recent);
  } else {
    s.recent.append(piece.substr(piece.size() - std::min(piece.size(), kRecent)));
    if (s.recent.size() > kRecent) s.recent.erase(0, s.recent.size() - kRecent);
  }
  s.fed += piece.size();
}

bool EncodingGuard::Settled() const {
  if (wide_) return false;
  if (state_->head.size() < 4) return false;
  const std::optional<std::string> mark = ByteOrderMark(state_->head);
  return mark && !(state_->isUtf8 && *mark == "UTF-8");
}

// A UTF-8 source: a UTF-16 or UTF-32 mark refuses it; then it must be valid UTF-8. Text
// that is not, and reads cleanly as common GBK or Big5 characters, is named as that code
// page. Valid UTF-8 always passes: a GBK or Big5 text valid as UTF-8 by chance is short
// and seldom reads as hanzi that way (鲁迅 is U+00B3 U+0478), so the UTF-8 modes leave it
// as it is or refuse it for characters the code page lacks.
std::optional<std::string> EncodingGuard::Utf8Verdict(State& s) {
  if (std::optional<std::string> utf = ByteOrderMark(s.head); utf && *utf != "UTF-8")
    return "以 " + *utf + " 字节顺序标记开头，是 " + *utf + " 文本，不是 UTF-8 文本";
  if (s.ascii || s.utf8.invalid == 0) return std::nullopt;
  // own reads GBK, others Big5; both count their invalid units here.
  const UnitScan* best = nullptr;
  for (const UnitScan* reading : {&s.own, &s.others})
    if (reading->invalid == 0 && reading->score.hanzi > 0 &&
        Ratio(reading->score) >= kOtherAtLeast &&
        (!best || Ratio(reading->score) > Ratio(best->score)))
      best = reading;
  if (best) return "看来是 " + std::string(best->encoding.name) + " 文本，不是 UTF-8 文本";
  return "含有 " + std::to_string(s.utf8.invalid) + " 处 UTF-8 中无效的字节序列，第一处位于第 " +
         std::to_string(s.utf8.firstInvalid) + " 字节";
}

std::optional<std::string> EncodingGuard::Verdict() {
  if (wide_) return wide_->Verdict();
  State& s = *state_;
  Finish(s.utf8, s.utf8Carry);
  Finish(s.own, s.ownCarry);
  Finish(s.others, s.othersCarry);
  const std::string name(s.source.name);
  if (s.isUtf8) return Utf8Verdict(s);
  if (std::optional<std::string> utf = ByteOrderMark(s.head))
    return "以 " + *utf + " 字节顺序标记开头，是 " + *utf + " 文本，不是 " + name + " 文本";
  if (s.ascii) return std::nullopt;
  if (s.utf8.Looks()) return std::string("是 UTF-8 文本，不是 ") + name + " 文本";
  if (s.own.invalid > 0)
    return "含有 " + std::to_string(s.own.invalid) + " 处 " + name +
           " 中无效的字节序列，第一处位于第 " + std::to_string(s.own.firstInvalid) + " 字节";
  const HanziScore& asOther = s.others.score;
  const HanziScore& asSource = s.own.score;
  // The other code page reads a long text as nearly all common characters, or (at any
  // length) reads as common characters what its own reads as rare ones: the detector's
  // judgement.
  const bool other = (asOther.hanzi >= kMinHanzi && Ratio(asOther) >= kOtherAtLeast &&
                      Ratio(asSource) <= Ratio(asOther) - kMargin) ||
                     ClearerReading(s.others.evidence, s.own.evidence) == Clearer::kFirst;
  if (other)
    return "看来是 " + std::string(s.others.encoding.name) + " 文本，不是 " + name + " 文本";
  if (s.own.privateUse > 0) {
    char bytes[16];
    std::snprintf(bytes, sizeof bytes, "0x%02X 0x%02X", s.own.firstPrivate[0],
                  s.own.firstPrivate[1]);
    return "含有 " + std::to_string(s.own.privateUse) + " 处 " + name +
           " 读作私用区字符的字节，第一处是第 " + std::to_string(s.own.firstPrivateLine) +
           " 行的 " + bytes + "，可能是 " + std::string(s.source.fuller().name) + " 文本";
  }
  return std::nullopt;
}

std::optional<std::string> EncodingProblem(std::string_view text, const Encoding& source) {
  EncodingGuard guard(source);
  guard.Feed(text);
  return guard.Verdict();
}

}  // namespace orvela
