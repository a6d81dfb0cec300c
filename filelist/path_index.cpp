#include "filelist/path_index.h"

#include <functional>
#include <utility>

namespace orvela {

namespace {
constexpr std::size_t kFirstTableSize = 64;
}

std::uint32_t PathIndex::Hash(std::string_view path) {
  const std::size_t h = std::hash<std::string_view>{}(path);
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

std::size_t PathIndex::Find(std::string_view path, std::uint32_t hash) const {
  const std::size_t mask = table_.size() - 1;
  const std::uint8_t tag = Tag(hash);
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const std::uint8_t t = tags_[i];
    if (t == 0) {
      // Where a new path goes: its bucket is wanted soon, for writing.
      __builtin_prefetch(&table_[i], 1);
      return i;
    }
    if (t == tag) {
      const Bucket& b = table_[i];
      if (b.hash == hash && SlotOf(b.id).path == path) return i;
    }
  }
}

PathIndex::Probe PathIndex::Look(std::string_view path) const {
  const std::uint32_t hash = Hash(path);
  if (table_.empty()) return {hash, 0, kNone};
  const std::size_t bucket = Find(path, hash);
  // An empty bucket is told by its tag, without reading the bucket.
  return {hash, bucket, tags_[bucket] != 0 ? table_[bucket].id : kNone};
}

PathIndex::Id PathIndex::Lookup(std::string_view path) const {
  return Look(path).id;
}

// The larger table is filled beside the old one, so running out of memory here
// leaves the index as it was.
void PathIndex::Grow() {
  const std::size_t size = table_.empty() ? kFirstTableSize : table_.size() * 2;
  std::vector<Bucket> grown(size, Bucket{kNone, 0});
  std::vector<std::uint8_t> grownTags(size, 0);
  const std::size_t mask = size - 1;
  for (std::size_t j = 0; j < table_.size(); ++j) {
    if (tags_[j] == 0) continue;
    std::size_t i = table_[j].hash & mask;
    while (grownTags[i] != 0) i = (i + 1) & mask;
    grown[i] = table_[j];
    grownTags[i] = tags_[j];
  }
  table_ = std::move(grown);
  tags_ = std::move(grownTags);
}

PathIndex::Id PathIndex::Acquire(std::string path) {
  const Probe probe = Look(path);
  return Acquire(std::move(path), probe);
}

PathIndex::Id PathIndex::Acquire(std::string path, const Probe& probe) {
  if (probe.id != kNone) {
    ++SlotOf(probe.id).refs;
    return probe.id;
  }
  // At most half full, so probes stay short; growing moves every bucket, so the new
  // path's place is found again.
  std::size_t bucket = probe.bucket;
  if (2 * (used_ + 1) > table_.size()) {
    Grow();
    bucket = Find(path, probe.hash);
  }
  return Store(bucket, std::move(path), probe.hash);
}

PathIndex::Id PathIndex::Store(std::size_t bucket, std::string path, std::uint32_t hash) {
  Id id;
  if (!freeSlots_.empty()) {
    id = freeSlots_.back();
    SlotOf(id) = Slot{std::move(path), hash, 1};
    freeSlots_.pop_back();
  } else {
    id = slotCount_;
    if ((id >> kChunkBits) == chunks_.size()) {
      // Room to free every slot, so that Release never allocates.
      freeSlots_.reserve((chunks_.size() + 1) << kChunkBits);
      chunks_.push_back(std::make_unique<Slot[]>(std::size_t{1} << kChunkBits));
    }
    SlotOf(id) = Slot{std::move(path), hash, 1};
    ++slotCount_;
  }
  table_[bucket] = Bucket{id, hash};
  tags_[bucket] = Tag(hash);
  ++used_;
  return id;
}

void PathIndex::Release(Id id) noexcept {
  Slot& slot = SlotOf(id);
  if (--slot.refs > 0) return;
  Erase(Find(slot.path, slot.hash));
  slot.path = std::string();
  freeSlots_.push_back(id);
  --used_;
}

// Backward-shift deletion: later buckets of the probe run move up, so no run is broken.
void PathIndex::Erase(std::size_t hole) {
  const std::size_t mask = table_.size() - 1;
  for (std::size_t j = (hole + 1) & mask; tags_[j] != 0; j = (j + 1) & mask) {
    const std::size_t home = table_[j].hash & mask;
    // Move bucket j into the hole unless its home lies cyclically in (hole, j].
    const bool homeInBetween = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
    if (!homeInBetween) {
      table_[hole] = table_[j];
      tags_[hole] = tags_[j];
      hole = j;
    }
  }
  table_[hole] = Bucket{kNone, 0};
  tags_[hole] = 0;
}

void PathIndex::Clear() {
  chunks_.clear();
  slotCount_ = 0;
  freeSlots_.clear();
  table_.clear();
  tags_.clear();
  used_ = 0;
}

}  // namespace orvela
