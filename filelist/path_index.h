// The index beside the file list: each distinct path stored once, found in O(1).
// Paths get stable ids, so reordering the list's entries never touches the index.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvela {

class PathIndex {
 public:
  using Id = std::uint32_t;
  static constexpr Id kNone = 0xffffffffu;

  // Where a path is, or would be stored: a lookup whose work an Acquire that follows
  // reuses, so that adding a new path hashes and probes it once.
  struct Probe {
    std::uint32_t hash;
    std::size_t bucket;
    Id id;  // kNone when absent
  };
  Probe Look(std::string_view path) const;

  // The id of path, stored if new; each Acquire is matched by one Release.
  Id Acquire(std::string path);
  // The same for the path probe was looked up for; nothing may change the index between.
  Id Acquire(std::string path, const Probe& probe);
  // Never fails, so that removing entries cannot leave the list half done.
  void Release(Id id) noexcept;
  Id Lookup(std::string_view path) const;  // kNone when absent
  const std::string& Path(Id id) const { return SlotOf(id).path; }
  void Clear();

 private:
  struct Slot {
    std::string path;
    std::uint32_t hash;
    std::uint32_t refs;  // entries that hold this path (a drop may list it twice)
  };
  // Open addressing with linear probing; the hash is kept beside the id so that a
  // probe rarely has to look at a path.
  struct Bucket {
    Id id;
    std::uint32_t hash;
  };
  // Beside each bucket a byte: 0 for empty, else 7 bits of the hash. A million paths take
  // 16 MB of buckets, too many for the caches, and a new path would wait on a read from
  // memory at its bucket; the bytes take 2 MB, so a new path is mostly known absent from
  // them alone, and its bucket is fetched while the path is copied.
  static std::uint8_t Tag(std::uint32_t hash) { return 0x80 | (hash >> 25); }

  // Slots live in fixed-size chunks, so growing never moves a stored path.
  static constexpr unsigned kChunkBits = 14;
  Slot& SlotOf(Id id) { return chunks_[id >> kChunkBits][id & ((1u << kChunkBits) - 1)]; }
  const Slot& SlotOf(Id id) const {
    return chunks_[id >> kChunkBits][id & ((1u << kChunkBits) - 1)];
  }

  static std::uint32_t Hash(std::string_view path);
  std::size_t Find(std::string_view path, std::uint32_t hash) const;  // bucket index
  void Grow();
  Id Store(std::size_t bucket, std::string path, std::uint32_t hash);
  void Erase(std::size_t bucket);

  std::vector<std::unique_ptr<Slot[]>> chunks_;
  Id slotCount_ = 0;
  std::vector<Id> freeSlots_;
  std::vector<Bucket> table_;
  std::vector<std::uint8_t> tags_;  // one a bucket
  std::size_t used_ = 0;
};

}  // namespace orvela
