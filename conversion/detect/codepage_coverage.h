// Whether UTF-8 text holds only characters that the code page it goes to has: a file
// that holds others is left alone rather than converted with "?" in their place.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "conversion/encodings/encoding.h"

namespace orvela {

class CodePageCoverage {
 public:
  // target is a code page.
  explicit CodePageCoverage(const Encoding& target);

  // The text in pieces of any size; a character cut between two is held until the next.
  void Feed(std::string_view piece);
  // Once the last piece is in: the reason, naming the first character lacking and its
  // line, or nullopt when there is none. A byte-order mark at the start is not counted
  // (the conversion drops it), nor are invalid sequences (the encoding check's part).
  std::optional<std::string> Verdict();

 private:
  void Scan(std::string_view bytes, bool final);

  const Encoding& target_;
  std::string carry_;
  std::size_t offset_ = 0;  // bytes scanned before
  std::size_t lines_ = 1;   // the line the next byte is on
  std::size_t lacking_ = 0;
  std::size_t firstLine_ = 0;
  char32_t first_ = 0;
};

// "含有 N 个 <encoding> 中没有的字符，第一个是第 L 行的“X”（U+XXXX）".
std::string DescribeLacking(std::size_t count, std::string_view encoding, char32_t first,
                            std::size_t line);

// The verdict over a whole UTF-8 text in memory.
std::optional<std::string> LackingCharacters(std::string_view utf8, const Encoding& target);

}  // namespace orvela
