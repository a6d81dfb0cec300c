// How much a reading of bytes looks like real Chinese text: the evidence both the
// detector and the encoding guard weigh when two code pages could read the same bytes.
#pragma once

namespace orvela {

// The characters of one reading beyond ASCII (which every candidate reads alike).
struct TextEvidence {
  long chars = 0;
  // Of them, those common in simplified text (GB2312's first level of hanzi) and in
  // traditional text (Big5's common hanzi); the punctuation of Chinese text counts for both.
  long simplified = 0;
  long traditional = 0;
  // Those no real text holds: private use, U+FFFD (bytes that are no character),
  // unassigned code points, controls.
  long implausible = 0;

  // c is beyond ASCII, or an ASCII control that text never holds (counted as implausible
  // only). A letter of two UTF-8 bytes inside a word of ASCII letters (café) is as common
  // in its text as hanzi are in Chinese.
  void Add(char32_t c, bool besideAsciiLetter = false);
  void Add(const TextEvidence& more);
  // The share of the characters common in the text's own script: real text reads as
  // nearly all common characters in one of them, a wrong reading as far fewer.
  long Common() const { return simplified > traditional ? simplified : traditional; }
  // The last character added and how many times in a row: real text seldom writes one
  // hanzi three times running, while a line of box drawing or dashes read by the wrong
  // code page is one hanzi over and over.
  char32_t last = 0;
  long run = 0;

  long Rare() const { return chars - Common(); }
  double Fit() const { return chars ? static_cast<double>(Common()) / chars : 1; }
};

// Which of two readings of the same bytes is real text, when one clearly is: every
// answer here must be right, so a close call is neither.
enum class Clearer { kFirst, kSecond, kNeither };
Clearer ClearerReading(const TextEvidence& first, const TextEvidence& second);

// Whether a reading looks like real text on its own, with nothing to weigh it against:
// what a reading needs when its encoding's bytes carry no structure of their own to vouch
// for it (UTF-16 without a mark).
bool LooksReal(const TextEvidence& reading);

// What one character counts as, in bits: for the tables that score units ahead.
inline constexpr unsigned kSimplifiedBit = 1, kTraditionalBit = 2, kImplausibleBit = 4;
unsigned CharacterClass(char32_t c);

}  // namespace orvela
