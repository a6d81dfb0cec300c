/*
 * Locates kept tables under the user's cache folder and builds the key a kept file must match to
 * be read back. The key holds the table name, the hash of the engine's sources, the ICU version in
 * use and the caller's inputs, each on its own line.
 */
#include "conversion/encodings/table_cache.h"

#include <unicode/uversion.h>

#include "base/cache_folder.h"
#include "conversion/encodings/sources_hash.h"

namespace orvela {

namespace {
std::string PathOf(std::string_view name) {
  const std::string folder = UserCacheFolder();
  // An empty folder gives an empty path, which ReadCachedTable and KeepCachedTable treat as having
  // no cache.
  return folder.empty() ? folder : folder + "/tables/" + std::string(name);
}

std::string KeyOf(std::string_view name, std::string_view inputs) {
  UVersionInfo version;
  // This is the version of the ICU library loaded at run time, so a different ICU makes every kept
  // table miss and be rebuilt.
  u_getVersion(version);
  char icu[U_MAX_VERSION_STRING_LENGTH];
  u_versionToString(version, icu);
  return std::string(name) + "\nsources " + kSourcesHash + "\nICU " + icu + "\n" +
         std::string(inputs);
}
}  // namespace

std::optional<CachedBytes> ReadCachedTable(std::string_view name, std::string_view inputs) {
  const std::string path = PathOf(name);
  if (path.empty()) return std::nullopt;
  return ReadCacheFile(path, KeyOf(name, inputs));
}

std::unique_ptr<ByteTable> CachedByteTable(
    std::string_view name, std::string_view inputs,
    const std::function<std::unique_ptr<ByteTable>()>& build) {
  // The fields are saved and loaded in the same order: kind, entry, then asciiKept.
  return CachedTable(
      name, inputs, build,
      [](const std::unique_ptr<ByteTable>& t, PlainWriter& out) {
        out.Put(t->kind);
        out.Put(t->entry);
        out.Put(t->asciiKept);
      },
      [](PlainReader& in) -> std::optional<std::unique_ptr<ByteTable>> {
        auto t = std::make_unique<ByteTable>();
        if (!in.Get(t->kind) || !in.Get(t->entry) || !in.Get(t->asciiKept)) return std::nullopt;
        return t;
      });
}

void KeepCachedTable(std::string_view name, std::string_view inputs, std::string_view payload) {
  const std::string path = PathOf(name);
  if (!path.empty()) WriteCacheFile(path, KeyOf(name, inputs), payload);
}

}  // namespace orvela
