// The transforms between UTF-8 and the encodings added beside GBK, Big5 and UTF-8.
// Byte strings in, byte strings out, appended to out; no state is kept between calls,
// so text cut where its encoding says (Encoding::lastCut) converts piece by piece.
// Decoding, a unit that is no character becomes U+FFFD; encoding, a character the
// target lacks, and each invalid UTF-8 sequence, becomes "?".
#pragma once

#include <string>
#include <string_view>

namespace orvela {

void AppendGb18030ToUtf8(std::string_view gb18030, std::string& out);
void AppendUtf8ToGb18030(std::string_view utf8, std::string& out);

// A pair that stands for two characters is written back from those two alone. Encoding:
// true when a character Big5-HKSCS lacks became "?".
void AppendBig5HkscsToUtf8(std::string_view big5hkscs, std::string& out);
bool AppendUtf8ToBig5Hkscs(std::string_view utf8, std::string& out);
// Whether Big5-HKSCS has no form of c.
bool Big5HkscsLacks(char32_t c);

// A lone surrogate, and a last odd byte, are units that are no character.
void AppendUtf16LeToUtf8(std::string_view utf16, std::string& out);
void AppendUtf16BeToUtf8(std::string_view utf16, std::string& out);
void AppendUtf8ToUtf16Le(std::string_view utf8, std::string& out);
void AppendUtf8ToUtf16Be(std::string_view utf8, std::string& out);

}  // namespace orvela
