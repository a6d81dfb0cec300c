#include "conversion/chinese/opencc_config.h"

#include <rapidjson/document.h>
#include <rapidjson/istreamwrapper.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/checksum.h"
#include "base/error.h"
#include "conversion/chinese/opencc_data.h"
#include "conversion/chinese/opencc_data_stamp.h"
#include "conversion/chinese/opencc_dictionary.h"
#include "conversion/encodings/table_cache.h"

namespace orvela {

namespace {
using Json = rapidjson::Value;

// What a configuration asks that the program does not do; the file cannot be used then.
struct Unsupported : std::runtime_error {
  using std::runtime_error::runtime_error;
};

const Json& Member(const Json& object, const char* name) {
  if (!object.IsObject() || !object.HasMember(name)) throw Unsupported(std::string("no ") + name);
  return object[name];
}

std::string String(const Json& object, const char* name) {
  const Json& value = Member(object, name);
  if (!value.IsString()) throw Unsupported(std::string(name) + " that is not a string");
  return value.GetString();
}

const Json& Array(const Json& object, const char* name) {
  const Json& value = Member(object, name);
  if (!value.IsArray()) throw Unsupported(std::string(name) + " that is not a list");
  return value;
}

// A dictionary whose forms many fonts cannot show: OpenCC's command line leaves it out of
// the conversion steps (never out of the segmentation).
bool MayOutputTofu(const Json& dict) {
  return dict.HasMember("may_output_tofu") && dict["may_output_tofu"].IsBool() &&
         dict["may_output_tofu"].GetBool();
}

bool IsUnion(const Json& group) {
  if (!group.HasMember("match_policy")) return false;
  const std::string policy = String(group, "match_policy");
  if (policy == "union") return true;
  if (policy == "short_circuit") return false;
  throw Unsupported("the match_policy " + policy);
}

// Every dictionary the configurations name, read once, each file or union of files one
// PhraseDictionary wherever it stands: the engines rely on the segmentation's dictionary
// being the very one a step holds. Read with OpenCC's own library (opencc_dictionary.h);
// OpenCC's converter itself is not built, as its matching tables would take more memory
// than the conversion.
class Dictionaries {
 public:
  // OpenCC's group answers with the first of its members that has a key at the position,
  // its longest; a group of that kind inside it stands for its own members in its place. A
  // union group answers with the longest key of all its members (the earlier member's on
  // equal keys): one dictionary of their entries, the earlier one's kept.
  void Flatten(const Json& dict, bool tofu, std::vector<const PhraseDictionary*>& group) {
    if (!tofu && MayOutputTofu(dict)) return;
    const std::string type = String(dict, "type");
    if (type == "group" && !IsUnion(dict)) {
      for (const Json& member : Array(dict, "dicts").GetArray()) Flatten(member, tofu, group);
      return;
    }
    std::vector<std::string> files;
    Files(dict, tofu, files);
    if (files.empty()) return;
    std::string key;
    for (const std::string& file : files) key += file + '\n';
    std::unique_ptr<PhraseDictionary>& found = byFiles_[key];
    if (!found) found = Cached(files);
    group.push_back(found.get());
  }

 private:
  // The files of a dictionary or of a union group, in order.
  void Files(const Json& dict, bool tofu, std::vector<std::string>& files) {
    if (!tofu && MayOutputTofu(dict)) return;
    const std::string type = String(dict, "type");
    if (type == "group") {
      if (!IsUnion(dict)) throw Unsupported("a first-match group inside a union group");
      for (const Json& member : Array(dict, "dicts").GetArray()) Files(member, tofu, files);
    } else if (type == "ocd2") {
      const std::string file = String(dict, "file");
      if (!file.ends_with(".ocd2") || file.find('/') != std::string::npos)
        throw Unsupported("the dictionary file " + file);
      files.push_back(file.substr(0, file.size() - 5));
    } else {
      throw Unsupported("a dictionary of type " + type);
    }
  }

  // Read back from the cache folder where a run kept it, else read from its files and kept:
  // a stretch of text that needs the chain then costs no reading of OpenCC's dictionaries.
  static std::unique_ptr<PhraseDictionary> Cached(const std::vector<std::string>& files) {
    std::string name = "dict";
    for (const std::string& file : files) name += "-" + file;
    if (name.size() > 120) name = name.substr(0, 100) + "-" + std::to_string(Checksum(name));
    return CachedTable(
        name, OpenccDataStamp(), [&] { return std::make_unique<PhraseDictionary>(Entries(files)); },
        [](const std::unique_ptr<PhraseDictionary>& dict, PlainWriter& out) { dict->Save(out); },
        [](PlainReader& in) -> std::optional<std::unique_ptr<PhraseDictionary>> {
          std::unique_ptr<PhraseDictionary> dict = PhraseDictionary::Load(in);
          if (!dict) return std::nullopt;
          return dict;
        });
  }

  static std::vector<DictionaryEntry> Entries(const std::vector<std::string>& files) {
    if (files.size() == 1) return LoadOpenccEntries(files[0]);
    std::vector<DictionaryEntry> entries;
    std::unordered_set<std::u32string> keys;
    for (const std::string& file : files)
      for (DictionaryEntry& entry : LoadOpenccEntries(file))
        if (keys.insert(entry.key).second) entries.push_back(std::move(entry));
    return entries;
  }

  std::map<std::string, std::unique_ptr<PhraseDictionary>> byFiles_;
};

using Steps = std::vector<std::vector<const PhraseDictionary*>>;

// A list of {"dict": …}; a step whose dictionaries are all left out is no step.
Steps StepsOf(const Json& list, Dictionaries& dictionaries) {
  if (!list.IsArray()) throw Unsupported("a chain that is not a list");
  Steps steps;
  for (const Json& step : list.GetArray()) {
    std::vector<const PhraseDictionary*> group;
    dictionaries.Flatten(Member(step, "dict"), false, group);
    if (!group.empty()) steps.push_back(std::move(group));
  }
  return steps;
}

bool OneCharacterKeys(const PhraseDictionary* dict) {
  return dict->MaxLength() <= 1;
}

ConversionChain ChainOf(const Json& config, Dictionaries& dictionaries) {
  ConversionChain chain{nullptr, StepsOf(Member(config, "conversion_chain"), dictionaries)};
  if (chain.steps.empty()) throw Unsupported("a configuration that converts nothing");

  if (config.HasMember("segmentation")) {
    const Json& segmentation = config["segmentation"];
    if (String(segmentation, "type") != "mmseg") throw Unsupported("a segmentation but mmseg");
    std::vector<const PhraseDictionary*> segmenting;
    dictionaries.Flatten(Member(segmentation, "dict"), true, segmenting);
    // Several would segment by the first that matches, not by the longest match.
    if (segmenting.size() != 1) throw Unsupported("segmentation over a first-match group");
    chain.segmentation = segmenting[0];
  } else {
    // The whole text as one segment, through one step whose members after the first have
    // keys of one character: that converts as segments of the first member's keys do, so
    // the first member segments.
    if (chain.steps.size() != 1 ||
        !std::all_of(chain.steps[0].begin() + 1, chain.steps[0].end(), OneCharacterKeys))
      throw Unsupported("no segmentation before several steps or long keys");
    chain.segmentation = chain.steps[0][0];
  }

  if (config.HasMember("normalization")) {
    // A text's characters mapped one by one, before the rest.
    const Steps steps = StepsOf(config["normalization"], dictionaries);
    if (steps.size() != 1 || steps[0].size() != 1 || !OneCharacterKeys(steps[0][0]))
      throw Unsupported("a normalization other than one dictionary of characters");
    for (const DictionaryEntry& e : steps[0][0]->Entries())
      if (e.value.size() != 1) throw Unsupported("a normalization into several characters");
    chain.normalization = steps[0][0];
  }
  return chain;
}

ConversionChain Load(const std::string& path, Dictionaries& dictionaries) {
  std::ifstream file(path);
  if (!file) throw Error("Cannot open file " + path);
  rapidjson::IStreamWrapper stream(file);
  rapidjson::Document config;
  config.ParseStream(stream);
  if (config.HasParseError() || !config.IsObject())
    throw Error("Cannot open file " + path + ": not an OpenCC configuration");
  try {
    return ChainOf(config, dictionaries);
  } catch (const Unsupported& e) {
    throw Error("Cannot open file " + path + ": " + e.what() + " is not supported");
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
