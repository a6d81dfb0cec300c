// Simplified <-> traditional as OpenCC's s2tw and tw2s, over cp936 or UTF-8 bytes, under
// the names callers outside the modes use. Byte strings in, byte strings out; a result may
// be longer or shorter than its input.
#pragma once

#include <string>
#include <string_view>

namespace orvela {

// Phrase-aware, inside cp936.
std::string MapSc2Tc(std::string_view gbk);
std::string MapTc2Sc(std::string_view gbk);
// The same, appending to out: a caller that converts many texts keeps one buffer.
void AppendSc2Tc(std::string_view gbk, std::string& out);
void AppendTc2Sc(std::string_view gbk, std::string& out);
// Character for character, whatever the neighbours.
void AppendSc2TcByChar(std::string_view gbk, std::string& out);
void AppendTc2ScByChar(std::string_view gbk, std::string& out);

// Phrase-aware, inside UTF-8; bytes that are not valid UTF-8 pass unchanged.
void AppendUtf8Sc2Tc(std::string_view utf8, std::string& out);
void AppendUtf8Tc2Sc(std::string_view utf8, std::string& out);

}  // namespace orvela
