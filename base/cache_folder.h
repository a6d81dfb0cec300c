// The per-user folder for what the program can always make again (tables built from its data,
// recovery copies): $XDG_CACHE_HOME/orvela, else $HOME/.cache/orvela.
#pragma once

#include <string>

namespace orvela {

// Empty when neither variable names a folder (a relative XDG_CACHE_HOME is ignored, as the XDG
// base directory rules say).
std::string UserCacheFolder();

}  // namespace orvela
