/*
 * Picks the per-user cache folder: an absolute XDG_CACHE_HOME, else a non-empty HOME's .cache,
 * else an empty string.
 */
#include "base/cache_folder.h"

#include <cstdlib>

namespace orvela {

std::string UserCacheFolder() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/orvela";
  const char* home = std::getenv("HOME");
  if (home && home[0]) return std::string(home) + "/.cache/orvela";
  return {};
}

}  // namespace orvela
