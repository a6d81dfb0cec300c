#include "conversion/chinese/opencc_config.h"

#include <opencc/Config.hpp>
#include <opencc/Conversion.hpp>
#include <opencc/ConversionChain.hpp>
#include <opencc/Converter.hpp>
#include <opencc/DictGroup.hpp>
#include <opencc/Exception.hpp>
#include <opencc/Lexicon.hpp>
#include <opencc/MaxMatchSegmentation.hpp>

#include <algorithm>
#include <exception>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/error.h"
#include "conversion/chinese/opencc_dictionary.h"

namespace orvela {

namespace {
bool SameEntries(const std::vector<DictionaryEntry>& a, const std::vector<DictionaryEntry>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
    return x.key == y.key && x.value == y.value;
  });
}

// Every dictionary of every configuration loaded, once. OpenCC may load a file named
// twice in a configuration as two objects; equal entries then give the same
// dictionary too, so the engines still see the segmentation's dictionary in a step.
class Dictionaries {
 public:
  const PhraseDictionary* Of(const opencc::DictPtr& dict) {
    if (auto found = byObject_.find(dict.get()); found != byObject_.end()) return found->second;
    std::vector<DictionaryEntry> entries = EntriesOf(*dict->GetLexicon());
    const PhraseDictionary* ours = nullptr;
    for (const auto& known : owned_)
      if (SameEntries(known->Entries(), entries)) ours = known.get();
    if (!ours) {
      owned_.push_back(std::make_unique<PhraseDictionary>(std::move(entries)));
      ours = owned_.back().get();
    }
    kept_.push_back(dict);  // its address stays its own
    byObject_.emplace(dict.get(), ours);
    return ours;
  }

  // A group answers with the first of its dictionaries that has a key at the
  // position, its longest; a group inside it answers the same way, so it stands for
  // its own dictionaries in its place.
  void Flatten(const opencc::DictPtr& dict, std::vector<const PhraseDictionary*>& group) {
    if (auto nested = std::dynamic_pointer_cast<opencc::DictGroup>(dict)) {
      for (const opencc::DictPtr& d : nested->GetDicts()) Flatten(d, group);
    } else {
      group.push_back(Of(dict));
    }
  }

 private:
  std::vector<opencc::DictPtr> kept_;
  std::unordered_map<const opencc::Dict*, const PhraseDictionary*> byObject_;
  std::vector<std::unique_ptr<PhraseDictionary>> owned_;
};

ConversionChain Load(const std::string& path, opencc::Config& config, Dictionaries& dictionaries) {
  if (!std::ifstream(path)) throw Error("Cannot open file " + path);
  opencc::ConverterPtr converter;
  try {
    converter = config.NewFromFile(path);
  } catch (const opencc::Exception& e) {
    throw Error("Cannot open file " + path + ": " + e.what());
  } catch (const std::exception& e) {
    throw Error("Cannot open file " + path + ": " + e.what());
  }
  auto segmentation =
      std::dynamic_pointer_cast<opencc::MaxMatchSegmentation>(converter->GetSegmentation());
  if (!segmentation) throw Error("Cannot open file " + path + ": not a maximum-match segmentation");
  std::vector<const PhraseDictionary*> segmenting;
  dictionaries.Flatten(segmentation->GetDict(), segmenting);
  // Several dictionaries would segment by the first that matches, not the longest match.
  if (segmenting.size() != 1)
    throw Error("Cannot open file " + path + ": segmentation over several dictionaries");

  ConversionChain chain{segmenting[0], {}};
  for (const opencc::ConversionPtr& conversion : converter->GetConversionChain()->GetConversions())
    dictionaries.Flatten(conversion->GetDict(), chain.steps.emplace_back());
  return chain;
}
}  // namespace

const ConversionChain& ChainFromConfig(std::string_view name) {
  static std::mutex mutex;
  // One for all: OpenCC 1.1 keeps in it the dictionaries it loaded and hands them out again.
  static opencc::Config config;
  static Dictionaries dictionaries;
  static std::map<std::string, std::unique_ptr<ConversionChain>, std::less<>> chains;
  std::lock_guard<std::mutex> lock(mutex);
  if (auto found = chains.find(name); found != chains.end()) return *found->second;
  auto chain = std::make_unique<ConversionChain>(
      Load(kOpenccDataDir + std::string(name) + ".json", config, dictionaries));
  return *chains.emplace(std::string(name), std::move(chain)).first->second;
}

}  // namespace orvela
