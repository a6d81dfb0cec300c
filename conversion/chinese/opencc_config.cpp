#include "conversion/chinese/opencc_config.h"

#include <Config.hpp>
#include <ConfigBasedConverter.hpp>
#include <Conversion.hpp>
#include <ConversionChain.hpp>
#include <Converter.hpp>
#include <Dict.hpp>
#include <Exception.hpp>
#include <Lexicon.hpp>
#include <MaxMatchSegmentation.hpp>

#include <algorithm>
#include <exception>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/error.h"
#include "conversion/chinese/opencc_data.h"
#include "conversion/chinese/opencc_dictionary.h"

namespace orvela {

namespace {
bool SameEntries(const std::vector<DictionaryEntry>& a, const std::vector<DictionaryEntry>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
    return x.key == y.key && x.value == y.value;
  });
}

struct Unsupported : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Every dictionary of every configuration loaded, once. A file named twice in a
// configuration may be loaded as two objects; equal entries then give the same
// dictionary, so the engines see the segmentation's dictionary in a step.
class Dictionaries {
 public:
  // A group answers with the first of its members that has a key at the position, its
  // longest; a group of that kind inside it stands for its own members in its place. A
  // union group answers with the longest key of all its members (the earlier member's on
  // equal keys): that is one dictionary of their entries, the earlier one's kept.
  void Flatten(const opencc::DictPtr& dict, std::vector<const PhraseDictionary*>& group) {
    const std::list<opencc::DictPtr>* members = dict->GetDictGroupItems();
    if (members && dict->GetMatchPolicy() == opencc::DictGroupMatchPolicy::ShortCircuit) {
      for (const opencc::DictPtr& d : *members) Flatten(d, group);
      return;
    }
    if (auto found = byObject_.find(dict.get()); found != byObject_.end()) {
      group.push_back(found->second);
      return;
    }
    std::vector<DictionaryEntry> entries;
    std::unordered_set<std::u32string> keys;
    Gather(dict, entries, keys);
    const PhraseDictionary* ours = Owned(std::move(entries));
    kept_.push_back(dict);  // its address stays its own
    byObject_.emplace(dict.get(), ours);
    group.push_back(ours);
  }

 private:
  void Gather(const opencc::DictPtr& dict, std::vector<DictionaryEntry>& entries,
              std::unordered_set<std::u32string>& keys) {
    if (const std::list<opencc::DictPtr>* members = dict->GetDictGroupItems()) {
      if (dict->GetMatchPolicy() != opencc::DictGroupMatchPolicy::Union)
        throw Unsupported("a first-match group inside a union group");
      for (const opencc::DictPtr& d : *members) Gather(d, entries, keys);
      return;
    }
    for (DictionaryEntry& entry : EntriesOf(*dict->GetLexicon()))
      if (keys.insert(entry.key).second) entries.push_back(std::move(entry));
  }

  const PhraseDictionary* Owned(std::vector<DictionaryEntry> entries) {
    for (const auto& known : owned_)
      if (SameEntries(known->Entries(), entries)) return known.get();
    owned_.push_back(std::make_unique<PhraseDictionary>(std::move(entries)));
    return owned_.back().get();
  }

  std::vector<opencc::DictPtr> kept_;
  std::unordered_map<const opencc::Dict*, const PhraseDictionary*> byObject_;
  std::vector<std::unique_ptr<PhraseDictionary>> owned_;
};

std::vector<std::vector<const PhraseDictionary*>> Steps(const opencc::ConversionChainPtr& chain,
                                                        Dictionaries& dictionaries) {
  std::vector<std::vector<const PhraseDictionary*>> steps;
  for (const opencc::ConversionPtr& conversion : chain->GetConversions())
    dictionaries.Flatten(conversion->GetDict(), steps.emplace_back());
  return steps;
}

bool OneCharacterKeys(const PhraseDictionary* dict) { return dict->MaxLength() <= 1; }

ConversionChain Chain(const opencc::Converter& converter, Dictionaries& dictionaries) {
  ConversionChain chain{nullptr, Steps(converter.GetConversionChain(), dictionaries)};
  if (chain.steps.empty() || chain.steps[0].empty()) throw Unsupported("no conversion");

  if (const opencc::SegmentationPtr segmentation = converter.GetSegmentation()) {
    auto maxMatch = std::dynamic_pointer_cast<opencc::MaxMatchSegmentation>(segmentation);
    if (!maxMatch) throw Unsupported("not a maximum-match segmentation");
    std::vector<const PhraseDictionary*> segmenting;
    dictionaries.Flatten(maxMatch->GetDict(), segmenting);
    // Several would segment by the first that matches, not by the longest match.
    if (segmenting.size() != 1) throw Unsupported("segmentation over a first-match group");
    chain.segmentation = segmenting[0];
  } else {
    // The whole text as one segment, through one step whose members after the first have
    // keys of one character: that converts as segments of the first member's keys do, so
    // its first member segments.
    if (chain.steps.size() != 1 ||
        !std::all_of(chain.steps[0].begin() + 1, chain.steps[0].end(), OneCharacterKeys))
      throw Unsupported("no segmentation before several steps or long keys");
    chain.segmentation = chain.steps[0][0];
  }

  if (auto staged = dynamic_cast<const opencc::ConfigBasedConverter*>(&converter)) {
    // A text's characters mapped one by one, before the rest.
    const opencc::ConverterPtr& normalizing = staged->GetNormalizationConverter();
    std::vector<std::vector<const PhraseDictionary*>> steps =
        Steps(normalizing->GetConversionChain(), dictionaries);
    if (steps.size() != 1 || steps[0].size() != 1 || !OneCharacterKeys(steps[0][0]))
      throw Unsupported("a normalization other than one dictionary of characters");
    for (const DictionaryEntry& e : steps[0][0]->Entries())
      if (e.value.size() != 1) throw Unsupported("a normalization into several characters");
    chain.normalization = steps[0][0];
  }
  return chain;
}

ConversionChain Load(const std::string& path, Dictionaries& dictionaries) {
  if (!std::ifstream(path)) throw Error("Cannot open file " + path);
  try {
    // As OpenCC's own command line: without the dictionaries whose forms many fonts lack.
    opencc::ConfigLoadOptions options;
    options.includeTofuRiskDictionaries = false;
    const opencc::ConverterPtr converter = opencc::Config().NewFromFile(
        path, std::vector<std::string>{OpenccDataFolder()}, nullptr, options);
    return Chain(*converter, dictionaries);
  } catch (const Unsupported& e) {
    throw Error("Cannot open file " + path + ": " + e.what() + " is not supported");
  } catch (const Error&) {
    throw;
  } catch (const opencc::Exception& e) {
    throw Error("Cannot open file " + path + ": " + e.what());
  } catch (const std::exception& e) {
    throw Error("Cannot open file " + path + ": " + e.what());
  }
}
}  // namespace

const ConversionChain& ChainFromConfig(std::string_view name) {
  static std::mutex mutex;
  static Dictionaries dictionaries;
  static std::map<std::string, std::unique_ptr<ConversionChain>, std::less<>> chains;
  std::lock_guard<std::mutex> lock(mutex);
  if (auto found = chains.find(name); found != chains.end()) return *found->second;
  auto chain = std::make_unique<ConversionChain>(
      Load(OpenccDataFolder() + std::string(name) + ".json", dictionaries));
  return *chains.emplace(std::string(name), std::move(chain)).first->second;
}

}  // namespace orvela
