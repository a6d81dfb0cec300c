/*
 * Keeps, for the program's life, each conversion that carries a user's dictionary in one registry
 * guarded by one mutex. WithUserDictionary loads the files, then returns the registered conversion
 * with the same config, direction and entries, or registers a new one whose user pointer aims at
 * its own dictionary. UserChainOf later finds that conversion by its address and builds its chain
 * once.
 */
#include "conversion/chinese/user_conversion.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "conversion/chinese/opencc_config.h"
#include "conversion/chinese/user_chain.h"
#include "conversion/chinese/user_dictionary.h"

namespace orvela {

namespace {
// Held through unique_ptr in the registry, so its address and those of its members stay put as the
// vector grows; conversion.user points at this dictionary.
struct Registered {
  UserDictionary dictionary;
  ChineseConversion conversion;
  std::unique_ptr<UserChain> chain;  // at first use
};

std::mutex registryMutex;
std::vector<std::unique_ptr<Registered>>& Registry() {
  static std::vector<std::unique_ptr<Registered>> registry;
  return registry;
}

bool SameEntries(const std::vector<DictionaryEntry>& a, const std::vector<DictionaryEntry>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
    return x.key == y.key && x.value == y.value;
  });
}
}  // namespace

const ChineseConversion& WithUserDictionary(const ChineseConversion& base,
                                            std::vector<std::string> files) {
  if (base.user) throw std::logic_error("a user's dictionary over another");
  // Loaded before the lock is taken, so a file that fails throws before anything is registered.
  UserDictionary dictionary = LoadUserDictionary(std::move(files));
  std::lock_guard<std::mutex> lock(registryMutex);
  for (const auto& known : Registry()) {
    const ChineseConversion& c = known->conversion;
    // The file lists are not compared: two lists whose merged entries are equal share one
    // conversion.
    if (c.config == base.config && c.toTraditional == base.toTraditional &&
        SameEntries(known->dictionary.entries, dictionary.entries))
      return c;
  }
  auto registered = std::make_unique<Registered>();
  registered->dictionary = std::move(dictionary);
  registered->conversion = base;
  registered->conversion.user = &registered->dictionary;
  Registry().push_back(std::move(registered));
  return Registry().back()->conversion;
}

const ConversionChain& UserChainOf(const ChineseConversion& conversion) {
  // Loaded before the registry is locked: it has a lock of its own.
  const ConversionChain& base = ChainFromConfig(conversion.config);
  std::lock_guard<std::mutex> lock(registryMutex);
  for (const auto& known : Registry()) {
    if (&known->conversion != &conversion) continue;
    // Built under the registry lock, so two first uses cannot both build it, and later calls get
    // the same chain.
    if (!known->chain) known->chain = std::make_unique<UserChain>(base, known->dictionary.entries);
    return known->chain->Chain();
  }
  throw std::logic_error("a user's dictionary not registered");
}

}  // namespace orvela
