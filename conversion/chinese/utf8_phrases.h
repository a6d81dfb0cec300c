// Simplified <-> traditional inside UTF-8. Byte strings in, byte strings out, appended to
// out. Text may be cut anywhere after a byte below 0x40 and converted piece by piece.
#pragma once

#include <string>
#include <string_view>

namespace orvela {

// Phrase-aware: exactly OpenCC's s2tw and tw2s. Bytes that are not valid UTF-8 pass
// unchanged.
void AppendUtf8Sc2Tc(std::string_view utf8, std::string& out);
void AppendUtf8Tc2Sc(std::string_view utf8, std::string& out);

}  // namespace orvela
