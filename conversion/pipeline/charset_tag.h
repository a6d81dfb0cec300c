// The charset tag rewrite: a web page whose code page a run changes gets the charset
// name of its declaration changed to match.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "conversion/pipeline/mode_table.h"

namespace orvela {

// One rewrite: the declared names of the old encoding (and of its family) become the new
// name, the head read in the encoding the file now has.
struct CharsetRewrite {
  const Encoding* from;
  const Encoding* to;
  std::string_view newName;
  bool operator==(const CharsetRewrite&) const = default;
};

// The rewrite of a conversion whose source is known, while the option is on; nullopt
// when the declaration stays.
std::optional<CharsetRewrite> CharsetRewriteOf(const Conversion& conversion, bool optionOn);

// A direction is one rewrite: the names of an old encoding become a new name. The modes
// whose declaration follows the bytes are numbered by their distinct rewrites, from 1 in
// the order of the mode table: 1 (the file is now Big5) for RbGB2Big5 and RbGBK2Big5, 2 (now
// GB2312) for RbBig52GB, 3 (now GBK) for RbBig52GBK; 4 (GBK now UTF-8) for RbGB2Utf8, 5 (Big5
// now UTF-8) for RbBig52Utf8, 6 (UTF-8 now GBK) for RbUtf82GB, 7 (UTF-8 now Big5) for
// RbUtf82Big5. The mode's direction while the option is on; 0 (no step) otherwise.
int CharsetTagDirection(ConversionMode mode, bool optionOn);
int LastCharsetTagDirection();
// The rewrite numbered direction (1 to LastCharsetTagDirection()).
const CharsetRewrite& CharsetRewriteOf(int direction);

// Every run of two or more spaces (0x20) becomes one space; tabs are not spaces.
std::string CollapseSpaces(std::string_view line);

// Rewrites text in memory. Looked at: the page's head, up to "</head" or the first "<body"
// (comments and scripts skipped, a zero byte ends it in an ASCII-compatible encoding), in
// the file's new encoding (UTF-16 read unit by unit). The
// declarations recognised, with any attribute order, quoting and letter case:
//   <meta http-equiv="Content-Type" content="text/html; charset=NAME">
//   <meta charset=NAME>
//   <?xml version="1.0" encoding="NAME"?>
// NAME is replaced when it is a declared name of the old encoding or of its family (GBK:
// gb2312, gbk, x-gbk, cp936, windows-936, and GB18030's gb18030; Big5: big5, x-x-big5,
// cp950, windows-950, and Big5-HKSCS's big5-hkscs; UTF-8: utf-8, utf8), by the direction's
// new name. Every other byte stays. Returns true
// when something changed. direction must be 1 to LastCharsetTagDirection().
bool AlterCharsetTagText(const CharsetRewrite& rewrite, std::string& text);
bool AlterCharsetTagText(int direction, std::string& text);

// Where the head that AlterCharsetTagText looks at ends in text that may go on: the
// offset of the "</head" or "<body" that ends it, once it is certain (comments and
// scripts before it complete), else nullopt. Text in pieces can be held until then.
std::optional<std::size_t> CharsetHeadEnd(const CharsetRewrite& rewrite, std::string_view text);
std::optional<std::size_t> CharsetHeadEnd(int direction, std::string_view text);

// Where the line that holds offset `at` ends, line break included, once it is complete in
// text (a CR at the very end may be the start of CR LF); nullopt before.
std::optional<std::size_t> LineEndAfter(const CharsetRewrite& rewrite, std::string_view text,
                                        std::size_t at);
// Where the last complete line ends (0 when none does).
std::size_t LastLineEnd(const CharsetRewrite& rewrite, std::string_view text);

// Rewrites the file at path. 1 when processed (rewritten, or nothing to change, in which
// case it is not written), 0 for a direction other than 1 to LastCharsetTagDirection() (the file is
// not opened) or when reading or writing failed. Never throws.
int AlterCharsetTag(int direction, const std::string& path);

}  // namespace orvela
