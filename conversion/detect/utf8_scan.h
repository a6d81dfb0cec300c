// Whether bytes are valid UTF-8, and how much they look like real UTF-8 text, read piece
// by piece: the encoding guard's UTF-8 reading.
#pragma once

#include <cstddef>

namespace orvela {

// Valid UTF-8 throughout (shortest forms, no surrogates) whose characters look
// like real text. A few GBK or Big5 characters can pass for UTF-8 sequences (鲁迅
// in GBK, 議 in Big5, 岑参 as U+1BF2 and more), but seldom for ones that real text
// uses: two-byte letters inside words of Latin letters (café), three-byte
// characters in the ranges above, four-byte ones.
// For a UTF-8 source every invalid sequence is counted; else the scan ends at the first.
struct Utf8Scan {
  explicit Utf8Scan(bool countInvalid) : countInvalid(countInvalid) {}
  const bool countInvalid;
  bool valid = true;
  long sequences = 0, likely = 0;
  bool wide = false;
  bool prevLetter = false;  // the byte before the next one to take is an ASCII letter
  std::size_t offset = 0;   // bytes taken before
  long invalid = 0;
  std::size_t firstInvalid = 0;
  std::size_t asciiEnd = 0;  // just after the last ASCII byte before the first invalid sequence

  std::size_t operator()(const unsigned char* p, std::size_t n, bool final) {
    const std::size_t taken = Take(p, n, final);
    offset += taken;
    return taken;
  }

  // Reads the n bytes at p, leaving those that may be the start of a sequence cut at the
  // end unless final: gives how many it took.
  std::size_t Take(const unsigned char* p, std::size_t n, bool final);
  bool Looks() const { return valid && 5 * likely >= 4 * sequences && (wide || likely > 1); }

 private:
  // Takes the characters of the plain kinds from p + i on (more than sixteen bytes there),
  // sixteen bytes a step whatever the characters' bounds, and gives how many bytes; they
  // end where a character does.
  std::size_t TakePlain(const unsigned char* p, std::size_t n, std::size_t i);
};

}  // namespace orvela
