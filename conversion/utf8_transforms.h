// The transforms to, from and within UTF-8. Byte strings in, byte strings out, appended
// to out. Text may be cut anywhere after a byte below 0x40 and converted piece by piece.
#pragma once

#include <string>
#include <string_view>

namespace orvela {

// cp936 or cp950 to UTF-8, characters kept; a unit that is no character becomes U+FFFD.
void AppendGbkToUtf8(std::string_view gbk, std::string& out);
void AppendBig5ToUtf8(std::string_view big5, std::string& out);

// UTF-8 to cp936 or cp950, characters kept; a character the code page lacks, and each
// invalid sequence, becomes "?".
void AppendUtf8ToGbk(std::string_view utf8, std::string& out);
void AppendUtf8ToBig5(std::string_view utf8, std::string& out);

// Simplified <-> traditional inside UTF-8, phrase-aware: exactly OpenCC's s2tw and tw2s.
// Bytes that are not valid UTF-8 pass unchanged.
void AppendUtf8Sc2Tc(std::string_view utf8, std::string& out);
void AppendUtf8Tc2Sc(std::string_view utf8, std::string& out);
// The same character for character: a character cp936 holds as its by-character
// transform maps it there, any other one as the chain maps it alone.
void AppendUtf8Sc2TcByChar(std::string_view utf8, std::string& out);
void AppendUtf8Tc2ScByChar(std::string_view utf8, std::string& out);

}  // namespace orvela
