// Tables built from ICU's converters and OpenCC's data, kept between runs in the user's cache
// folder (tables/<name> there) so that a start reads them instead of building them again. A
// table is read back only when it was kept by this build of the engine's sources over the same
// ICU and the same inputs; anything else, and any failure to read or write, builds it as before.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/cache_file.h"
#include "base/plain_archive.h"
#include "conversion/encodings/byte_table.h"

namespace orvela {

// inputs: what else the table is built from (settings, data files), as text.
std::optional<CachedBytes> ReadCachedTable(std::string_view name, std::string_view inputs);
void KeepCachedTable(std::string_view name, std::string_view inputs, std::string_view payload);

// The table read back with load (std::optional<T>(PlainReader&), nullopt when the bytes are
// not one), or else made by build (T()) and kept through save (void(const T&, PlainWriter&)).
template <class Build, class Save, class Load>
auto CachedTable(std::string_view name, std::string_view inputs, Build build, Save save, Load load)
    -> decltype(build()) {
  if (std::optional<CachedBytes> kept = ReadCachedTable(name, inputs)) {
    // The table's PlainArrays read the mapped file in place, and keep it mapped.
    auto owner = std::make_shared<const CachedBytes>(std::move(*kept));
    PlainReader reader(owner->Payload(), owner);
    auto table = load(reader);
    if (table && reader.Done()) return std::move(*table);
  }
  auto table = build();
  PlainWriter writer;
  save(table, writer);
  KeepCachedTable(name, inputs, writer.Bytes());
  return table;
}

// CachedTable for a ByteTable.
std::unique_ptr<ByteTable> CachedByteTable(
    std::string_view name, std::string_view inputs,
    const std::function<std::unique_ptr<ByteTable>()>& build);

}  // namespace orvela
