// Phrase engines kept between runs in the user's cache folder (table_cache.h): a start reads
// an engine's tables instead of loading OpenCC's dictionaries and building them.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "conversion/chinese/phrase_engine.h"

namespace orvela {

// The engine that `name` stands for (its configuration, mapping and encodings; a file name),
// read back when this build kept it over the same OpenCC data and the same `inputs` (what else
// the chain holds, as text); else built from chain (as PhraseEngine or
// PhraseEngine::ByCharacter) and kept. The chain is asked for only to build, and by the engine
// for the stretches that need it.
template <class Units>
std::unique_ptr<PhraseEngine<Units>> CachedEngine(const std::string& name, std::string_view inputs,
                                                  const ChainSource& chain, const Units& units,
                                                  bool byCharacter);

}  // namespace orvela
