// Phrase engines and OpenCC's dictionaries kept in the user's cache folder: one read back
// converts as the one built, and a cache file that is damaged, cut short or made for something
// else is built again and written anew; a cache folder that cannot be written only costs the
// build.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/cache_file.h"
#include "conversion/chinese/cached_engine.h"
#include "conversion/chinese/char_map_table.h"
#include "conversion/chinese/gbk_units.h"
#include "conversion/chinese/opencc_config.h"
#include "conversion/chinese/phrase_chain.h"
#include "conversion/chinese/utf8_units.h"
#include "conversion/encodings/encoding.h"
#include "tests/conversion/code_points.h"
#include "tests/conversion/fortunes.h"
#include "tests/conversion/test_transforms_text.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_files.h"

namespace orvela {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

template <class Units>
std::string Converted(const PhraseEngine<Units>& engine, std::string_view text) {
  std::string out;
  engine.Apply(text, out);
  return out + "|" + std::to_string(engine.LastCut(text));
}

// Fortunes as lines, fortunes and pages, in UTF-8 and (those that cp936 holds) in GBK.
const std::vector<std::string>& Texts(bool gbk) {
  static const std::vector<std::string> utf8 = testing::Samples();
  static const std::vector<std::string> inGbk = [] {
    std::vector<std::string> texts;
    for (const std::string& s : utf8) try {
        texts.push_back(testing::Gbk(s));
      } catch (const std::runtime_error&) {
      }
    return texts;
  }();
  return gbk ? inGbk : utf8;
}

class EngineCache : public ::testing::Test {
 protected:
  TempDir cache;
  testing::ScopedEnv xdg{"XDG_CACHE_HOME", cache.path().string()};
  int asked = 0;         // how often an engine asked for its chain
  int askedToStart = 0;  // of those, before it converted anything

  ChainSource Chain(std::string config) {
    return [this, config]() -> const ConversionChain& {
      ++asked;
      return ChainFromConfig(config);
    };
  }
  std::string FileOf(const std::string& name) const {
    return cache / ("orvela/tables/engine-" + name);
  }

  // Engines of each kind: their cache name, a fresh build's output on every text, and the
  // cached engine's output (that asks for the chain through Chain).
  struct Kind {
    std::string name;
    bool gbk;
    std::function<std::vector<std::string>()> fresh;
    std::function<std::vector<std::string>(EngineCache&)> cached;
  };
  template <class Units>
  static Kind KindOf(std::string name, const char* config, Units units, bool byCharacter) {
    const bool gbk = std::is_same_v<Units, GbkUnits>;
    auto outputs = [gbk](const PhraseEngine<Units>& engine) {
      std::vector<std::string> out;
      for (const std::string& text : Texts(gbk)) out.push_back(Converted(engine, text));
      return out;
    };
    return {name, gbk,
            [=] {
              const ConversionChain& chain = ChainFromConfig(config);
              return outputs(byCharacter ? PhraseEngine<Units>::ByCharacter(chain, units)
                                         : PhraseEngine<Units>(chain, units));
            },
            [=](EngineCache& test) {
              const auto engine = CachedEngine(name, "", test.Chain(config), units, byCharacter);
              test.askedToStart = test.asked;
              return outputs(*engine);
            }};
  }
  static std::vector<Kind> Kinds() {
    return {KindOf("test-s2tw-utf8", "s2tw", Utf8Units(), false),
            KindOf("test-tw2s-utf8", "tw2s", Utf8Units(), false),
            KindOf("test-s2tw-by-char-utf8", "s2tw", Utf8Units(&Sc2TcTable()), true),
            KindOf("test-s2tw-gbk", "s2tw", GbkUnits(Sc2TcTable(), Cp950Descriptor()), false),
            KindOf("test-tw2s-gbk", "tw2s", GbkUnits(Tc2ScTable(), Cp936Descriptor()), false)};
  }
};

TEST_F(EngineCache, AnEngineReadBackConvertsAsTheOneBuilt) {
  for (const Kind& kind : Kinds()) {
    SCOPED_TRACE(kind.name);
    const std::vector<std::string> fresh = kind.fresh();
    asked = 0;
    EXPECT_TRUE(kind.cached(*this) == fresh) << "as first built";
    EXPECT_GT(askedToStart, 0);
    // Kept where XDG_CACHE_HOME says, and read from there without the chain, which only the
    // stretches that need it load (tw2s has some in these texts).
    ASSERT_TRUE(std::filesystem::exists(FileOf(kind.name)));
    asked = 0;
    EXPECT_TRUE(kind.cached(*this) == fresh) << "as read back";
    EXPECT_EQ(askedToStart, 0);
  }
}

TEST_F(EngineCache, AFileThatIsNoWholeEngineIsBuiltAgainAndRewritten) {
  const Kind kind = KindOf("test-s2tw-damaged", "s2tw", Utf8Units(), false);
  const std::vector<std::string> fresh = kind.fresh();
  kind.cached(*this);
  const std::string path = FileOf(kind.name);
  const std::string whole = ReadFile(path);
  std::uint64_t keySize;
  std::memcpy(&keySize, whole.data() + 8, 8);
  const std::string key = whole.substr(32, keySize);
  const std::string payload =
      whole.substr(whole.size() - ReadCacheFile(path, key)->Payload().size());
  auto flipped = [&](std::size_t at) {
    std::string bytes = whole;
    bytes[at] ^= 1;
    return bytes;
  };
  // Files that a cache write cut short, a damaged disk, or another build or data left; the last
  // ones pass the file's checks and are refused by the engine's own.
  const std::vector<std::pair<std::string, std::function<void()>>> damages = {
      {"empty", [&] { WriteFile(path, ""); }},
      {"cut in half", [&] { WriteFile(path, whole.substr(0, whole.size() / 2)); }},
      {"a byte changed", [&] { WriteFile(path, flipped(whole.size() / 2)); }},
      {"kept for other inputs", [&] { WriteCacheFile(path, key + " other data", payload); }},
      {"a payload cut short", [&] { WriteCacheFile(path, key, payload.substr(0, 300000)); }},
      {"a payload of other bytes",
       [&] { WriteCacheFile(path, key, std::string(payload.size(), 'x')); }},
      {"a payload with a byte more", [&] { WriteCacheFile(path, key, payload + "x"); }},
  };
  for (const auto& [what, damage] : damages) {
    SCOPED_TRACE(what);
    damage();
    asked = 0;
    EXPECT_TRUE(kind.cached(*this) == fresh);
    EXPECT_GT(askedToStart, 0) << "not built again";
    EXPECT_TRUE(ReadFile(path) == whole) << "not written anew";
  }
}

TEST_F(EngineCache, ACacheFolderThatCannotBeWrittenStillConverts) {
  WriteFile(cache / "file", "not a folder");
  testing::ScopedEnv unwritable("XDG_CACHE_HOME", cache / "file");
  const Kind kind = KindOf("test-s2tw-unwritable", "s2tw", Utf8Units(), false);
  const std::vector<std::string> fresh = kind.fresh();
  for (int run = 0; run < 2; ++run) {
    asked = 0;
    EXPECT_TRUE(kind.cached(*this) == fresh);
    EXPECT_GT(askedToStart, 0);
  }
}

// A dictionary read back from its plain arrays (in place, from a cache file) answers every
// lookup as the one built from the entries; bytes cut short anywhere are no dictionary.
TEST(DictionaryCache, ADictionaryReadBackAnswersAsTheOneBuilt) {
  // OpenCC's phrases with a few hand-made entries: a key given twice (the first wins), keys of
  // one character and of many.
  std::vector<DictionaryEntry> entries = ChainFromConfig("s2tw").segmentation->Entries();
  entries.push_back({U"头发", U"first"});
  entries.insert(entries.begin(), {U"头发", U"頭髮"});
  entries.push_back({U"的", U"的"});
  entries.push_back({U"一二三四五六七八九十", U"十"});
  const PhraseDictionary built(entries);
  PlainWriter out;
  built.Save(out);
  TempDir dir;
  ASSERT_TRUE(WriteCacheFile(dir / "dict", "key", out.Bytes()));
  auto kept = std::make_shared<const CachedBytes>(*ReadCacheFile(dir / "dict", "key"));
  PlainReader in(kept->Payload(), kept);
  const std::unique_ptr<PhraseDictionary> read = PhraseDictionary::Load(in);
  ASSERT_TRUE(read && in.Done());

  EXPECT_EQ(read->MaxLength(), built.MaxLength());
  ASSERT_EQ(read->Entries().size(), entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i)
    ASSERT_TRUE(read->Entries()[i].key == entries[i].key &&
                read->Entries()[i].value == entries[i].value)
        << i;
  std::u32string text = U"一二三四五六七八九十头发";
  for (const std::string& fortune : testing::Fortunes()) {
    if (text.size() > 200000) break;
    text += testing::Chars(fortune);
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::u32string_view at = std::u32string_view(text).substr(i, 12);
    const auto a = built.LongestPrefix(at), b = read->LongestPrefix(at);
    ASSERT_EQ(a.has_value(), b.has_value()) << i;
    if (a) {
      ASSERT_TRUE(a->length == b->length && a->value == b->value) << i;
    }
    ASSERT_EQ(built.OpensLongKey(text[i]), read->OpensLongKey(text[i])) << i;
    ASSERT_EQ(built.InLongKey(text[i]), read->InLongKey(text[i])) << i;
  }
  EXPECT_EQ(read->LongestPrefix(U"头发")->value, U"頭髮");
  EXPECT_EQ(read->LongestPrefix(U"一二三四五六七八九十")->length, 10u);

  for (std::size_t cut : {std::size_t{0}, std::size_t{7}, out.Bytes().size() / 3,
                          out.Bytes().size() - 8, out.Bytes().size() - 1}) {
    SCOPED_TRACE(cut);
    PlainReader shorter(std::string_view(out.Bytes()).substr(0, cut));
    const std::unique_ptr<PhraseDictionary> none = PhraseDictionary::Load(shorter);
    EXPECT_FALSE(none && shorter.Done());
  }
}

}  // namespace
}  // namespace orvela
