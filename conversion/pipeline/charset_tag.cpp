#include "conversion/pipeline/charset_tag.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/ascii_case.h"
#include "base/safe_rewrite.h"
#include "base/whole_file.h"
#include "conversion/pipeline/mode_table.h"

namespace orvela {

namespace {

// One rewrite: the declared names of the old encoding become the new name, the head read
// in the new encoding.
struct CharsetStep {
  const Encoding* from;
  const Encoding* to;
  std::string_view newName;
  bool operator==(const CharsetStep&) const = default;
};

// The distinct rewrites of the modes whose declaration follows the bytes, numbered from 1
// (the direction) in the order of the mode table.
const std::vector<CharsetStep>& CharsetSteps() {
  static const std::vector<CharsetStep> steps = [] {
    std::vector<CharsetStep> all;
    for (const ModeRow& row : ModeRows()) {
      if (!row.tagFollows) continue;
      const CharsetStep step{row.source, row.target,
                             row.tagName.empty() ? row.target->declaredName : row.tagName};
      if (std::find(all.begin(), all.end(), step) == all.end()) all.push_back(step);
    }
    return all;
  }();
  return steps;
}

// The scan reads markup byte by byte, which only an ASCII-compatible encoding allows.
const CharsetStep& StepOf(int direction) {
  const CharsetStep& step = CharsetSteps().at(static_cast<std::size_t>(direction - 1));
  if (!step.to->asciiCompatible)
    throw std::logic_error("no charset declaration scan in " + std::string(step.to->name));
  return step;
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

int CharsetTagDirection(ConversionMode mode, bool optionOn) {
  const ModeRow& row = RowOf(mode);
  if (!optionOn || !row.tagFollows) return 0;
  const std::string_view name = row.tagName.empty() ? row.target->declaredName : row.tagName;
  const std::vector<CharsetStep>& steps = CharsetSteps();
  const auto found =
      std::find(steps.begin(), steps.end(), CharsetStep{row.source, row.target, name});
  return static_cast<int>(found - steps.begin()) + 1;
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

HeadScan ScanHead(int direction, std::string_view s) {
  const CharsetStep& step = StepOf(direction);
  const Encoding& encoding = *step.to;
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

bool AlterCharsetTagText(int direction, std::string& text) {
  const HeadScan scan = ScanHead(direction, text);
  const std::string_view replacement = StepOf(direction).newName;
  // From the back, so that the earlier offsets stay true.
  for (auto it = scan.found.rbegin(); it != scan.found.rend(); ++it)
    text.replace(it->begin, it->end - it->begin, replacement);
  return !scan.found.empty();
}

std::optional<std::size_t> CharsetHeadEnd(int direction, std::string_view text) {
  const std::size_t end = ScanHead(direction, text).end;
  // The marker's name must be followed by a byte that shows where it ends.
  if (end == std::string_view::npos || text.size() - end < 7) return std::nullopt;
  return end;
}

int AlterCharsetTag(int direction, const std::string& path) {
  if (direction < 1 || direction > LastCharsetTagDirection()) return 0;
  try {
    WholeFile file = ReadWholeFile(path);
    if (!file.bytes) return 0;
    if (AlterCharsetTagText(direction, *file.bytes)) SafeRewrite(file.at, *file.bytes, path);
    return 1;
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace orvela
