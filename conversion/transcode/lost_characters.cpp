#include "conversion/transcode/lost_characters.h"

#include <algorithm>
#include <cstring>

#include <unicode/utf8.h>

#include <cstdint>

namespace orvela {

namespace {
// The units of text with kLossBit, to the end or (with UntilFirst) to the first of them.
template <bool UntilFirst>
void TableLosses(const ByteTable& table, const CodePageChars& source, std::string_view text,
                 LossTally& tally) {
  auto p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t breaks = 0;
  for (std::size_t i = 0; i < n;) {
    // As fast as the conversion itself: ASCII eight bytes at a time, and four pairs at a
    // time where none is lost.
    if (n - i >= 8) {
      std::uint64_t eight;
      std::memcpy(&eight, p + i, 8);
      if (const unsigned ascii = table.asciiKept ? LeadingAscii(eight) : 0) {
        breaks += static_cast<std::size_t>(std::count(p + i, p + i + ascii, '\n'));
        i += ascii;
        continue;
      }
      const std::uint32_t e0 = table.entry[LoadTwoBytes(p + i)],
                          e1 = table.entry[LoadTwoBytes(p + i + 2)],
                          e2 = table.entry[LoadTwoBytes(p + i + 4)],
                          e3 = table.entry[LoadTwoBytes(p + i + 6)];
      if ((e0 & e1 & e2 & e3 & kPairBit) && !((e0 | e1 | e2 | e3) & kLossBit)) {
        i += 8;
        continue;
      }
    }
    const std::uint16_t unit = TwoBytes(p[i], i + 1 < n ? p[i + 1] : 0);
    const std::uint32_t e = table.entry[unit];
    if (e & kLossBit) {
      tally.Add(source.decode[unit], breaks);
      if (UntilFirst) return;
    }
    breaks += p[i] == '\n';
    i += e & kPairBit ? 2 : 1;
  }
}
}  // namespace

void TallyTableLosses(const ByteTable& table, const CodePageChars& source, std::string_view text,
                      LossTally& tally) {
  TableLosses<false>(table, source, text, tally);
}

bool AppendThroughTable(const ByteTable& table, const CodePageChars& source, std::string_view text,
                        std::string& out, LossTally& tally) {
  std::size_t lost = 0;
  if (!ApplyByteTable(table, text, out, &lost)) return false;
  if (lost == 0) return true;
  // The count is the conversion's own; only the first is looked for again.
  const std::size_t before = tally.count;
  TableLosses<true>(table, source, text, tally);
  tally.count = before + lost;
  return true;
}

void TallyUtf8Losses(std::string_view utf8, bool (*lacks)(char32_t), LossTally& tally) {
  auto p = reinterpret_cast<const std::uint8_t*>(utf8.data());
  const auto n = static_cast<std::int32_t>(utf8.size());
  std::size_t breaks = 0;
  for (std::int32_t i = 0; i < n;) {
    if (p[i] < 0x80) {
      breaks += p[i++] == '\n';
      continue;
    }
    UChar32 c;
    U8_NEXT(p, i, n, c);
    if (c >= 0 && lacks(static_cast<char32_t>(c))) tally.Add(static_cast<char32_t>(c), breaks);
  }
}

}  // namespace orvela
