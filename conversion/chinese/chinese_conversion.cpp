#include "conversion/chinese/chinese_conversion.h"

#include <algorithm>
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

using EngineKey = std::tuple<std::string, const UserDictionary*, CharMapping, const Encoding*,
                             const Encoding*, const ByteTable*>;

// With then, the engine writes its output through that table, the transcoding to fit.
const Engine& EngineFor(const ChineseConversion& conversion, CharMapping mapping,
                        const Encoding& encoding, const Encoding& fit,
                        const ByteTable* then = nullptr) {
  static std::mutex mutex;
  static std::map<EngineKey, std::unique_ptr<Engine>> engines;
  std::lock_guard<std::mutex> lock(mutex);
  std::unique_ptr<Engine>& engine =
      engines[{std::string(conversion.config), conversion.user, mapping, &encoding, &fit, then}];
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
                           std::string(encoding.id) + "-" + std::string(fit.id) +
                           (then ? "-written" : "");
  const std::string inputs = conversion.user ? UserInputs(*conversion.user) : "";
  auto make = [&](const auto& units) { return CachedEngine(name, inputs, chain, units, !phrases); };
  if (encoding == Utf8Descriptor()) {
    engine->utf8 = make(phrases ? Utf8Units() : Utf8Units(&ByCharacter(conversion)));
  } else if (phrases) {
    engine->codePage = make(GbkUnits(ByCharacter(conversion), fit, then));
  }
  return *engine;
}

// An engine found when it is first used: a step kept only for a rarer way (the two steps that
// a one-pass step leaves some text to) costs nothing at start. A user's conversion is the
// registered one, which lives as long as the program; another is kept as it is.
class EngineAtFirstUse {
 public:
  EngineAtFirstUse(const ChineseConversion& conversion, CharMapping mapping,
                   const Encoding& encoding, const Encoding& fit)
      : conversion_(conversion),
        given_(&conversion),
        mapping_(mapping),
        encoding_(encoding),
        fit_(fit) {}
  const Engine& Get() {
    std::call_once(once_, [this] {
      engine_ = &EngineFor(conversion_.user ? *given_ : conversion_, mapping_, encoding_, fit_);
    });
    return *engine_;
  }
  CharMapping Mapping() const { return mapping_; }

 private:
  const ChineseConversion conversion_;
  const ChineseConversion* given_;
  const CharMapping mapping_;
  const Encoding& encoding_;
  const Encoding& fit_;
  std::once_flag once_;
  const Engine* engine_ = nullptr;
};

TextStep StepOf(std::shared_ptr<EngineAtFirstUse> engine) {
  TextStep s{[engine](std::string_view text, std::string& out) {
    const Engine& e = engine->Get();
    if (e.utf8)
      e.utf8->Apply(text, out);
    else
      e.codePage->Apply(text, out);
    return false;
  }};
  // By character, every unit converts alone: no cut to look for.
  if (engine->Mapping() == CharMapping::kPhrases)
    s.cut = [engine](std::string_view text) {
      const Engine& e = engine->Get();
      return e.utf8 ? e.utf8->LastCut(text) : e.codePage->LastCut(text);
    };
  return s;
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
  return StepOf(std::make_shared<EngineAtFirstUse>(conversion, mapping, encoding, fit));
}

std::optional<TextStep> ChineseStepThrough(const ChineseConversion& conversion, CharMapping mapping,
                                           const Encoding& encoding, const Encoding& fit,
                                           const TextStep& next) {
  if (mapping != CharMapping::kPhrases || encoding == Utf8Descriptor() || encoding == fit ||
      !next.table)
    return std::nullopt;
  const std::optional<GbkUnits::Marks> marks = GbkUnits::MarksOf(*next.table);
  if (!marks) return std::nullopt;
  using Gbk = PhraseEngine<GbkUnits>;
  const Gbk* engine = EngineFor(conversion, mapping, encoding, fit, next.table).codePage.get();
  const auto alone = std::make_shared<EngineAtFirstUse>(conversion, mapping, encoding, fit);
  const CodePageChars* chars = &encoding.chars();
  // A character lost comes out as "?", as the table writes it; the first, where a unit's entry
  // wrote it, is the character the engine writes alone for that unit. Anything else (bytes
  // that are no character, a first loss inside a phrase while the tally needs it): the two
  // steps one after the other.
  auto both = [engine, alone, chars, marks = *marks, first = StepOf(alone), next](
                  std::string_view text, std::string& out, LossTally* tally) {
    const std::size_t at = out.size();
    Gbk::FirstLoss loss;
    engine->Apply(text, out, loss);
    const std::string_view written = std::string_view(out).substr(at);
    const std::size_t firstLost = written.find(static_cast<char>(marks.lost));
    const bool named = firstLost == written.npos || !tally || tally->count > 0 ||
                       (loss.found && loss.at == firstLost);
    if (named && written.find(static_cast<char>(marks.unwritten)) == written.npos) {
      if (firstLost == written.npos) return false;
      std::size_t lost = 0;
      for (std::size_t i = at + firstLost; i != out.npos;
           i = out.find(static_cast<char>(marks.lost), i + 1)) {
        out[i] = '?';
        ++lost;
      }
      if (!tally) return true;
      if (tally->count == 0) {
        const std::string unit = alone->Get().codePage->WrittenAlone(
            std::string_view(reinterpret_cast<const char*>(loss.unit.data()), loss.length));
        const auto u = reinterpret_cast<const unsigned char*>(unit.data());
        tally->Add(chars->decode[TwoBytes(u[0], unit.size() > 1 ? u[1] : 0)],
                   static_cast<std::size_t>(
                       std::count(out.begin() + at, out.begin() + at + firstLost, '\n')));
        --lost;
      }
      tally->count += lost;
      return true;
    }
    out.resize(at);
    std::string between;
    first.append(text, between);
    if (tally && next.tallying) return next.tallying(between, out, *tally);
    const bool lossy = next.append(between, out);
    if (lossy && tally && next.tally) next.tally(between, *tally);
    return lossy;
  };
  TextStep s{[both](std::string_view text, std::string& out) { return both(text, out, nullptr); }};
  s.tallying = [both](std::string_view text, std::string& out, LossTally& tally) {
    return both(text, out, &tally);
  };
  s.cut = [engine](std::string_view text) { return engine->LastCut(text); };
  return s;
}

}  // namespace orvela
