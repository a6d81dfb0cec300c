/*
 * Chooses a TextStep that converts bytes of one encoding into another, for each ordered pair. The
 * cp936 and cp950 pairs in kDirect each get a step built on a single byte table. That step tallies
 * lost characters, and its append tallies as it goes. Every other pair is looked up in kLegs and
 * goes from the source to UTF-8 and on to the target, or takes one leg when either side is UTF-8.
 * LineBreaks uses these steps to count newlines.
 */
#include "conversion/transcode/transcoder.h"

#include <stdexcept>
#include <string>

#include "conversion/encodings/byte_count.h"
#include "conversion/encodings/codepage_chars.h"
#include "conversion/transcode/codepage_table.h"
#include "conversion/transcode/lost_characters.h"
#include "conversion/transcode/unicode_transforms.h"
#include "conversion/transcode/utf8_codepage.h"

namespace orvela {

namespace {
using Append = void (*)(std::string_view, std::string&);
// Appends and says whether a character the target lacks may have become "?".
using Encode = bool (*)(std::string_view, std::string&);

// The transforms made for one pair of encodings: the code pages' own byte tables.
struct Transform {
  const Encoding& (*from)();
  const Encoding& (*to)();
  const ByteTable& (*table)();
};

constexpr Transform kDirect[] = {
    {Cp936Descriptor, Cp950Descriptor, Gbk2Big5Table},
    {Cp950Descriptor, Cp936Descriptor, Big52GbkTable},
};

// Fits an Append into the Encode signature by always answering false.
template <Append kAppend>
bool Lossless(std::string_view text, std::string& out) {
  kAppend(text, out);
  return false;
}

template <const CodePageEncoding& (*kEncoding)()>
bool ToCodePage(std::string_view text, std::string& out) {
  return AppendUtf8ToCodePage(kEncoding(), text, out);
}

template <const CodePageEncoding& (*kEncoding)()>
bool CodePageLacks(char32_t c) {
  return !kEncoding().Of(c);
}

// Each encoding's way to UTF-8 and back, and the characters it lacks (nullptr for a
// Unicode one); any pair without a direct transform goes through UTF-8.
struct Utf8Legs {
  const Encoding& (*encoding)();
  Append toUtf8;
  Encode fromUtf8;
  bool (*lacks)(char32_t);
};

constexpr Utf8Legs kLegs[] = {
    {Cp936Descriptor, AppendGbkToUtf8, ToCodePage<Cp936Encoding>, CodePageLacks<Cp936Encoding>},
    {Cp950Descriptor, AppendBig5ToUtf8, ToCodePage<Cp950Encoding>, CodePageLacks<Cp950Encoding>},
    {Gb18030Descriptor, AppendGb18030ToUtf8, Lossless<AppendUtf8ToGb18030>, nullptr},
    {Big5HkscsDescriptor, AppendBig5HkscsToUtf8, AppendUtf8ToBig5Hkscs, Big5HkscsLacks},
    {Utf16LeDescriptor, AppendUtf16LeToUtf8, Lossless<AppendUtf8ToUtf16Le>, nullptr},
    {Utf16BeDescriptor, AppendUtf16BeToUtf8, Lossless<AppendUtf8ToUtf16Be>, nullptr},
};

// A linear scan; UTF-8 itself has no entry, so it yields nullptr, as any unlisted encoding does.
const Utf8Legs* LegsOf(const Encoding& encoding) {
  for (const Utf8Legs& legs : kLegs)
    if (legs.encoding() == encoding) return &legs;
  return nullptr;
}

[[noreturn]] void NoTransform(const Encoding& from, const Encoding& to) {
  throw std::logic_error("no transform from " + std::string(from.name) + " to " +
                         std::string(to.name));
}
}  // namespace

TextStep TranscodeStep(const Encoding& from, const Encoding& to) {
  for (const Transform& t : kDirect)
    if (t.from() == from && t.to() == to) {
      const ByteTable* table = &t.table();
      // The source's decode table lets the tally name each lost character.
      const CodePageChars* chars = &from.chars();
      return {[table](std::string_view text, std::string& out) {
                return ApplyByteTable(*table, text, out);
              },
              table,
              [table, chars](std::string_view text, LossTally& tally) {
                TallyTableLosses(*table, *chars, text, tally);
              },
              [table, chars](std::string_view text, std::string& out, LossTally& tally) {
                return AppendThroughTable(*table, *chars, text, out, tally);
              }};
    }
  // Without this check, cp936 to cp936 would pass the checks below and get a round trip through
  // UTF-8.
  if (from == to) NoTransform(from, to);
  const Utf8Legs* source = LegsOf(from);
  const Utf8Legs* target = LegsOf(to);
  // Going to UTF-8 needs only the source's leg, and the step answers false.
  if (to == Utf8Descriptor() && source)
    return {[toUtf8 = source->toUtf8](std::string_view text, std::string& out) {
      toUtf8(text, out);
      return false;
    }};
  // Past here, target is non-null, and source is non-null unless from is UTF-8.
  if (!target || (from != Utf8Descriptor() && !source)) NoTransform(from, to);
  std::function<void(std::string_view, LossTally&)> tally;
  if (from == Utf8Descriptor()) {
    if (target->lacks)
      tally = [lacks = target->lacks](std::string_view text, LossTally& t) {
        TallyUtf8Losses(text, lacks, t);
      };
    return {target->fromUtf8, nullptr, std::move(tally)};
  }
  // The UTF-8 between the legs lives only for the call: nothing carries to the next.
  if (target->lacks)
    tally = [toUtf8 = source->toUtf8, lacks = target->lacks](std::string_view text, LossTally& t) {
      std::string utf8;
      toUtf8(text, utf8);
      TallyUtf8Losses(utf8, lacks, t);
    };
  return {[toUtf8 = source->toUtf8, fromUtf8 = target->fromUtf8](std::string_view text,
                                                                 std::string& out) {
            // Each thread keeps its own buffer and reuses its capacity across calls, without
            // sharing it with other threads.
            thread_local std::string utf8;
            utf8.clear();
            toUtf8(text, utf8);
            // The step's answer is the target leg's: from GB18030 to cp950, a character that cp950
            // lacks becomes "?" and true is returned.
            return fromUtf8(utf8, out);
          },
          nullptr, std::move(tally)};
}

// ASCII-compatible text is counted as it stands; other text goes to UTF-8 first, where U+4E0A,
// whose UTF-16LE bytes are 0A 4E, adds no break.
std::size_t LineBreaks(std::string_view text, const Encoding& encoding) {
  std::string utf8;
  if (!encoding.asciiCompatible) {
    TranscodeStep(encoding, Utf8Descriptor()).append(text, utf8);
    text = utf8;
  }
  return CountByte(text, '\n');
}

}  // namespace orvela
