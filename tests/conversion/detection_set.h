// A labelled set for the detector: fortunes-zh's lines, fortunes and pages of 20 bytes or
// more, simplified in GBK, GB18030 (with four-byte characters), UTF-8 (with and without its
// mark) and UTF-16 (both orders, marked), traditional in Big5, Big5-HKSCS (with HKSCS
// characters), GBK and UTF-8. Each file carries the answer the detector owes it.
#pragma once

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/conversion/fortunes.h"
#include "tests/conversion/new_encodings_support.h"
#include "tests/conversion/test_transforms_text.h"
#include "tests/support/opencc_reference.h"

namespace orvela::testing {

struct LabelledText {
  std::string bytes;
  std::string label;  // as orvela-convert --detect names it
};

// c inserted after the first line break of text, or at its end.
inline std::string WithCharacter(const std::string& text, const std::string& c) {
  const std::size_t at = text.find('\n');
  return at == std::string::npos ? text + c : text.substr(0, at + 1) + c + text.substr(at + 1);
}

inline std::vector<LabelledText> DetectionSet() {
  testing::OpenccReference s2tw("s2tw");
  Glibc toHkscs("BIG5-HKSCS", "UTF-8");
  // Characters only GB18030's four-byte forms hold (an Extension B hanzi, an Extension A one,
  // an emoji), and HKSCS hanzi that code page 950 lacks.
  const std::string fourByte[] = {"𠀀", "䶮", "😀"};
  const std::string hkscs[] = {"𨋢", "嘅", "咗", "冇"};
  std::vector<LabelledText> set;
  auto add = [&](std::optional<std::string> bytes, const char* label) {
    if (!bytes || bytes->size() < 20) return;
    const bool ascii =
        std::all_of(bytes->begin(), bytes->end(), [](char c) { return (c & 0x80) == 0; });
    set.push_back({*bytes, ascii ? "ascii" : label});
  };
  auto encode = [](const char* page, const std::string& utf8) -> std::optional<std::string> {
    try {
      return Encode(page, utf8);
    } catch (const std::runtime_error&) {
      return std::nullopt;  // a character the code page lacks
    }
  };
  const std::vector<std::string> samples = Samples();
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const std::string& simplified = samples[i];
    if (i % 8 != 0 && simplified.size() < 1000) continue;  // every page, an eighth of the rest
    // A private-use character means nothing outside its writer's font: its bytes are
    // anything's, and no answer is owed for them (one fortune holds U+E1E5).
    if (simplified.find("\xEE") != std::string::npos ||
        simplified.find("\xEF\xA0") != std::string::npos)
      continue;
    const std::string traditional = s2tw.Convert(simplified);
    add(encode("windows-936-2000", simplified), "gbk");
    add(simplified, "utf-8");
    add(encode("windows-950-2000", traditional), "big5");
    add(encode("windows-936-2000", traditional), "gbk");
    add(traditional, "utf-8");
    // Fewer of the kinds that differ from the above only by a few characters or a mark.
    if (i % 3 == 0)
      add(encode("gb18030", WithCharacter(simplified, fourByte[i / 3 % 3])), "gb18030");
    if (i % 3 != 0) {
      const std::string c = hkscs[i / 3 % 4];
      if (!encode("windows-950-2000", c)) add(toHkscs(WithCharacter(traditional, c)), "big5-hkscs");
    }
    if (i % 5 < 2) add("\xEF\xBB\xBF" + simplified, "utf-8");
    if (i % 5 >= 2) add(encode("UTF-16LE", "\uFEFF" + simplified), "utf-16le");
    if (i % 5 >= 3) add(encode("UTF-16BE", "\uFEFF" + traditional), "utf-16be");
  }
  return set;
}

}  // namespace orvela::testing
