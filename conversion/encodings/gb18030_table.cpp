/*
 * Builds GB18030's decode and encode tables from ICU's gb18030 converter at first use and keeps
 * them in the table cache. ReadIcu reads every one- and two-byte unit and every BMP four-byte
 * form, and Invert then derives each BMP character's bytes from those readings. Supplementary
 * characters need no table, because their forms follow code point order, so FourByteChar and Of
 * compute them.
 */
#include "conversion/encodings/gb18030_table.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>

#include "conversion/encodings/icu_codepage.h"
#include "conversion/encodings/table_cache.h"

namespace orvela {

namespace {
constexpr char32_t kLastScalar = 0x10FFFF;

// This is the inverse of Gb18030FourByteIndex, peeling digits off from the last byte up: index 0
// gives 81 30 81 30, and index 39419, the last BMP form, gives 84 31 A4 39.
Gb18030Form FourByteForm(std::uint32_t index) {
  Gb18030Form form{{}, 4};
  form.bytes[3] = static_cast<unsigned char>(0x30 + index % 10);
  index /= 10;
  form.bytes[2] = static_cast<unsigned char>(0x81 + index % 126);
  index /= 126;
  form.bytes[1] = static_cast<unsigned char>(0x30 + index % 10);
  form.bytes[0] = static_cast<unsigned char>(0x81 + index / 10);
  return form;
}

// ICU's reading of every one-, two- and BMP four-byte unit. Where cp936 reads a pair as a
// private-use character (FE50-FEA0 and a few more), GB18030 has the real one (䶮, €...):
// ICU's reading wins, so that nothing becomes private use on the way.
void ReadIcu(Gb18030Table& table) {
  IcuCodePage icu("gb18030");
  const CodePageChars& cp936 = Cp936Chars();
  // Copying cp936's byte classes first makes UnitLength below cut pairs exactly as cp936 does,
  // while ICU supplies each reading.
  std::copy(std::begin(cp936.kind), std::end(cp936.kind), std::begin(table.units.kind));
  for (unsigned a = 0; a < 0x100; ++a)
    for (unsigned b = 0; b < 0x100; ++b) {
      const unsigned length = table.units.UnitLength(a, b);
      if (length == 1 && b != 0) continue;  // a single byte is read once, filled below
      const char bytes[2] = {static_cast<char>(a), static_cast<char>(b)};
      const DecodedUnit unit = icu.Decode({bytes, length});
      if (unit.kind != DecodedUnit::kChar) continue;
      if (length == 2) {
        table.units.decode[TwoBytes(a, b)] = unit.cp;
      } else {
        for (unsigned next = 0; next < 0x100; ++next)
          table.units.decode[TwoBytes(a, next)] = unit.cp;
      }
    }
  for (std::uint32_t index = 0; index < kGb18030BmpForms; ++index) {
    const Gb18030Form form = FourByteForm(index);
    const DecodedUnit unit = icu.Decode({reinterpret_cast<const char*>(form.bytes), 4});
    if (unit.kind == DecodedUnit::kChar) table.fourByte[index] = unit.cp;
  }
}

// Every BMP character's shortest form.
void Invert(Gb18030Table& table) {
  // Order matters: four-byte forms are written first and two-byte, then ASCII, forms overwrite
  // them, so the shortest form of each character wins.
  for (std::uint32_t index = 0; index < kGb18030BmpForms; ++index)
    if (table.fourByte[index] != kNoChar) table.encode[table.fourByte[index]] = FourByteForm(index);
  for (unsigned a = 0x81; a < 0xFF; ++a)
    for (unsigned b = 0; b < 0x100; ++b) {
      const char32_t c = table.units.decode[TwoBytes(a, b)];
      if (table.units.UnitLength(a, b) == 2 && c != kNoChar)
        table.encode[c] = {{static_cast<unsigned char>(a), static_cast<unsigned char>(b)}, 2};
    }
  for (unsigned a = 0; a < 0x80; ++a) table.encode[a] = {{static_cast<unsigned char>(a)}, 1};
}

std::unique_ptr<Gb18030Table> Build() {
  auto table = std::make_unique<Gb18030Table>();
  table->units.decode.assign(65536, kNoChar);
  table->fourByte.assign(kGb18030BmpForms, kNoChar);
  table->encode.assign(0x10000, Gb18030Form{});
  ReadIcu(*table);
  Invert(*table);
  return table;
}
}  // namespace

// p must have the shape that IsGb18030FourByte checks. Forms between the BMP range and
// kGb18030FirstSupplementary, and those past U+10FFFF, are no character.
char32_t Gb18030Table::FourByteChar(const unsigned char* p) const {
  const std::uint32_t index = Gb18030FourByteIndex(p);
  if (index < kGb18030BmpForms) return fourByte[index];
  if (index < kGb18030FirstSupplementary) return kNoChar;
  const std::uint32_t c = index - kGb18030FirstSupplementary + 0x10000;
  return c <= kLastScalar ? c : kNoChar;
}

// Supplementary characters are computed, not looked up: U+10000 gives index 189000, which
// FourByteForm turns into 90 30 81 30. A BMP character without any form returns length 0.
Gb18030Form Gb18030Table::Of(char32_t c) const {
  if (c < 0x10000) return encode[c];
  return FourByteForm(c - 0x10000 + kGb18030FirstSupplementary);
}

const Gb18030Table& Gb18030Tables() {
  // The saver and the loader list the four arrays in the same order. A loaded table with any array
  // of the wrong size is refused and rebuilt.
  static const std::unique_ptr<Gb18030Table> table = CachedTable(
      "gb18030", "", Build,
      [](const std::unique_ptr<Gb18030Table>& t, PlainWriter& out) {
        out.Put(t->units.kind);
        out.Put(t->units.decode);
        out.Put(t->fourByte);
        out.Put(t->encode);
      },
      [](PlainReader& in) -> std::optional<std::unique_ptr<Gb18030Table>> {
        auto t = std::make_unique<Gb18030Table>();
        if (!in.Get(t->units.kind) || !in.Get(t->units.decode) || !in.Get(t->fourByte) ||
            !in.Get(t->encode) || t->units.decode.size() != 65536 ||
            t->fourByte.size() != kGb18030BmpForms || t->encode.size() != 0x10000)
          return std::nullopt;
        return t;
      });
  return *table;
}

}  // namespace orvela
