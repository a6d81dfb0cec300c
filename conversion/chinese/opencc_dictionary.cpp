/*
 * Reads OpenCC's .ocd2 dictionaries through its MarisaDict into a Lexicon and turns their UTF-8
 * keys and values into code points. LoadOpenccCharacters keeps only one-character keys and
 * candidates. LoadOpenccEntries and EntriesOf keep every key with its default value.
 */
#include "conversion/chinese/opencc_dictionary.h"

#include <unicode/utf8.h>
#include <Lexicon.hpp>
#include <MarisaDict.hpp>

#include <cstdio>
#include <memory>
#include <optional>

#include "base/error.h"
#include "conversion/chinese/opencc_data.h"

namespace orvela {

namespace {
// Invalid UTF-8 gives nullopt: OpenCC's own files never hold any.
std::optional<std::u32string> Characters(const std::string& utf8) {
  std::u32string out;
  const auto length = static_cast<int32_t>(utf8.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(utf8.data(), i, length, c);
    // U8_NEXT sets c negative on an ill-formed sequence, so one bad byte rejects the whole string.
    if (c < 0) return std::nullopt;
    out.push_back(static_cast<char32_t>(c));
  }
  return out;
}

std::optional<char32_t> OneCharacter(const std::string& utf8) {
  std::optional<std::u32string> chars = Characters(utf8);
  if (!chars || chars->size() != 1) return std::nullopt;
  return chars->front();
}

opencc::LexiconPtr Load(const std::string& name) {
  std::string path = OpenccDataFolder() + name + ".ocd2";
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) throw Error("Cannot open file " + path);
  // The FILE closes when this returns; the lexicon it gives back is its own and lives on after.
  return opencc::MarisaDict::NewFromFile(file.get())->GetLexicon();
}
}  // namespace

CharCandidates LoadOpenccCharacters(const std::string& name) {
  opencc::LexiconPtr lexicon = Load(name);
  CharCandidates result;
  for (const auto& entry : *lexicon) {
    std::optional<char32_t> key = OneCharacter(entry->Key());
    if (!key) continue;
    // operator[] creates the key even when none of its values is one character, so such a key maps
    // to an empty list.
    std::vector<char32_t>& candidates = result[*key];
    for (const std::string& value : entry->Values())
      if (std::optional<char32_t> c = OneCharacter(value)) candidates.push_back(*c);
  }
  return result;
}

std::vector<DictionaryEntry> LoadOpenccEntries(const std::string& name) {
  return EntriesOf(*Load(name));
}

std::vector<DictionaryEntry> EntriesOf(const opencc::Lexicon& lexicon) {
  std::vector<DictionaryEntry> result;
  result.reserve(lexicon.Length());
  for (const auto& entry : lexicon) {
    std::optional<std::u32string> key = Characters(entry->Key());
    std::optional<std::u32string> value = Characters(entry->GetDefault());
    // Entries with an empty key or ill-formed UTF-8 are dropped; an empty value is kept.
    if (key && value && !key->empty()) result.push_back({std::move(*key), std::move(*value)});
  }
  return result;
}

}  // namespace orvela
