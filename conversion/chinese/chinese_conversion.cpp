#include "conversion/chinese/chinese_conversion.h"

#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <tuple>

#include "conversion/chinese/char_map_table.h"
#include "conversion/chinese/gbk_units.h"
#include "conversion/chinese/opencc_config.h"
#include "conversion/chinese/phrase_chain.h"
#include "conversion/chinese/phrase_engine.h"
#include "conversion/chinese/user_conversion.h"
#include "conversion/chinese/utf8_units.h"

namespace orvela {

namespace {
const ConversionChain& ChainOf(const ChineseConversion& conversion) {
  return conversion.user ? UserChainOf(conversion) : ChainFromConfig(conversion.config);
}

const ByteTable& ByCharacter(const ChineseConversion& conversion) {
  return conversion.toTraditional ? Sc2TcTable() : Tc2ScTable();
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
  const ConversionChain& chain = ChainOf(conversion);
  const bool phrases = mapping == CharMapping::kPhrases;
  if (encoding == Utf8Descriptor()) {
    using Utf8Engine = PhraseEngine<Utf8Units>;
    engine->utf8 = std::make_unique<Utf8Engine>(
        phrases ? Utf8Engine(chain, Utf8Units())
                : Utf8Engine::ByCharacter(chain, Utf8Units(&ByCharacter(conversion))));
  } else if (phrases) {
    engine->codePage =
        std::make_unique<PhraseEngine<GbkUnits>>(chain, GbkUnits(ByCharacter(conversion), fit));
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
