// A file of hanzi alone, without one byte below 0x40 to cut after, converts in bounded memory:
// 256 MB of it in a few representative modes, as a file and through '-', each under 64 MB at
// its peak and converted to the bytes of the whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "conversion/pipeline/mode_steps.h"
#include "tests/conversion/test_run_support.h"
#include "tests/support/sanitizer.h"

namespace orvela {
namespace {

using testing::Big5;
using testing::Gbk;

const std::string kSimplified =
    "简体中文编码转换，网页。头发和皇后，我们的关系很复杂。以后晒干头发，一只鸡的钟表和手表，"
    "签名标签。";
const std::string kTraditional =
    "繁體中文編碼轉換，網頁。頭髮和皇后，我們的關係很複雜。以後曬乾頭髮，一隻雞的鐘錶和手錶，"
    "簽名標籤。";

// Writes the unit `count` times over.
void WriteRepeated(const std::string& path, const std::string& unit, std::size_t count) {
  std::ofstream out(path, std::ios::binary);
  const std::size_t perBlock = (std::size_t{1} << 20) / unit.size();
  std::string block;
  for (std::size_t i = 0; i < perBlock; ++i) block += unit;
  for (std::size_t done = 0; done < count; done += perBlock)
    out.write(block.data(),
              static_cast<std::streamsize>(std::min(perBlock, count - done) * unit.size()));
}

// Whether the file is `unit` over and over, `count` times.
bool IsRepeated(const std::string& path, const std::string& unit, std::size_t count) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> buffer(1 << 20);
  std::size_t got = 0;
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto n = static_cast<std::size_t>(in.gcount());
    for (std::size_t i = 0; i < n;) {
      const std::size_t at = got % unit.size();
      const std::size_t len = std::min(unit.size() - at, n - i);
      if (unit.compare(at, len, buffer.data() + i, len) != 0) return false;
      i += len;
      got += len;
    }
  }
  return got == count * unit.size();
}

long PeakKb(const std::string& file) {
  return std::stol(testing::ReadFile(file));
}

TEST(HanziMemory, A256MegabyteFileWithoutAsciiTakesUnder64Megabytes) {
  if (::testing::kAddressSanitizer) GTEST_SKIP() << ::testing::kMemoryUnderSanitizer;
  const struct Case {
    std::vector<std::string> args;  // before the file, or '-' and its redirections
    ConversionMode mode;
    std::string unit;  // in the source encoding
    bool filter;
  } cases[] = {
      {{"--mode", "gb2big5"}, ConversionMode::RbGB2Big5, Gbk(kSimplified), false},
      {{"--mode", "gb2utf8"}, ConversionMode::RbGB2Utf8, Gbk(kSimplified), false},
      {{"--mode", "big52gb"}, ConversionMode::RbBig52GB, Big5(kTraditional), false},
      {{"--mode", "utf8s2t"}, ConversionMode::RbUtf8Sc2Tc, kSimplified, false},
      // Checked, so held aside before it is converted.
      {{"--mode", "gb2big5"}, ConversionMode::RbGB2Big5, Gbk(kSimplified), true},
  };
  for (const Case& c : cases) {
    const std::string name = c.args[1] + (c.filter ? " -" : "");
    SCOPED_TRACE(name);
    const std::string converted = ApplyMode(c.mode, c.unit);
    ASSERT_EQ(ApplyMode(c.mode, c.unit + c.unit), converted + converted);
    ASSERT_TRUE(std::none_of(c.unit.begin(), c.unit.end(),
                             [](char b) { return static_cast<unsigned char>(b) < 0x40; }));
    const std::size_t units = (std::size_t{256} << 20) / c.unit.size() + 1;
    testing::TempDir dir;
    const std::string text = dir / "text.txt", peak = dir / "peak", err = dir / "err";
    WriteRepeated(text, c.unit, units);
    std::string command = std::string(PEAK_MEMORY) + " '" + peak + "' " + ORVELA_CONVERT;
    for (const std::string& a : c.args) command += " " + a;
    const std::string result = c.filter ? dir / "out.txt" : text;
    command += c.filter ? " - <'" + text + "' >'" + result + "'" : " --quiet '" + text + "'";
    command += " 2>'" + err + "'";
    command = "TMPDIR='" + dir.path().string() + "' " + command;
    ASSERT_EQ(std::system(command.c_str()), 0) << testing::ReadFile(err);
    EXPECT_TRUE(IsRepeated(result, converted, units)) << "the output differs from the conversion";
    const long peakKb = PeakKb(peak);
    EXPECT_GT(peakKb, 0);
    EXPECT_LE(peakKb, 64 * 1024) << "peak memory " << peakKb << " KB";
    ::testing::Test::RecordProperty("peak_kb_" + name, static_cast<int>(peakKb));
  }
}

}  // namespace
}  // namespace orvela
