// Stands in for OpenCC 1.4.2's DartsDict, which needs OpenCC's own patched darts-clone. Every
// shipped configuration reads .ocd2 (marisa) dictionaries; what would need darts, the legacy
// .ocd format and text dictionaries named in a configuration, is refused here with an error
// that says so, rather than failing to link or loading something else.

#include "DartsDict.hpp"
#include "Exception.hpp"

#include <string>

namespace opencc {
namespace {

// Not FileNotFound: OpenCC's loader takes that as "try the next place" and would hide this.
class DartsUnavailable : public Exception {
 public:
  explicit DartsUnavailable(const std::string& what)
      : Exception(what +
                  ": this build of OpenCC 1.4.2 has no darts-clone and reads only \"ocd2\" "
                  "dictionaries") {}
};

[[noreturn]] void RefuseOcd() {
  throw DartsUnavailable("cannot load a dictionary of type \"ocd\" (darts)");
}

[[noreturn]] void RefuseText() {
  throw DartsUnavailable(
      "cannot load a dictionary of type \"text\" through a configuration, nor write one as "
      "\"ocd\"");
}

}  // namespace

// No DartsDict is ever made: each way to make one throws, so the members below are never
// reached and exist only to complete the class.
DartsDict::DartsDict() : maxLength(0), internal(nullptr) {
  RefuseOcd();
}
DartsDict::~DartsDict() = default;

DartsDictPtr DartsDict::NewFromFile(FILE*) {
  RefuseOcd();
}
DartsDictPtr DartsDict::NewFromBuffer(const char*, size_t) {
  RefuseOcd();
}
DartsDictPtr DartsDict::NewFromDict(const Dict&) {
  RefuseText();
}

size_t DartsDict::KeyMaxLength() const {
  return maxLength;
}
Optional<const DictEntry*> DartsDict::Match(const char*, size_t) const {
  RefuseOcd();
}
Optional<const DictEntry*> DartsDict::MatchPrefix(const char*, size_t) const {
  RefuseOcd();
}
PrefixMatchView DartsDict::MatchPrefixValue(const char*, size_t) const {
  RefuseOcd();
}
LexiconPtr DartsDict::GetLexicon() const {
  return lexicon;
}
void DartsDict::SerializeToFile(FILE*) const {
  RefuseOcd();
}

}  // namespace opencc
