// One descriptor per encoding: the single place that knows its names, how its bytes
// delimit characters, where a stream of it may be cut into pieces, and its tables.
// Nothing outside the encodings assumes how long a character is.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace orvela {

struct CodePageChars;
struct CodePageEncoding;

struct Encoding {
  std::string_view id;    // how the code names it: "cp936"
  std::string_view name;  // how messages name it: "GBK"
  // Written into a page's charset declaration when a file becomes this encoding.
  std::string_view declaredName;
  // The declared names taken for it (compared ignoring ASCII letter case).
  std::span<const std::string_view> aliases;
  // Encodings that read each other's bytes alike where both define them (GBK and
  // GB18030, Big5 and Big5-HKSCS) share a family: a page in one may declare another.
  std::string_view family;
  // The byte-order mark a file of it may begin with; empty when it has none.
  std::string_view mark;
  // A file made in it from another encoding begins with the mark (a UTF-16 file is read
  // without one only when named explicitly).
  bool markWritten = false;
  // Every character of Unicode has bytes in it.
  bool unicode;
  // ASCII text is itself in it, and no byte below 0x30 nor any of ':' to '?' is ever
  // inside a character: markup ('<', '=', quotes, spaces, line breaks) can be read byte
  // by byte.
  bool asciiCompatible;
  // The bytes of the unit at p (before end): a character, or bytes that are none taken
  // as one unit, as the decode tables take them. At least 1 while p < end.
  std::size_t (*unitLength)(const unsigned char* p, const unsigned char* end);
  // Where text of it may be cut into pieces that convert to the bytes of the whole: the
  // end of the last byte in text[from, text.size()) after which no character and no
  // dictionary phrase goes on; `from` when there is none. text begins at a unit.
  std::size_t (*lastCut)(std::string_view text, std::size_t from);
  // What each unit decodes to and each character encodes to, for the double-byte code
  // pages whose readings the encoding guard weighs (GBK, Big5); nullptr for the others,
  // whose tables are their transforms' own.
  const CodePageChars& (*chars)();
  const CodePageEncoding& (*encoding)();
  // For a code page whose private-use readings real text holds as characters of a fuller
  // encoding (Big5's HKSCS characters and user-defined areas, which Microsoft's Big5 reads
  // as private use), that encoding: a file holding such a unit is left alone, suggesting
  // it, rather than written with private-use characters or "?". nullptr when the code
  // page's private use is the text's own (GBK's user-defined areas are GB18030's too).
  const Encoding& (*fuller)() = nullptr;

  bool operator==(const Encoding& other) const { return this == &other; }
};

const Encoding& Cp936Descriptor();  // GBK, Microsoft's code page 936
const Encoding& Cp950Descriptor();  // Big5, Microsoft's code page 950
const Encoding& Utf8Descriptor();
const Encoding& Gb18030Descriptor();    // GB18030 as ICU has it, GBK's units read as GBK
const Encoding& Big5HkscsDescriptor();  // Big5-HKSCS (HKSCS-2008) as glibc's iconv has it
const Encoding& Utf16LeDescriptor();
const Encoding& Utf16BeDescriptor();

// Every encoding: GBK, Big5, UTF-8, then those added since.
std::span<const Encoding* const> Encodings();

// The encoding a declared charset name stands for (ignoring ASCII letter case), or
// nullptr.
const Encoding* EncodingByDeclaredName(std::string_view name);

}  // namespace orvela
