// The encoding transforms against their peers, on the same text in the same
// process: glibc iconv and ICU for the code pages, OpenCC as UTF-8 for the mapping
// (its character dictionaries alone for the character-for-character tables, its
// s2tw and tw2s configurations for the phrase-aware ones, within UTF-8 too). Each
// rate is the best of a few rounds, in MB (10^6 bytes) of the converter's own input
// per second of this thread's CPU time (the machine may be busy with other work).
// Ours is measured again after each of a peer's rounds, so that a busy stretch of the
// machine falls on both alike rather than on our few short rounds alone. Every converter
// writes into a buffer that it keeps from round to round.
#include <iconv.h>
#include <stdlib.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "bench/corpus.h"
#include "bench/opencc_peer.h"
#include "bench/registry.h"
#include "conversion/chinese/char_mapping.h"
#include "conversion/chinese/chinese_conversion.h"
#include "conversion/chinese/opencc_data.h"
#include "conversion/chinese/user_conversion.h"
#include "conversion/encodings/encoding.h"
#include "conversion/encodings/utf8_chars.h"
#include "conversion/transcode/transforms.h"
#include "conversion/transcode/utf8_codepage.h"

namespace orvela::bench {
namespace {

constexpr std::size_t kCorpusBytes = 32u << 20;

double ThreadSeconds() {
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

using Between = std::function<void()>;

// Best rate over `rounds` runs of `convert`, which converts `bytes` bytes; `between`
// runs after each.
double Rate(std::size_t bytes, int rounds, const std::function<void()>& convert,
            const Between& between = {}) {
  double best = 0;
  for (int i = 0; i < rounds; ++i) {
    double start = ThreadSeconds();
    convert();
    best = std::max(best, bytes / 1e6 / (ThreadSeconds() - start));
    if (between) between();
  }
  return best;
}

// glibc iconv into a buffer sized beforehand; an unmappable or malformed character
// becomes "?" and the conversion goes on after it.
double IconvRate(const char* to, const char* from, const std::string& text,
                 const Between& between) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
  std::string out(text.size() * 2 + 16, '\0');
  double rate = Rate(
      text.size(), 5,
      [&] {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(text.data());
        std::size_t left = text.size();
        char* dst = out.data();
        std::size_t room = out.size();
        while (left > 0) {
          if (iconv(cd, &src, &left, &dst, &room) != static_cast<std::size_t>(-1)) break;
          if (errno != EILSEQ && errno != EINVAL) break;
          std::size_t skip = static_cast<unsigned char>(*src) >= 0x81 && left >= 2 ? 2 : 1;
          src += skip;
          left -= skip;
          *dst++ = '?';
          --room;
        }
      },
      between);
  iconv_close(cd);
  return rate;
}

// ICU converting through UTF-16, encoder with Windows' best-fit fallbacks.
double IcuRate(const char* to, const char* from, const std::string& text, const Between& between) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* source = ucnv_open(from, &status);
  UConverter* target = ucnv_open(to, &status);
  if (U_FAILURE(status)) return 0;
  ucnv_setFallback(target, true);
  std::string out(text.size() * 2 + 16, '\0');
  std::vector<UChar> pivot(1 << 16);
  double rate = Rate(
      text.size(), 5,
      [&] {
        UErrorCode error = U_ZERO_ERROR;
        char* dst = out.data();
        const char* src = text.data();
        UChar* pivotSource = pivot.data();
        UChar* pivotTarget = pivot.data();
        ucnv_convertEx(target, source, &dst, out.data() + out.size(), &src,
                       text.data() + text.size(), pivot.data(), &pivotSource, &pivotTarget,
                       pivot.data() + pivot.size(), true, true, &error);
      },
      between);
  ucnv_close(source);
  ucnv_close(target);
  return rate;
}

double ConfigRate(const std::string& config, const std::string& utf8, const Between& between) {
  const OpenccPeer converter(config);
  return Rate(
      utf8.size(), 3, [&] { converter.Convert(utf8); }, between);
}

// OpenCC with one character dictionary as both segmentation and conversion.
double OpenccRate(const char* dictionary, const std::string& utf8, const Between& between) {
  char pattern[] = "/tmp/orvela-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 0;
  std::filesystem::path dir = pattern;
  std::string file = std::string(dictionary) + ".ocd2";
  std::filesystem::create_symlink(OpenccDataFolder() + file, dir / file);
  std::ofstream(dir / "chars.json")
      << R"({"name": "characters only", "segmentation": {"type": "mmseg", "dict": {"type": "ocd2", "file": ")"
      << file << R"("}}, "conversion_chain": [{"dict": {"type": "ocd2", "file": ")" << file
      << R"("}}]})";
  const double rate = ConfigRate((dir / "chars.json").string(), utf8, between);
  std::filesystem::remove_all(dir);
  return rate;
}

using Transform = std::function<void(std::string_view, std::string&)>;

// Ours: a few rounds now and a few more each time Sample() is called.
class Ours {
 public:
  Ours(Transform transform, const std::string& text) : transform_(transform), text_(text) {
    transform_(text_, out_);  // tables are built at first use, not timed
    Sample();
  }
  void Sample() {
    best_ = std::max(best_, Rate(text_.size(), 3, [&] {
                       out_.clear();
                       transform_(text_, out_);
                     }));
  }
  // Sample() as a peer's rounds call it after each.
  Between EachRound() {
    return [this] { Sample(); };
  }
  double Best() const { return best_; }

 private:
  Transform transform_;
  const std::string& text_;
  std::string out_;
  double best_ = 0;
};

void CodePageLine(const char* name, Transform transform, const std::string& text,
                  const char* iconvTo, const char* iconvFrom, const char* icuTo,
                  const char* icuFrom) {
  Ours ours(transform, text);
  double iconvRate = IconvRate(iconvTo, iconvFrom, text, ours.EachRound());
  double icu = IcuRate(icuTo, icuFrom, text, ours.EachRound());
  std::printf("%s orvela=%.0f iconv=%.0f icu=%.0f ratio=%.1f\n", name, ours.Best(), iconvRate, icu,
              ours.Best() / std::max(iconvRate, icu));
}

void MappingLine(const char* name, Transform transform, const std::string& text,
                 const char* dictionary) {
  Ours ours(transform, text);
  double opencc = OpenccRate(dictionary, ToUtf8("windows-936-2000", text), ours.EachRound());
  std::printf("%s orvela=%.0f opencc=%.1f ratio=%.0f\n", name, ours.Best(), opencc,
              ours.Best() / opencc);
}

// The phrase tables' first use (read from the cache folder where an earlier run kept
// them, else OpenCC's dictionaries loaded and compiled), timed before anything else has
// built a table; then the rates.
void PhraseLine(const char* name, Transform transform, const std::string& text,
                const char* config) {
  std::string none;
  double start = ThreadSeconds();
  transform("", none);
  const double buildMs = (ThreadSeconds() - start) * 1e3;
  Ours ours(transform, text);
  double opencc = ConfigRate(config, ToUtf8("windows-936-2000", text), ours.EachRound());
  std::printf("%s orvela=%.0f opencc=%.1f ratio=%.0f build_ms=%.0f\n", name, ours.Best(), opencc,
              ours.Best() / opencc, buildMs);
}

// Within UTF-8: OpenCC's configuration on the very bytes ours converts.
void Utf8PhraseLine(const char* name, Transform transform, const std::string& utf8,
                    const char* config) {
  Ours ours(transform, utf8);
  double opencc = ConfigRate(config, utf8, ours.EachRound());
  std::printf("%s orvela=%.0f opencc=%.1f ratio=%.0f\n", name, ours.Best(), opencc,
              ours.Best() / opencc);
}

const Register kGbk2Big5("gbk2big5", 10, [] {
  CodePageLine("gbk2big5", AppendGBK2Big5, TraditionalGbkCorpus(kCorpusBytes), "CP950", "CP936",
               "windows-950-2000", "windows-936-2000");
});
const Register kBig52Gbk("big52gbk", 11, [] {
  CodePageLine("big52gbk", AppendBig52GBK, Big5Corpus(kCorpusBytes), "CP936", "CP950",
               "windows-936-2000", "windows-950-2000");
});
// GBK text to UTF-8; the corpus is text that both peers read without an error.
const Register kGbk2Utf8("gbk2utf8", 14, [] {
  CodePageLine("gbk2utf8", AppendGbkToUtf8, GbkCorpus(kCorpusBytes), "UTF-8", "CP936", "UTF-8",
               "windows-936-2000");
});
const Register kSc2TcPhrase("sc2tc-phrase", 8, [] {
  PhraseLine("sc2tc-phrase", AppendSc2Tc, GbkCorpus(kCorpusBytes), "s2tw");
});
const Register kTc2ScPhrase("tc2sc-phrase", 9, [] {
  PhraseLine("tc2sc-phrase", AppendTc2Sc, TraditionalGbkCorpus(kCorpusBytes), "tw2s");
});
const Register kSc2Tc("sc2tc", 12, [] {
  MappingLine("sc2tc", AppendSc2TcByChar, GbkCorpus(kCorpusBytes), "STCharacters");
});
const Register kTc2Sc("tc2sc", 13, [] {
  MappingLine("tc2sc", AppendTc2ScByChar, TraditionalGbkCorpus(kCorpusBytes), "TSCharacters");
});

const Register kUtf8Sc2Tc("utf8s2t", 50, [] {
  Utf8PhraseLine("utf8s2t", AppendUtf8Sc2Tc, Utf8Corpus(kCorpusBytes), "s2tw");
});
const Register kUtf8Tc2Sc("utf8t2s", 51, [] {
  Utf8PhraseLine("utf8t2s", AppendUtf8Tc2Sc, TraditionalUtf8Corpus(kCorpusBytes), "tw2s");
});

// Each configuration offered, through the engine a mode uses: over UTF-8, and over GBK (the
// peer converting the same text as UTF-8).
void ConfigLines(const char* config, bool toTraditional) {
  const ChineseConversion conversion{config, toTraditional};
  const std::string& utf8 =
      toTraditional ? Utf8Corpus(kCorpusBytes) : TraditionalUtf8Corpus(kCorpusBytes);
  for (const Encoding* encoding : {&Utf8Descriptor(), &Cp936Descriptor()}) {
    const bool gbk = encoding == &Cp936Descriptor();
    const TextStep step = ChineseStep(conversion, CharMapping::kPhrases, *encoding, *encoding);
    const std::string text =
        gbk ? (toTraditional ? GbkCorpus(kCorpusBytes) : TraditionalGbkCorpus(kCorpusBytes)) : utf8;
    Ours ours([&step](std::string_view in, std::string& out) { step.append(in, out); }, text);
    const double opencc =
        ConfigRate(config, gbk ? ToUtf8("windows-936-2000", text) : text, ours.EachRound());
    std::printf("%s-%s orvela=%.0f opencc=%.1f ratio=%.0f\n", gbk ? "gbk" : "utf8", config,
                ours.Best(), opencc, ours.Best() / opencc);
  }
}

// s2tw over UTF-8 with a user's dictionary of 10,000 words of the corpus's own characters
// (the first line's pairs and triples, each mapped to itself reversed) against s2tw alone.
void UserDictionaryLine() {
  const std::string utf8 = Utf8Corpus(kCorpusBytes);
  std::u32string chars;
  for (std::size_t at = 0; at < utf8.size() && chars.size() < 200000;) {
    char32_t c = 0;
    const unsigned n =
        DecodeUtf8(reinterpret_cast<const unsigned char*>(utf8.data()) + at,
                   reinterpret_cast<const unsigned char*>(utf8.data()) + utf8.size(), &c);
    if (n == 0) {
      ++at;
      continue;
    }
    if (c >= 0x4E00 && c < 0xA000) chars.push_back(c);
    at += n;
  }
  std::string lines;
  std::set<std::u32string> words;
  for (std::size_t i = 0; words.size() < 10000 && i + 3 < chars.size(); i += 3) {
    const std::u32string word = chars.substr(i, 2 + i % 2);
    if (!words.insert(word).second) continue;
    std::string key, value;
    AppendUtf8(word, key);
    AppendUtf8(std::u32string(word.rbegin(), word.rend()), value);
    lines += key + "\t" + value + "\n";
  }
  char pattern[] = "/tmp/orvela-bench-XXXXXX";
  if (!mkdtemp(pattern)) return;
  const std::filesystem::path dict = std::filesystem::path(pattern) / "words.txt";
  std::ofstream(dict) << lines;
  const ChineseConversion& withWords = WithUserDictionary(kS2tw, {dict.string()});
  std::filesystem::remove_all(pattern);
  const TextStep plain =
      ChineseStep(kS2tw, CharMapping::kPhrases, Utf8Descriptor(), Utf8Descriptor());
  const TextStep user =
      ChineseStep(withWords, CharMapping::kPhrases, Utf8Descriptor(), Utf8Descriptor());
  Ours alone([&plain](std::string_view in, std::string& out) { plain.append(in, out); }, utf8);
  Ours with([&user](std::string_view in, std::string& out) { user.append(in, out); }, utf8);
  for (int round = 0; round < 3; ++round) {
    alone.Sample();
    with.Sample();
  }
  std::printf("utf8-s2tw-dict10k orvela=%.0f without=%.0f words=%zu ratio=%.2f (target >= 0.9)\n",
              with.Best(), alone.Best(), words.size(), with.Best() / alone.Best());
}

const Register kUserDictionaryLine("dict10k", 61, UserDictionaryLine);

const Register kConfigLines("configs", 60, [] {
  for (const char* config : {"s2tw", "s2twp", "s2hk", "s2hkp", "s2t"}) ConfigLines(config, true);
  for (const char* config : {"tw2s", "tw2sp", "hk2s", "hk2sp", "t2s"}) ConfigLines(config, false);
});

}  // namespace
}  // namespace orvela::bench
