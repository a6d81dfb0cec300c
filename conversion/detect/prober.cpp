#include "conversion/detect/prober.h"

#include <unicode/utf8.h>

#include <cstdint>

#include "conversion/transcode/transcoder.h"

namespace orvela {

namespace {
// No unit of any encoding is longer: a unit that starts this close to a piece's end may
// go on in the next.
constexpr std::size_t kLongestUnit = 4;

bool AsciiLetter(char32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
}  // namespace

Prober::Prober(const Encoding& encoding) : encoding_(encoding) {
  if (encoding != Utf8Descriptor()) toUtf8_ = TranscodeStep(encoding, Utf8Descriptor());
}

void Prober::Feed(std::string_view piece) {
  carry_.append(piece);
  if (!begun_ && carry_.size() < kLongestUnit) return;  // the mark may still be cut
  auto p = reinterpret_cast<const unsigned char*>(carry_.data());
  const auto end = p + carry_.size();
  // Up to the last place a character cannot span (after a line break, say), or else unit by
  // unit; a byte at least is left after the last unit taken: what follows a character counts.
  std::size_t at = encoding_.lastCut(std::string_view(carry_).substr(0, carry_.size() - 1), 0);
  if (at == 0)
    while (carry_.size() - at > kLongestUnit) at += encoding_.unitLength(p + at, end);
  const std::string rest = carry_.substr(at);
  carry_.resize(at);
  Read(carry_, rest);
  carry_ = rest;
}

void Prober::Finish() {
  const std::string rest = std::move(carry_);
  carry_.clear();
  Read(rest, {});
}

// units: whole units; after: the bytes that follow, as far as they are known.
void Prober::Read(std::string_view units, std::string_view after) {
  if (units.empty()) return;
  if (!begun_) {
    begun_ = true;
    const std::string_view mark = encoding_.mark;
    if (!mark.empty() && units.substr(0, mark.size()) == mark) {
      marked_ = true;
      units.remove_prefix(mark.size());
    }
  }
  std::string_view utf8 = units;
  if (toUtf8_) {
    utf8_.clear();
    toUtf8_->append(units, utf8_);
    utf8 = utf8_;
  }
  // Whether the character after the last one is an ASCII letter.
  const bool letterAfter = encoding_.asciiCompatible && !after.empty() &&
                           AsciiLetter(static_cast<unsigned char>(after[0]));
  auto p = reinterpret_cast<const std::uint8_t*>(utf8.data());
  const auto n = static_cast<std::int32_t>(utf8.size());
  for (std::int32_t i = 0; i < n;) {
    UChar32 c;
    U8_NEXT(p, i, n, c);
    if (c < 0) c = 0xFFFD;
    const bool nextLetter = i < n ? AsciiLetter(p[i]) : letterAfter;
    evidence_.Add(static_cast<char32_t>(c), afterLetter_ || nextLetter);
    afterLetter_ = AsciiLetter(static_cast<char32_t>(c));
  }
}

}  // namespace orvela
