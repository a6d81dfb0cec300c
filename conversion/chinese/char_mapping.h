// Simplified <-> traditional inside cp936. Byte strings in, byte strings out; a result
// may be longer or shorter than its input.
#pragma once

#include <string>
#include <string_view>

namespace orvela {

// Phrase-aware: OpenCC's s2tw and tw2s.
std::string MapSc2Tc(std::string_view gbk);
std::string MapTc2Sc(std::string_view gbk);

// The same, appending to out: a caller that converts many texts keeps one buffer.
void AppendSc2Tc(std::string_view gbk, std::string& out);
void AppendTc2Sc(std::string_view gbk, std::string& out);
// Character for character, whatever the neighbours.
void AppendSc2TcByChar(std::string_view gbk, std::string& out);
void AppendTc2ScByChar(std::string_view gbk, std::string& out);

}  // namespace orvela
