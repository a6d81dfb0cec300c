#include "conversion/chinese/chinese_conversion.h"

#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <tuple>

#include "base/checksum.h"
#include "conversion/chinese/cached_engine.h"
#include "conversion/chinese/char_map_table.h"
#include "conversion/chinese/gbk_units.h"
#include "conversion/chinese/opencc_config.h"
#include "conversion/chinese/phrase_chain.h"
#include "conversion/chinese/phrase_engine.h"
#include "conversion/chinese/user_conversion.h"
#include "conversion/chinese/user_dictionary.h"
#include "conversion/chinese/utf8_units.h"

namespace orvela {

namespace {
const ConversionChain& ChainOf(const ChineseConversion& conversion) {
  return conversion.user ? UserChainOf(conversion) : ChainFromConfig(conversion.config);
}

const ByteTable& ByCharacter(const ChineseConversion& conversion) {
  return conversion.toTraditional ? Sc2TcTable() : Tc2ScTable();
}

// The chain that load gives, loaded at the first call: after it, a call costs an atomic load,
// however many threads convert stretches that need the chain.
ChainSource Once(ChainSource load) {
  struct Loaded {
    std::once_flag once;
    const ConversionChain* chain = nullptr;
  };
  auto loaded = std::make_shared<Loaded>();
  return [loaded, load = std::move(load)]() -> const ConversionChain& {
    std::call_once(loaded->once, [&] { loaded->chain = &load(); });
    return *loaded->chain;
  };
}

// What a user's dictionary adds to an engine's key: its entries' checksum.
std::string UserInputs(const UserDictionary& user) {
  std::u32string all;
  for (const DictionaryEntry& e : user.entries) all += e.key + U'\t' + e.value + U'\n';
  return "user " + std::to_string(Checksum(std::string_view(
                       reinterpret_cast<const char*>(all.data()), all.size() * sizeof(char32_t))));
}

// An engine, built at first use and kept for the program's life.
struct Engine {
  std::unique_ptr<PhraseEngine<GbkUnits>> codePage;
  std::unique_ptr<PhraseEngine<Utf8Units>> utf8;
};

using EngineKey =
    std::tuple<std::string, const UserDictionary*, CharMapping, const Encoding*, const Encoding*>;

const Engine& EngineFor(const ChineseConversion& conversion, CharMapping mapping,
                        const Encoding& encoding, const Encoding& fit) {
  static std::mutex mutex;
  static std::map<EngineKey, std::unique_ptr<Engine>> engines;
  std::lock_guard<std::mutex> lock(mutex);
  std::unique_ptr<Engine>& engine =
      engines[{std::string(conversion.config), conversion.user, mapping, &encoding, &fit}];
  if (engine) return *engine;
  engine = std::make_unique<Engine>();
  const bool phrases = mapping == CharMapping::kPhrases;
  // The engine is cached, and its chain loaded only when a stretch of text needs it. One with
  // the user's dictionary is kept under a name of its own, for the last dictionary used. A
  // registered user's conversion lives as long as the program; another may not, but its
  // configuration's name does not change.
  const ChainSource chain =
      conversion.user
          ? Once([&conversion]() -> const ConversionChain& { return ChainOf(conversion); })
          : Once([config = std::string(conversion.config)]() -> const ConversionChain& {
              return ChainFromConfig(config);
            });
  const std::string name = std::string(conversion.user ? "user-" : "") +
                           std::string(conversion.config) + (phrases ? "-phrases-" : "-by-char-") +
                           std::string(encoding.id) + "-" + std::string(fit.id);
  const std::string inputs = conversion.user ? UserInputs(*conversion.user) : "";
  auto make = [&](const auto& units) { return CachedEngine(name, inputs, chain, units, !phrases); };
  if (encoding == Utf8Descriptor()) {
    engine->utf8 = make(phrases ? Utf8Units() : Utf8Units(&ByCharacter(conversion)));
  } else if (phrases) {
    engine->codePage = make(GbkUnits(ByCharacter(conversion), fit));
  }
  return *engine;
}
}  // namespace

bool ConvertsIn(const Encoding& encoding) {
  return encoding == Cp936Descriptor() || encoding == Utf8Descriptor();
}

TextStep ChineseStep(const ChineseConversion& conversion, CharMapping mapping,
                     const Encoding& encoding, const Encoding& fit) {
  if (!ConvertsIn(encoding))
    throw std::logic_error("no Chinese conversion over " + std::string(encoding.name));
  if (encoding != Utf8Descriptor() && mapping == CharMapping::kByCharacter) {
    const ByteTable& table = ByCharacter(conversion);
    return {[&table](std::string_view text, std::string& out) {
              return ApplyByteTable(table, text, out);
            },
            &table};
  }
  const Engine& engine = EngineFor(conversion, mapping, encoding, fit);
  // By character, every unit converts alone: no cut to look for.
  auto step = [phrases = mapping == CharMapping::kPhrases](const auto* engine) {
    TextStep s{[engine](std::string_view text, std::string& out) {
      engine->Apply(text, out);
      return false;
    }};
    if (phrases) s.cut = [engine](std::string_view text) { return engine->LastCut(text); };
    return s;
  };
  if (engine.utf8) return step(engine.utf8.get());
  return step(engine.codePage.get());
}

}  // namespace orvela
