/*
 * Builds a phrase engine through CachedTable, which either reads a kept engine back or builds a
 * new one and keeps it. The text passed beside the name joins the OpenCC data stamp, the engine
 * kind and the caller's inputs. A change to any of them therefore does not match what was kept.
 * Both unit types get their instantiations here.
 */
#include "conversion/chinese/cached_engine.h"

#include "conversion/chinese/gbk_units.h"
#include "conversion/chinese/opencc_data_stamp.h"
#include "conversion/chinese/utf8_units.h"
#include "conversion/encodings/table_cache.h"

namespace orvela {

template <class Units>
std::unique_ptr<PhraseEngine<Units>> CachedEngine(const std::string& name, std::string_view inputs,
                                                  const ChainSource& chain, const Units& units,
                                                  bool byCharacter) {
  using Engine = PhraseEngine<Units>;
  // The differing kind markers keep by-character and phrase engines apart even under one name and
  // the same inputs.
  return CachedTable(
      "engine-" + name,
      OpenccDataStamp() + (byCharacter ? "\nby character\n" : "\nphrases\n") + std::string(inputs),
      [&] {
        // The two kinds are built differently, but both are saved through the same Save call
        // below.
        return std::make_unique<Engine>(byCharacter ? Engine::ByCharacter(chain, units)
                                                    : Engine(chain, units));
      },
      [](const std::unique_ptr<Engine>& engine, PlainWriter& out) { engine->Save(out); },
      [&](PlainReader& in) -> std::optional<std::unique_ptr<Engine>> {
        // When Load yields no engine, nullopt goes back to CachedTable unchanged.
        std::optional<Engine> engine = Engine::Load(in, chain, units);
        if (!engine) return std::nullopt;
        return std::make_unique<Engine>(std::move(*engine));
      });
}

// Explicit instantiations let the template body stay in this file while callers see only the
// declaration.
template std::unique_ptr<PhraseEngine<GbkUnits>> CachedEngine(const std::string&, std::string_view,
                                                              const ChainSource&, const GbkUnits&,
                                                              bool);
template std::unique_ptr<PhraseEngine<Utf8Units>> CachedEngine(const std::string&, std::string_view,
                                                               const ChainSource&, const Utf8Units&,
                                                               bool);

}  // namespace orvela
