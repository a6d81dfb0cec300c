// The transforms between the double-byte code pages and UTF-8. Byte strings in, byte
// strings out, appended to out. Text may be cut anywhere after a byte below 0x40 and
// converted piece by piece.
#pragma once

#include <string>
#include <string_view>

#include "conversion/encodings/codepage_encoding.h"

namespace orvela {

// cp936 or cp950 to UTF-8, characters kept; a unit that is no character becomes U+FFFD.
void AppendGbkToUtf8(std::string_view gbk, std::string& out);
void AppendBig5ToUtf8(std::string_view big5, std::string& out);

// UTF-8 to cp936 or cp950, characters kept; a character the code page lacks, and each
// invalid sequence, becomes "?".
void AppendUtf8ToGbk(std::string_view utf8, std::string& out);
void AppendUtf8ToBig5(std::string_view utf8, std::string& out);
// UTF-8 to the code page of `encoding` as above; true when a character it lacks became "?".
bool AppendUtf8ToCodePage(const CodePageEncoding& encoding, std::string_view utf8,
                          std::string& out);

}  // namespace orvela
