#include "conversion/transcode/transcoder.h"

#include <stdexcept>
#include <string>

#include "conversion/transcode/codepage_table.h"
#include "conversion/transcode/transforms.h"
#include "conversion/transcode/unicode_transforms.h"
#include "conversion/transcode/utf8_codepage.h"

namespace orvela {

namespace {
using Append = void (*)(std::string_view, std::string&);

// The transforms made for one pair of encodings: the code pages' own byte tables.
struct Transform {
  const Encoding& (*from)();
  const Encoding& (*to)();
  Append append;
  const ByteTable& (*table)();  // nullptr when the transform is no byte table
};

constexpr Transform kDirect[] = {
    {Cp936Descriptor, Cp950Descriptor, AppendGBK2Big5, Gbk2Big5Table},
    {Cp950Descriptor, Cp936Descriptor, AppendBig52GBK, Big52GbkTable},
};

// Each encoding's way to UTF-8 and back; any pair without a direct transform goes
// through UTF-8.
struct Utf8Legs {
  const Encoding& (*encoding)();
  Append toUtf8, fromUtf8;
};

constexpr Utf8Legs kLegs[] = {
    {Cp936Descriptor, AppendGbkToUtf8, AppendUtf8ToGbk},
    {Cp950Descriptor, AppendBig5ToUtf8, AppendUtf8ToBig5},
    {Gb18030Descriptor, AppendGb18030ToUtf8, AppendUtf8ToGb18030},
    {Big5HkscsDescriptor, AppendBig5HkscsToUtf8, AppendUtf8ToBig5Hkscs},
    {Utf16LeDescriptor, AppendUtf16LeToUtf8, AppendUtf8ToUtf16Le},
    {Utf16BeDescriptor, AppendUtf16BeToUtf8, AppendUtf8ToUtf16Be},
};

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
    if (t.from() == from && t.to() == to) return {t.append, t.table ? &t.table() : nullptr};
  if (from == to) NoTransform(from, to);
  const Utf8Legs* source = LegsOf(from);
  const Utf8Legs* target = LegsOf(to);
  if (to == Utf8Descriptor() && source) return {source->toUtf8};
  if (from == Utf8Descriptor() && target) return {target->fromUtf8};
  if (!source || !target) NoTransform(from, to);
  // The UTF-8 between the legs lives only for the call: nothing carries to the next.
  return {[toUtf8 = source->toUtf8, fromUtf8 = target->fromUtf8](std::string_view text,
                                                                 std::string& out) {
    thread_local std::string utf8;
    utf8.clear();
    toUtf8(text, utf8);
    fromUtf8(utf8, out);
  }};
}

}  // namespace orvela
