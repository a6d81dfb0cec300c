#include "conversion/pipeline/charset_tag.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/ascii_case.h"
#include "base/safe_rewrite.h"
#include "base/whole_file.h"
#include "conversion/pipeline/mode_table.h"
#include "conversion/transcode/transcoder.h"

namespace orvela {

namespace {

using CharsetStep = CharsetRewrite;

// The distinct rewrites of the modes whose declaration follows the bytes, numbered from 1
// (the direction) in the order of the mode table.
const std::vector<CharsetStep>& CharsetSteps() {
  static const std::vector<CharsetStep> steps = [] {
    std::vector<CharsetStep> all;
    for (const ModeRow& row : ModeRows()) {
      const std::optional<CharsetStep> step = CharsetRewriteOf(row, true);
      if (step && std::find(all.begin(), all.end(), *step) == all.end()) all.push_back(*step);
    }
    return all;
  }();
  return steps;
}

// Text in an encoding that is not ASCII-compatible (UTF-16), one byte per unit: the ASCII
// character the unit is, or 0x80 for any other; the scan reads it as it reads ASCII-
// compatible text, and an offset in it is a unit's index.
struct Narrowed {
  std::string text;
  std::size_t unit = 1;  // bytes per unit of the original
};

// Each ASCII character by its unit's bytes in the encoding (packed), and the unit's length.
struct AsciiUnits {
  std::unordered_map<std::uint32_t, char> chars;
  std::size_t unit = 1;
};

std::uint32_t Packed(std::string_view unit) {
  std::uint32_t packed = 0;
  for (char c : unit) packed = packed << 8 | static_cast<unsigned char>(c);
  return packed;
}

const AsciiUnits& AsciiUnitsOf(const Encoding& encoding) {
  static std::mutex mutex;
  static std::map<const Encoding*, AsciiUnits> made;
  std::lock_guard lock(mutex);
  AsciiUnits& units = made[&encoding];
  if (units.chars.empty()) {
    const TextStep step = TranscodeStep(Utf8Descriptor(), encoding);
    for (char c = 0; c >= 0; ++c) {
      std::string bytes;
      step.append(std::string_view(&c, 1), bytes);
      units.unit = bytes.size();
      units.chars[Packed(bytes)] = c;
    }
  }
  return units;
}

Narrowed Narrow(const Encoding& encoding, std::string_view text) {
  const AsciiUnits& ascii = AsciiUnitsOf(encoding);
  const std::size_t unit = ascii.unit;
  Narrowed narrowed{{}, unit};
  narrowed.text.reserve(text.size() / unit);
  for (std::size_t i = 0; i + unit <= text.size(); i += unit) {
    const auto found = ascii.chars.find(Packed(text.substr(i, unit)));
    narrowed.text += found == ascii.chars.end() ? '\x80' : found->second;
  }
  return narrowed;
}

// Text as the scan reads it: as it stands in an ASCII-compatible encoding, else narrowed;
// an offset in text times unit is one in the original.
struct ScanView {
  ScanView(const CharsetRewrite& rewrite, std::string_view original) : text(original) {
    if (rewrite.to->asciiCompatible) return;
    narrowed = Narrow(*rewrite.to, original);
    text = narrowed.text;
    unit = narrowed.unit;
  }
  Narrowed narrowed;
  std::string_view text;
  std::size_t unit = 1;
};

// The encoding the scan reads: the file's own, or for narrowed text one where each byte is
// a character.
const Encoding& ScanEncoding(const CharsetStep& step) {
  return step.to->asciiCompatible ? *step.to : Utf8Descriptor();
}

// The length of the character at i: '<', '>', quotes, '=', spaces and line breaks are
// characters of their own in every ASCII-compatible encoding.
std::size_t CharLength(std::string_view s, std::size_t i, const Encoding& encoding) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  return encoding.unitLength(p + i, p + s.size());
}

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// Whether s at i begins with word (ASCII, any letter case); i is a character boundary.
bool StartsWith(std::string_view s, std::size_t i, std::string_view word) {
  if (s.size() - i < word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k)
    if (AsciiLower(s[i + k]) != word[k]) return false;
  return true;
}

// A tag name ends at a space, '>' or '/'.
bool IsTag(std::string_view s, std::size_t i, std::string_view name) {
  if (!StartsWith(s, i, name)) return false;
  const std::size_t after = i + name.size();
  return after == s.size() || IsSpace(s[after]) || s[after] == '>' || s[after] == '/';
}

struct Span {
  std::size_t begin = 0, end = 0;
  bool found = false;
};

struct Attributes {
  Span charset, httpEquiv, content, encoding;
  std::size_t end;  // just after the tag
};

// The attributes of the tag whose name ends at i, up to the tag's closing '>' (a quoted
// value may hold one).
Attributes ParseAttributes(std::string_view s, std::size_t i, const Encoding& encoding) {
  Attributes a;
  const std::size_t n = s.size();
  while (i < n) {
    while (i < n && (IsSpace(s[i]) || s[i] == '/' || s[i] == '?')) ++i;
    if (i >= n || s[i] == '>') break;
    const std::size_t nameBegin = i;
    while (i < n && !IsSpace(s[i]) && s[i] != '=' && s[i] != '>') i += CharLength(s, i, encoding);
    const std::string_view name = s.substr(nameBegin, i - nameBegin);
    std::size_t j = i;
    while (j < n && IsSpace(s[j])) ++j;
    Span value;
    if (j < n && s[j] == '=') {
      i = j + 1;
      while (i < n && IsSpace(s[i])) ++i;
      if (i < n && (s[i] == '"' || s[i] == '\'')) {
        const char quote = s[i++];
        value.begin = i;
        while (i < n && s[i] != quote) i += CharLength(s, i, encoding);
        value.end = std::min(i, n);
        if (i < n) ++i;
      } else {
        value.begin = i;
        while (i < n && !IsSpace(s[i]) && s[i] != '>') i += CharLength(s, i, encoding);
        value.end = std::min(i, n);
      }
      value.found = true;
    }
    auto is = [&](std::string_view word) {
      return name.size() == word.size() && StartsWith(name, 0, word);
    };
    Span* slot = is("charset")      ? &a.charset
                 : is("http-equiv") ? &a.httpEquiv
                 : is("content")    ? &a.content
                 : is("encoding")   ? &a.encoding
                                    : nullptr;
    if (slot && !slot->found) *slot = value;
  }
  a.end = std::min(i + 1, n);
  return a;
}

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.' || c == ':';
}

// The charset name inside a content value: "text/html; charset=NAME".
Span CharsetInContent(std::string_view s, Span content, const Encoding& encoding) {
  for (std::size_t i = content.begin; i < content.end; i += CharLength(s, i, encoding)) {
    if (!StartsWith(s.substr(0, content.end), i, "charset")) continue;
    std::size_t j = i + 7;
    while (j < content.end && IsSpace(s[j])) ++j;
    if (j >= content.end || s[j] != '=') continue;
    ++j;
    while (j < content.end && (IsSpace(s[j]) || s[j] == '"' || s[j] == '\'')) ++j;
    Span name{j, j, true};
    while (name.end < content.end && IsNameChar(s[name.end])) ++name.end;
    return name;
  }
  return {};
}

Span Trimmed(std::string_view s, Span span) {
  while (span.begin < span.end && IsSpace(s[span.begin])) ++span.begin;
  while (span.end > span.begin && IsSpace(s[span.end - 1])) --span.end;
  return span;
}

// The charset name a tag declares, or nothing.
Span DeclaredName(std::string_view s, const Attributes& a, bool xml, const Encoding& encoding) {
  if (xml) return a.encoding.found ? Trimmed(s, a.encoding) : Span{};
  if (a.charset.found) return Trimmed(s, a.charset);
  if (a.httpEquiv.found && a.content.found) {
    const Span equiv = Trimmed(s, a.httpEquiv);
    const std::string_view value = s.substr(equiv.begin, equiv.end - equiv.begin);
    if (value.size() == 12 && StartsWith(value, 0, "content-type"))
      return CharsetInContent(s, a.content, encoding);
  }
  return {};
}

// Whether the declared name stands for `from` or an encoding of its family: a GBK page
// may declare GB18030, a Big5 page Big5-HKSCS.
bool DeclaresFamilyOf(std::string_view s, Span name, const Encoding& from) {
  const Encoding* declared = EncodingByDeclaredName(s.substr(name.begin, name.end - name.begin));
  return declared && declared->family == from.family;
}

// Skips past the end marker, or to the end of the text.
std::size_t Past(std::string_view s, std::size_t i, std::string_view marker) {
  for (; i < s.size(); ++i)
    if (StartsWith(s, i, marker)) return i + marker.size();
  return s.size();
}

}  // namespace

std::optional<CharsetRewrite> CharsetRewriteOf(const Conversion& conversion, bool optionOn) {
  if (!optionOn || !conversion.tagFollows || *conversion.source == *conversion.target)
    return std::nullopt;
  return CharsetRewrite{
      conversion.source, conversion.target,
      conversion.tagName.empty() ? conversion.target->declaredName : conversion.tagName};
}

int CharsetTagDirection(ConversionMode mode, bool optionOn) {
  const std::optional<CharsetStep> step = CharsetRewriteOf(RowOf(mode), optionOn);
  if (!step) return 0;
  const std::vector<CharsetStep>& steps = CharsetSteps();
  return static_cast<int>(std::find(steps.begin(), steps.end(), *step) - steps.begin()) + 1;
}

const CharsetRewrite& CharsetRewriteOf(int direction) {
  return CharsetSteps().at(static_cast<std::size_t>(direction - 1));
}

int LastCharsetTagDirection() {
  return static_cast<int>(CharsetSteps().size());
}

std::string CollapseSpaces(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  for (char c : line)
    if (c != ' ' || out.empty() || out.back() != ' ') out += c;
  return out;
}

namespace {
// The head's declarations of the old code page's names, and where the head ends (at the
// '<' of "</head" or "<body"; npos when the text ends first).
struct HeadScan {
  std::vector<Span> found;
  std::size_t end = std::string_view::npos;
};

// s: text in the step's ScanEncoding.
HeadScan ScanHead(const CharsetStep& step, std::string_view s) {
  const Encoding& encoding = ScanEncoding(step);
  // A zero byte ends the text that is looked at.
  s = s.substr(0, std::min(s.find('\0'), s.size()));
  HeadScan scan;
  for (std::size_t i = 0; i < s.size();) {
    // '<' is a character of its own in an ASCII-compatible encoding: each one opens markup.
    const void* lt = std::memchr(s.data() + i, '<', s.size() - i);
    if (!lt) break;
    i = static_cast<std::size_t>(static_cast<const char*>(lt) - s.data());
    if (StartsWith(s, i, "<!--")) {
      i = Past(s, i + 4, "-->");
    } else if (IsTag(s, i, "<script") || IsTag(s, i, "<style")) {
      const bool script = IsTag(s, i, "<script");
      i = Past(s, Past(s, i, script ? "</script" : "</style"), ">");
    } else if (IsTag(s, i, "</head") || IsTag(s, i, "<body")) {
      scan.end = i;
      break;
    } else if (IsTag(s, i, "<meta") || IsTag(s, i, "<?xml")) {
      const bool xml = s[i + 1] == '?';
      const Attributes attributes =
          ParseAttributes(s, i + 5, encoding);  // after "<meta" or "<?xml"
      const Span name = DeclaredName(s, attributes, xml, encoding);
      if (name.found && name.end > name.begin && DeclaresFamilyOf(s, name, *step.from))
        scan.found.push_back(name);
      i = attributes.end;
    } else {
      ++i;
    }
  }
  return scan;
}
}  // namespace

bool AlterCharsetTagText(const CharsetRewrite& rewrite, std::string& text) {
  const ScanView view(rewrite, text);
  const HeadScan scan = ScanHead(rewrite, view.text);
  std::string name;
  if (rewrite.to->asciiCompatible)
    name = rewrite.newName;
  else
    TranscodeStep(Utf8Descriptor(), *rewrite.to).append(rewrite.newName, name);
  // From the back, so that the earlier offsets stay true.
  for (auto it = scan.found.rbegin(); it != scan.found.rend(); ++it)
    text.replace(it->begin * view.unit, (it->end - it->begin) * view.unit, name);
  return !scan.found.empty();
}

bool AlterCharsetTagText(int direction, std::string& text) {
  return AlterCharsetTagText(CharsetRewriteOf(direction), text);
}

std::optional<std::size_t> CharsetHeadEnd(const CharsetRewrite& rewrite, std::string_view text) {
  const ScanView view(rewrite, text);
  const std::size_t unit = view.unit;
  text = view.text;
  const std::size_t end = ScanHead(rewrite, text).end;
  // The marker's name must be followed by a character that shows where it ends.
  if (end == std::string_view::npos || text.size() - end < 7) return std::nullopt;
  return end * unit;
}

std::optional<std::size_t> CharsetHeadEnd(int direction, std::string_view text) {
  return CharsetHeadEnd(CharsetRewriteOf(direction), text);
}

std::optional<std::size_t> LineEndAfter(const CharsetRewrite& rewrite, std::string_view text,
                                        std::size_t at) {
  const ScanView view(rewrite, text);
  const std::size_t unit = view.unit;
  text = view.text;
  const std::size_t lineEnd = text.find_first_of("\r\n", at / unit);
  if (lineEnd == std::string_view::npos || (text[lineEnd] == '\r' && lineEnd + 1 == text.size()))
    return std::nullopt;
  const bool crlf = text[lineEnd] == '\r' && text[lineEnd + 1] == '\n';
  return (lineEnd + (crlf ? 2 : 1)) * unit;
}

std::size_t LastLineEnd(const CharsetRewrite& rewrite, std::string_view text) {
  const ScanView view(rewrite, text);
  const std::size_t unit = view.unit;
  text = view.text;
  const std::size_t lastBreak = text.find_last_of("\r\n");
  return lastBreak == std::string_view::npos ? 0 : (lastBreak + 1) * unit;
}

int AlterCharsetTag(int direction, const std::string& path) {
  if (direction < 1 || direction > LastCharsetTagDirection()) return 0;
  try {
    WholeFile file = ReadWholeFile(path);
    if (!file.bytes) return 0;
    if (AlterCharsetTagText(CharsetRewriteOf(direction), *file.bytes))
      SafeRewrite(file.at, *file.bytes, path);
    return 1;
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace orvela
