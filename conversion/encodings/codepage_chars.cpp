/*
 * Builds, at first use, the byte classes and the 65536-entry decode table for code pages 936 and
 * 950 by asking ICU about one unit at a time, and keeps them in the table cache so later runs load
 * them instead. Cut must run before the decode loop, because Build chooses which pairs to ask ICU
 * about through UnitLength, which reads the classes Cut sets.
 */
#include "conversion/encodings/codepage_chars.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "conversion/encodings/icu_codepage.h"
#include "conversion/encodings/table_cache.h"

namespace orvela {

namespace {
// The cut into units: a byte that ICU reads as the start of a pair opens one; a byte
// that can follow the first such byte ends one (every code page here takes the same
// trail bytes after each of its lead bytes).
void Cut(IcuCodePage& codepage, CodePageChars& chars) {
  std::optional<unsigned> firstLead;
  for (unsigned a = 0; a < 0x100; ++a) {
    const char one[1] = {static_cast<char>(a)};
    if (codepage.Decode({one, 1}).kind != DecodedUnit::kLead) continue;
    chars.kind[a] |= kOpensPair;
    if (!firstLead) firstLead = a;
  }
  // With no lead byte, no byte is marked as ending a pair either, and the trail probe is skipped.
  if (!firstLead) return;
  for (unsigned b = 0; b < 0x100; ++b) {
    const char two[2] = {static_cast<char>(*firstLead), static_cast<char>(b)};
    if (codepage.Decode({two, 2}).kind != DecodedUnit::kNotTrail) chars.kind[b] |= kEndsPair;
  }
}

std::unique_ptr<CodePageChars> Build(const char* name) {
  auto chars = std::make_unique<CodePageChars>();
  chars->decode.assign(65536, kNoChar);
  IcuCodePage codepage(name);
  Cut(codepage, *chars);
  for (unsigned a = 0; a < 0x100; ++a) {
    if (!(chars->kind[a] & kOpensPair)) {
      DecodedUnit unit = codepage.Decode(std::string(1, static_cast<char>(a)));
      if (unit.kind != DecodedUnit::kChar) continue;
      // A one-byte character fills all 256 slots after it, so a reader can look up TwoBytes(a,
      // next) without first knowing that the unit is one byte long.
      for (unsigned b = 0; b < 0x100; ++b) chars->decode[TwoBytes(a, b)] = unit.cp;
      continue;
    }
    for (unsigned b = 0; b < 0x100; ++b) {
      if (chars->UnitLength(a, b) != 2) continue;
      const char two[2] = {static_cast<char>(a), static_cast<char>(b)};
      DecodedUnit unit = codepage.Decode({two, 2});
      if (unit.kind == DecodedUnit::kChar) chars->decode[TwoBytes(a, b)] = unit.cp;
    }
  }
  return chars;
}

std::unique_ptr<CodePageChars> Cached(const char* name) {
  return CachedTable(
      std::string("chars-") + name, "", [&] { return Build(name); },
      [](const std::unique_ptr<CodePageChars>& chars, PlainWriter& out) {
        out.Put(chars->kind);
        out.Put(chars->decode);
      },
      [](PlainReader& in) -> std::optional<std::unique_ptr<CodePageChars>> {
        auto chars = std::make_unique<CodePageChars>();
        // A table read back whose decode array is not 65536 long is refused, and CachedTable then
        // builds the table again.
        if (!in.Get(chars->kind) || !in.Get(chars->decode) || chars->decode.size() != 65536)
          return std::nullopt;
        return chars;
      });
}
}  // namespace

const CodePageChars& Cp936Chars() {
  // A function-local static is initialized once even under concurrent first calls, and the table
  // lives until exit.
  static const std::unique_ptr<CodePageChars> chars = Cached(kCp936);
  return *chars;
}

const CodePageChars& Cp950Chars() {
  static const std::unique_ptr<CodePageChars> chars = Cached(kCp950);
  return *chars;
}

}  // namespace orvela
