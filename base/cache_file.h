// A file of the user's cache folder that keeps bytes for one key: what they were made from.
// A file that is missing, cut short, damaged or made for another key reads as nothing, and
// nothing about the cache ever fails the caller: it only costs the bytes' making again.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace orvela {

// The bytes kept, read where the file is mapped (the pages of the system's cache, no copy).
// Cache files are only ever replaced by a rename, never cut short in place, so the mapping
// stays whole while it is read.
class CachedBytes {
 public:
  std::string_view Payload() const { return payload_; }

 private:
  friend std::optional<CachedBytes> ReadCacheFile(const std::string&, std::string_view);
  struct Unmap {
    std::size_t size;
    void operator()(void* p) const;
  };
  std::unique_ptr<void, Unmap> map_;
  std::string_view payload_;
};

// The bytes that WriteCacheFile(path, key, ...) left at path, when they are whole and were
// kept for key.
std::optional<CachedBytes> ReadCacheFile(const std::string& path, std::string_view key);

// Keeps payload for key at path (its folders made as needed), through a new file renamed over
// the old so that no reader ever sees half of it. False when it cannot be written.
bool WriteCacheFile(const std::string& path, std::string_view key, std::string_view payload);

}  // namespace orvela
