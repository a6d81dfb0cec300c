/*
 * Builds the benchmark corpora from the fortune files, converts them with ICU into the code pages,
 * and repeats each text to a requested size. Static locals keep each base text, so the files are
 * read once per process, and the OpenCC s2t conversion and each ICU conversion also run once.
 * Every corpus call still builds a fresh repeated copy. A file that cannot be read, or a
 * conversion that fails, throws std::runtime_error.
 */
#include "bench/corpus.h"
#include "bench/opencc_peer.h"

#include <unicode/ucnv.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace orvela::bench {

namespace {
std::string ReadWhole(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(std::string("cannot read ") + path);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string Convert(const char* to, const char* from, const std::string& text) {
  UErrorCode status = U_ZERO_ERROR;
  // The output gets room for three bytes per input byte plus 16. If that is not enough, ICU
  // reports a failure status and the corpus is not built.
  std::string out(text.size() * 3 + 16, '\0');
  int32_t n = ucnv_convert(to, from, out.data(), static_cast<int32_t>(out.size()), text.data(),
                           static_cast<int32_t>(text.size()), &status);
  if (U_FAILURE(status)) throw std::runtime_error("cannot convert the corpus");
  out.resize(n);
  return out;
}

const std::string& Utf8Texts() {
  static const std::string utf8 = [] {
    std::string all;
    for (const char* name : {"chinese", "tang300", "song100"})
      all += ReadWhole((std::string("/usr/share/games/fortunes/") + name).c_str());
    return all;
  }();
  return utf8;
}

const std::string& TraditionalUtf8Texts() {
  // On first use this also reads the simplified texts, then converts them with OpenCC's s2t
  // configuration.
  static const std::string utf8 = OpenccPeer("s2t").Convert(Utf8Texts());
  return utf8;
}

// Whole copies of base are appended until the text is at least minBytes long, so the result can
// overshoot by up to one copy less a byte. For example, a 10-byte base with minBytes 25 gives 30
// bytes. A minBytes of 0 gives an empty string.
std::string Repeat(const std::string& base, std::size_t minBytes) {
  std::string text;
  text.reserve(minBytes + base.size());
  while (text.size() < minBytes) text += base;
  return text;
}
}  // namespace

std::string GbkCorpus(std::size_t minBytes) {
  static const std::string base = Convert("windows-936-2000", "UTF-8", Utf8Texts());
  return Repeat(base, minBytes);
}

std::string TraditionalGbkCorpus(std::size_t minBytes) {
  static const std::string base = Convert("windows-936-2000", "UTF-8", TraditionalUtf8Texts());
  return Repeat(base, minBytes);
}

std::string Big5Corpus(std::size_t minBytes) {
  static const std::string base = Convert("windows-950-2000", "UTF-8", TraditionalUtf8Texts());
  return Repeat(base, minBytes);
}

std::string Utf8Corpus(std::size_t minBytes) {
  return Repeat(Utf8Texts(), minBytes);
}

std::string TraditionalUtf8Corpus(std::size_t minBytes) {
  return Repeat(TraditionalUtf8Texts(), minBytes);
}

std::string ToUtf8(const char* codepage, const std::string& text) {
  return Convert("UTF-8", codepage, text);
}

std::string FromUtf8(const char* codepage, const std::string& utf8) {
  return Convert(codepage, "UTF-8", utf8);
}

}  // namespace orvela::bench
