// The run with the encoding check: real text in each mode's source encoding is
// converted as before; what is not is left alone, untouched, with its reason, and
// converted only when the check is off.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "conversion/detect/encoding_guard.h"
#include "conversion/pipeline/mode_steps.h"
#include "conversion/pipeline/run.h"
#include "tests/conversion/every_mode.h"
#include "tests/conversion/fortunes.h"
#include "tests/conversion/test_run_support.h"
#include "tests/support/opencc_reference.h"

namespace orvela {
namespace {

using testing::ReadFile;
using testing::Stat;
using testing::WriteFile;

// A line, a paragraph (a whole fortune) and a page of real text, as UTF-8.
std::vector<std::string> Lengths() {
  const std::vector<std::string> fortunes = testing::Fortunes();
  std::string page;
  for (std::size_t i = 0; page.size() < 4000; ++i) page += fortunes[i];
  const std::string& paragraph = fortunes[3];
  return {paragraph.substr(0, paragraph.find('\n') + 1), paragraph, page};
}

struct Texts {
  std::string simplified, traditional, taiwan;  // UTF-8
};

Texts Sample(const std::string& simplified) {
  static testing::OpenccReference s2t("s2t");
  static testing::OpenccReference s2tw("s2tw");
  return {simplified, s2t.Convert(simplified), s2tw.Convert(simplified)};
}

// The texts of one mode's source code page, and texts that must be refused there.
std::vector<std::string> Fitting(ConversionMode mode, const Texts& t) {
  const Encoding& source = *RowOf(mode).source;
  if (source == Cp950Descriptor()) return {testing::Big5(t.taiwan)};
  if (source == Cp936Descriptor()) return {testing::Gbk(t.simplified), testing::Gbk(t.traditional)};
  // UTF-8 going to a code page: text that the code page holds (the corpus has no-break
  // spaces, which neither has).
  auto held = [](std::string text) {
    for (std::size_t at; (at = text.find("\xC2\xA0")) != std::string::npos;)
      text.replace(at, 2, " ");
    return text;
  };
  if (mode == ConversionMode::RbUtf82GB)
    return {held(t.simplified), "\xEF\xBB\xBF" + held(t.simplified)};
  if (mode == ConversionMode::RbUtf82Big5) return {held(t.taiwan), "\xEF\xBB\xBF" + held(t.taiwan)};
  return {t.simplified, "\xEF\xBB\xBF" + t.traditional, t.taiwan};
}

std::vector<std::pair<const char*, std::string>> Refused(ConversionMode mode, const Texts& t) {
  std::string random;
  unsigned seed = 11;
  while (random.size() < 2000) {
    seed = seed * 1103515245 + 12345;
    random += static_cast<char>(1 + (seed >> 16) % 255);
  }
  std::string utf16le = "\xFF\xFE", utf16be = "\xFE\xFF";
  for (char c : std::string("text")) {
    utf16le += std::string{c, '\0'};
    utf16be += std::string{'\0', c};
  }
  if (RowOf(mode).source->unicode)
    return {
        {"gbk", testing::Gbk(t.simplified)},
        {"gbk traditional", testing::Gbk(t.traditional)},
        {"big5", testing::Big5(t.taiwan)},
        {"utf-16le", utf16le},
        {"utf-16be", utf16be},
        {"random bytes", random},
        {"utf-8 cut short", t.simplified + "\xE4\xB8"},
    };
  const bool big5 = *RowOf(mode).source == Cp950Descriptor();
  return {
      {"utf-8", t.simplified},
      {"utf-8 with bom", "\xEF\xBB\xBF" + t.traditional},
      {"utf-16le", utf16le},
      {"utf-16be", utf16be},
      {"random bytes", random},
      {"other code page", big5 ? testing::Gbk(t.simplified) : testing::Big5(t.taiwan)},
      // A file that gb2big5 (or big52gb) converted already, given again.
      {"converted once", big5 ? ApplyMode(ConversionMode::RbBig52GB, testing::Big5(t.taiwan))
                              : ApplyMode(ConversionMode::RbGB2Big5, testing::Gbk(t.simplified))},
  };
}

TEST(RunGuard, RealTextPassesAndTheRestIsLeftAloneUntilTheCheckIsOff) {
  testing::TempDir dir;
  const std::vector<std::string> lengths = Lengths();
  // Only the page is long enough to tell the other code page with confidence.
  const Texts page = Sample(lengths.back());
  for (ConversionMode mode : testing::EveryMode()) {
    for (const std::string& length : lengths)
      for (const std::string& text : Fitting(mode, Sample(length))) {
        const std::string path = dir / "fits.txt";
        WriteFile(path, text);
        const RunReport report = RunConversion({path}, mode, {});
        EXPECT_TRUE(report.leftAlone.empty())
            << RowOf(mode).name << ": " << report.leftAlone[0].reason;
        EXPECT_EQ(ReadFile(path), ApplyMode(mode, text)) << RowOf(mode).name;
      }
    for (const auto& [name, text] : Refused(mode, page)) {
      const std::string path = dir / "refused.txt";
      WriteFile(path, text);
      const struct stat before = Stat(path);
      const RunReport report = RunConversion({path}, mode, {});
      ASSERT_EQ(report.leftAlone.size(), 1u) << RowOf(mode).name << ", " << name;
      EXPECT_EQ(report.leftAlone[0].reason, EncodingProblem(text, *RowOf(mode).source));
      const struct stat after = Stat(path);
      EXPECT_EQ(ReadFile(path), text) << RowOf(mode).name << ", " << name;
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
      EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
      // Without the check it is converted like any other text (zero bytes aside).
      const RunReport forced = RunConversion({path}, mode, {.checkEncoding = false});
      if (text.find('\0') == std::string::npos) {
        EXPECT_TRUE(forced.leftAlone.empty()) << RowOf(mode).name << ", " << name;
        EXPECT_EQ(ReadFile(path), ApplyMode(mode, text)) << RowOf(mode).name << ", " << name;
      }
    }
  }
}

}  // namespace
}  // namespace orvela
