#include "conversion/transcode/transcoder.h"

#include <stdexcept>
#include <string>

#include "conversion/transcode/codepage_table.h"
#include "conversion/transcode/transforms.h"
#include "conversion/transcode/utf8_codepage.h"

namespace orvela {

namespace {
struct Transform {
  const Encoding& (*from)();
  const Encoding& (*to)();
  void (*append)(std::string_view, std::string&);
  const ByteTable& (*table)();  // nullptr when the transform is no byte table
};

constexpr Transform kTransforms[] = {
    {Cp936Descriptor, Cp950Descriptor, AppendGBK2Big5, Gbk2Big5Table},
    {Cp950Descriptor, Cp936Descriptor, AppendBig52GBK, Big52GbkTable},
    {Cp936Descriptor, Utf8Descriptor, AppendGbkToUtf8, nullptr},
    {Cp950Descriptor, Utf8Descriptor, AppendBig5ToUtf8, nullptr},
    {Utf8Descriptor, Cp936Descriptor, AppendUtf8ToGbk, nullptr},
    {Utf8Descriptor, Cp950Descriptor, AppendUtf8ToBig5, nullptr},
};
}  // namespace

TextStep TranscodeStep(const Encoding& from, const Encoding& to) {
  for (const Transform& t : kTransforms)
    if (t.from() == from && t.to() == to) return {t.append, t.table ? &t.table() : nullptr};
  throw std::logic_error("no transform from " + std::string(from.name) + " to " +
                         std::string(to.name));
}

}  // namespace orvela
