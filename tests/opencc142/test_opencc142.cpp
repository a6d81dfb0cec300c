// OpenCC 1.4.2's own library (the opencc142 target) on the configurations and prebuilt .ocd2
// dictionaries of its release package: each configuration the program offers loads and converts
// known phrases, including what 1.4.2 does beyond Debian's 1.1.6 (normalization of compatibility
// ideographs, union groups, dictionaries that may output characters fonts lack); and the darts
// stand-in refuses .ocd and text dictionaries with its own error.
#include <gtest/gtest.h>

#include <Config.hpp>
#include <Converter.hpp>
#include <Exception.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/temp_files.h"

namespace orvela {
namespace {

const std::string kPackage = ORVELA_OPENCC142_DIR;
const std::string kConfigs = kPackage + "/data/config/";
const std::string kDictionaries = kPackage + "/prebuilds/assets/";

opencc::ConverterPtr Load(const std::string& name, bool tofu_risk = true) {
  opencc::ConfigLoadOptions options;
  options.includeTofuRiskDictionaries = tofu_risk;
  return opencc::Config().NewFromFile(kConfigs + name + ".json",
                                      std::vector<std::string>{kDictionaries}, nullptr, options);
}

// Each configuration loaded once for the whole program.
const opencc::Converter& Converter(const std::string& name) {
  static std::map<std::string, opencc::ConverterPtr> loaded;
  auto& converter = loaded[name];
  if (!converter) {
    try {
      converter = Load(name);
    } catch (const opencc::Exception& e) {
      throw std::runtime_error("cannot load OpenCC 1.4.2's " + name + ": " + e.what());
    }
  }
  return *converter;
}

struct Case {
  const char* config;
  const char* input;
  const char* expected;
};

// On one line, as test names are listed: a line break shown as \n.
std::string OneLine(std::string text) {
  for (auto at = text.find('\n'); at != std::string::npos; at = text.find('\n', at))
    text.replace(at, 1, "\\n");
  return text;
}

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.config << ": " << OneLine(c.input) << " -> " << OneLine(c.expected);
}

class Phrases : public ::testing::TestWithParam<Case> {};

TEST_P(Phrases, ConvertAsOpenCC142Does) {
  const Case& c = GetParam();
  EXPECT_EQ(Converter(c.config).Convert(c.input), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    EveryOfferedConfiguration, Phrases,
    ::testing::Values(
        // Taiwan's vocabulary: the phrase changes, length included.
        Case{"s2twp", "软件", "軟體"}, Case{"s2twp", "鼠标", "滑鼠"},
        Case{"s2twp", "互联网", "網際網路"}, Case{"s2twp", "头发", "頭髮"},
        // 1.1.6 writes 控制檯 here; 1.4.2 keeps 台.
        Case{"s2tw", "控制台", "控制台"}, Case{"s2tw", "头发", "頭髮"},
        Case{"s2tw", "鼠标", "鼠標"}, Case{"s2tw", "着", "著"},
        // 里 alone is 裏: the phrase comes from the union with the generated regional phrases,
        // which STPhrases lacks.
        Case{"s2tw", "傅里叶", "傅里葉"}, Case{"s2t", "傅里叶", "傅里葉"},
        Case{"s2t", "控制台", "控制台"}, Case{"s2t", "头发", "頭髮"},
        // Hong Kong keeps 着 and says 軟件; with its phrases, 滑鼠.
        Case{"s2hk", "着", "着"}, Case{"s2hk", "软件", "軟件"}, Case{"s2hk", "头发", "頭髮"},
        Case{"s2hkp", "软件", "軟件"}, Case{"s2hkp", "鼠标", "滑鼠"},
        Case{"s2hkp", "出租车", "出租車"},
        // Back to simplified: with the mainland's phrases only in the "p" configurations.
        Case{"t2s", "頭髮", "头发"}, Case{"t2s", "控制檯", "控制台"}, Case{"tw2s", "軟體", "软体"},
        Case{"tw2s", "滑鼠", "滑鼠"}, Case{"tw2s", "著", "着"}, Case{"tw2sp", "軟體", "软件"},
        Case{"tw2sp", "滑鼠", "鼠标"}, Case{"tw2sp", "網際網路", "互联网"},
        Case{"tw2sp", "印表機", "打印机"}, Case{"hk2s", "軟件", "软件"}, Case{"hk2s", "着", "着"},
        Case{"hk2sp", "軟件", "软件"}, Case{"hk2sp", "計程車", "计程车"},
        // Normalization: U+F900, a compatibility ideograph, becomes 豈 (U+8C48) before the
        // conversion sees it, so t2s goes on to 岂.
        Case{"s2tw", "\uF900", "\u8C48"}, Case{"t2s", "\uF900", "岂"},
        // TSCharactersExt (may_output_tofu) is read by default: 遱 becomes U+2B437.
        Case{"t2s", "遱", "\U0002B437"}, Case{"tw2s", "遱", "\U0002B437"},
        // Text around the phrases is kept as it is.
        Case{"s2twp", "用软件, 1 个鼠标\n", "用軟體, 1 個滑鼠\n"}),
    [](const ::testing::TestParamInfo<Case>& info) {
      return std::string(info.param.config) + "_" + std::to_string(info.index);
    });

TEST(TofuRisk, LeftOutOnRequest) {
  for (const char* name : {"t2s", "tw2s", "tw2sp", "hk2s", "hk2sp"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Load(name, false)->Convert("遱頭髮"), "遱头发");
  }
}

// A configuration naming one dictionary of the given type, in a folder of its own.
std::string OneDictionaryConfig(const std::string& type, const std::string& file) {
  return R"({"name": "one", "conversion_chain": [{"dict": {"type": ")" + type + R"(", "file": ")" +
         file + R"("}}]})";
}

struct Refused {
  const char* type;
  const char* file;
  const char* bytes;
  const char* error;
};

void PrintTo(const Refused& r, std::ostream* out) {
  *out << r.type << " in " << r.file;
}

class DartsStandIn : public ::testing::TestWithParam<Refused> {};

TEST_P(DartsStandIn, RefusesWhatNeedsDarts) {
  const Refused& r = GetParam();
  testing::TempDir dir;
  testing::WriteFile(dir / r.file, r.bytes);
  std::string error;
  try {
    opencc::Config().NewFromString(OneDictionaryConfig(r.type, r.file), dir.path().string());
  } catch (const opencc::Exception& e) {
    error = e.what();
  }
  EXPECT_NE(error.find(r.error), std::string::npos) << error;
  EXPECT_NE(error.find("this build of OpenCC 1.4.2 has no darts-clone and reads only \"ocd2\""),
            std::string::npos)
      << error;
}

INSTANTIATE_TEST_SUITE_P(
    LegacyFormats, DartsStandIn,
    ::testing::Values(Refused{"ocd", "legacy.ocd", "OPENCCDARTS1 not really",
                              "cannot load a dictionary of type \"ocd\" (darts)"},
                      Refused{"text", "mine.txt", "软件\t軟體\n",
                              "cannot load a dictionary of type \"text\" through a configuration"}),
    [](const ::testing::TestParamInfo<Refused>& info) { return std::string(info.param.type); });

// The stand-in does not hide a missing file behind its own error.
TEST(DartsStandIn, MissingOcdIsStillNotFound) {
  testing::TempDir dir;
  std::string error;
  try {
    opencc::Config().NewFromString(OneDictionaryConfig("ocd", "absent.ocd"), dir.path().string());
  } catch (const opencc::Exception& e) {
    error = e.what();
  }
  EXPECT_NE(error.find("absent.ocd (searched: "), std::string::npos) << error;
  EXPECT_NE(error.find("not found or not accessible"), std::string::npos) << error;
}

// The same .ocd2 read through a configuration of our own, as a check that the refusal above
// is about the format and not about loading from a folder.
TEST(DartsStandIn, Ocd2FromAFolderLoads) {
  auto converter = opencc::Config().NewFromString(OneDictionaryConfig("ocd2", "TSCharacters.ocd2"),
                                                  kDictionaries);
  EXPECT_EQ(converter->Convert("頭髮"), "头发");
}

}  // namespace
}  // namespace orvela
