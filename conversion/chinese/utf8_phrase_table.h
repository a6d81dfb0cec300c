// OpenCC's phrase-aware conversion compiled for UTF-8 bytes, the counterpart of
// PhraseTable: maximum-match segmentation walks a trie of the segmentation
// dictionary's keys; a phrase found comes out as its converted bytes, worked out when
// the table is built. Text between phrases goes character by character through an
// entry for each character (its output bytes and a few flags), except around the few
// characters whose conversion depends on their neighbours there: that stretch goes
// through the chain itself. Bytes that are not UTF-8 pass as they are and end the
// stretch of text before them, as if the text were cut there.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "conversion/chinese/phrase_chain.h"
#include "conversion/chinese/utf8_trie.h"
#include "conversion/encodings/byte_table.h"

namespace orvela {

class Utf8PhraseTable {
 public:
  // Phrase-aware: ConvertText(chain, ...) over each stretch of valid UTF-8.
  explicit Utf8PhraseTable(const ConversionChain& chain);
  // Character by character: a character cp936 holds as byChar maps it there, any other
  // as the chain maps it alone.
  Utf8PhraseTable(const ConversionChain& chain, const ByteTable& byChar);
  ~Utf8PhraseTable();

  // Appends the conversion of UTF-8 text to out.
  void Apply(std::string_view utf8, std::string& out) const;

 private:
  Utf8PhraseTable(const ConversionChain& chain, const ByteTable* byChar);
  std::uint64_t EntryOf(char32_t c) const;
  bool NeedsChain(std::uint64_t entry, const unsigned char* p, const unsigned char* end) const;
  const unsigned char* ConvertStretch(const unsigned char* from, const unsigned char* at,
                                      const unsigned char* end, std::string& out) const;
  template <bool kPhrases, bool kTracking>
  void Run(std::string_view utf8, std::string& out) const;

  const ConversionChain& chain_;
  // By character: bits 0-31 its output bytes as memory holds them, bits 32-34 how many
  // of them count, flags from bit 40.
  std::vector<std::uint64_t> bmp_;
  std::unordered_map<char32_t, std::uint64_t> aboveBmp_;  // those a dictionary holds
  unsigned cutDistance_ = 0;  // clean characters before a position that make it a cut
  bool tracking_ = false;     // some stretch may need the chain itself
  bool asciiKept_ = false;    // bytes below 0x80 come out as they are, all clean
  unsigned growth_ = 3;       // thirds of an output byte a byte of input may become
  std::size_t MostOut(std::size_t in) const { return (growth_ * in + 2) / 3; }
  bool phrases_ = false;    // segmentation_ has keys
  Utf8Trie segmentation_;   // its keys and their conversions
  Utf8Trie firstStepKeys_;  // the first step's own keys of several characters
};

}  // namespace orvela
