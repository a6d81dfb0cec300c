// The user's own dictionary: UTF-8 text in OpenCC's text dictionary format, one entry a
// line, the key, a tab, and space-separated candidates of which the first is written.
// Lines beginning with '#' and blank lines are skipped; a key mapped to itself keeps it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "conversion/chinese/opencc_dictionary.h"

namespace orvela {

// The entries of one file's text, in its order; `file` names it in the messages. Throws
// Error("词典文件 FILE 第 N 行……") at the first line that is not UTF-8, has no tab, or
// has an empty key or replacement. A byte-order mark and a '\r' before each '\n' are
// allowed.
std::vector<DictionaryEntry> ParseUserDictionary(std::string_view text, const std::string& file);

struct UserDictionary {
  std::vector<std::string> files;        // in the order given
  std::vector<DictionaryEntry> entries;  // one per key, sorted by key; a later file's wins
};

// Reads and merges the files. Throws Error("Cannot open file ...") for one that cannot be
// read, and as ParseUserDictionary does.
UserDictionary LoadUserDictionary(std::vector<std::string> files);

}  // namespace orvela
