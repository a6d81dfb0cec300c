/*
 * Turns the user's dictionary files into one sorted list of entries. Each file's bytes are split
 * into lines, each line is decoded from UTF-8 and parsed into a key and its first candidate, and
 * all files' entries are merged so that a later line or file replaces an earlier one on the same
 * key. A bad line or unreadable file throws an Error naming the file.
 */
#include "conversion/chinese/user_dictionary.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

#include "base/error.h"
#include "conversion/encodings/utf8_chars.h"

namespace orvela {

namespace {
Error BadLine(const std::string& file, std::size_t line, const std::string& what) {
  return Error("词典文件 " + file + " 第 " + std::to_string(line) + " 行" + what);
}

// The characters of a line; nullopt when it is not UTF-8.
std::optional<std::u32string> Decoded(std::string_view bytes) {
  std::u32string out;
  auto p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto end = p + bytes.size();
  while (p < end) {
    char32_t c = 0;
    const unsigned n = DecodeUtf8(p, end, &c);
    // DecodeUtf8 returns 0 for bytes that form no character, which rejects the whole line.
    if (n == 0) return std::nullopt;
    p += n;
    out += c;
  }
  return out;
}
}  // namespace

std::vector<DictionaryEntry> ParseUserDictionary(std::string_view text, const std::string& file) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<DictionaryEntry> entries;
  std::size_t number = 0;
  while (!text.empty()) {
    const std::size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    // A last line without '\n' is taken whole; text ending in '\n' gives no extra empty line.
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    // Skipped comment and blank lines are counted too, so messages give the line's number in the
    // file, from 1.
    ++number;
    if (line.ends_with('\r')) line.remove_suffix(1);
    const std::optional<std::u32string> chars = Decoded(line);
    if (!chars) throw BadLine(file, number, "不是 UTF-8 文本");
    const std::u32string_view entry = *chars;
    // A line of only spaces is not blank here and, having no tab, throws.
    if (entry.empty() || entry.starts_with(U'#')) continue;
    const std::size_t tab = entry.find(U'\t');
    if (tab == std::u32string_view::npos) throw BadLine(file, number, "没有制表符分隔词语和替换词");
    if (tab == 0) throw BadLine(file, number, "的词语为空");
    // OpenCC writes the first of the candidates.
    const std::u32string_view candidates = entry.substr(tab + 1);
    // Everything up to the first space: "干\t幹 乾" gives 幹, and a space right after the tab leaves
    // it empty.
    const std::u32string_view first = candidates.substr(0, candidates.find(U' '));
    if (first.empty()) throw BadLine(file, number, "的替换词为空");
    entries.push_back({std::u32string(entry.substr(0, tab)), std::u32string(first)});
  }
  return entries;
}

UserDictionary LoadUserDictionary(std::vector<std::string> files) {
  std::map<std::u32string, std::u32string> merged;
  for (const std::string& file : files) {
    // A folder opens as a stream and reads as empty.
    std::error_code ignored;
    // The error code is ignored: a path that does not exist is no directory and fails at the open
    // below.
    if (std::filesystem::is_directory(file, ignored)) throw CannotOpenFile(file, EISDIR);
    std::ifstream in(file, std::ios::binary);
    if (!in) throw CannotOpenFile(file, errno);
    std::string text{std::istreambuf_iterator<char>(in), {}};
    // insert_or_assign lets a later line, in this file or a later one, replace an earlier value.
    for (DictionaryEntry& entry : ParseUserDictionary(text, file))
      merged.insert_or_assign(std::move(entry.key), std::move(entry.value));
  }
  UserDictionary dictionary{std::move(files), {}};
  for (auto& [key, value] : merged) dictionary.entries.push_back({key, value});
  return dictionary;
}

}  // namespace orvela
