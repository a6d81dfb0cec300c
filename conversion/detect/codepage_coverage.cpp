/*
 * Counts the characters of UTF-8 text that the target code page cannot encode, keeping the first
 * one and its line. Feed hands pieces to Scan, which stops before a sequence that may run into the
 * next piece and leaves those bytes in carry_. The next Feed completes them with the piece's first
 * bytes, and Verdict scans any rest as final.
 */
#include "conversion/detect/codepage_coverage.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "conversion/encodings/codepage_encoding.h"

namespace orvela {

CodePageCoverage::CodePageCoverage(const Encoding& target) : target_(target) {}

void CodePageCoverage::Feed(std::string_view piece) {
  if (!carry_.empty()) {
    // At most three bytes wait: four more complete their character.
    std::string joined = carry_ + std::string(piece.substr(0, 4));
    const std::size_t had = carry_.size();
    carry_.clear();
    const std::size_t before = offset_;
    Scan(joined, false);
    const std::size_t used = offset_ - before;  // Scan leaves the cut bytes in carry_
    if (used < had) return;                     // still cut: carry_ holds them all
    // joined may end in a character cut within the piece; dropping that carry leaves those bytes
    // in piece for the scan below. For example, two carried bytes of a hanzi, then its last byte
    // and three ASCII, give used 6, so four piece bytes are skipped.
    carry_.clear();
    piece.remove_prefix(used - had);
  }
  Scan(piece, false);
}

void CodePageCoverage::Scan(std::string_view bytes, bool final) {
  const CodePageEncoding& encoding = target_.encoding();
  auto p = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const auto n = static_cast<std::int32_t>(bytes.size());
  std::int32_t i = 0;
  while (i < n) {
    if (p[i] < 0x80) {
      lines_ += p[i] == '\n';
      ++i;
      continue;
    }
    // The lead byte and its trail bytes must all be here; otherwise they wait in carry_.
    if (!final && i + 1 + U8_COUNT_TRAIL_BYTES(p[i]) > n) break;  // may be cut
    const std::int32_t at = i;
    UChar32 c;
    U8_NEXT(p, i, n, c);
    if (c < 0 || (c == 0xFEFF && offset_ + static_cast<std::size_t>(at) == 0)) continue;
    // Every lacking occurrence counts, repeats included; only the first sets first_ and
    // firstLine_.
    if (!encoding.Of(static_cast<char32_t>(c)) && lacking_++ == 0) {
      first_ = static_cast<char32_t>(c);
      firstLine_ = lines_;
    }
  }
  carry_.assign(bytes.substr(static_cast<std::size_t>(i)));
  offset_ += static_cast<std::size_t>(i);
}

std::optional<std::string> CodePageCoverage::Verdict() {
  if (!carry_.empty()) {
    const std::string rest = std::move(carry_);
    carry_.clear();
    // As final, a sequence cut at the end now reads as invalid and is skipped rather than held.
    Scan(rest, true);
  }
  if (lacking_ == 0) return std::nullopt;
  return DescribeLacking(lacking_, target_.name, first_, firstLine_);
}

std::string DescribeLacking(std::size_t count, std::string_view encoding, char32_t first,
                            std::size_t line) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(first));
  std::int32_t length = 0;
  char bytes[4];
  U8_APPEND_UNSAFE(reinterpret_cast<std::uint8_t*>(bytes), length, first);
  const std::string character(bytes, static_cast<std::size_t>(length));
  return "含有 " + std::to_string(count) + " 个 " + std::string(encoding) +
         " 中没有的字符，第一个是第 " + std::to_string(line) + " 行的“" + character + "”（" + code +
         "）";
}

std::optional<std::string> LackingCharacters(std::string_view utf8, const Encoding& target) {
  CodePageCoverage coverage(target);
  coverage.Feed(utf8);
  return coverage.Verdict();
}

}  // namespace orvela
