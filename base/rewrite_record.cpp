#include "base/rewrite_record.h"

#include <cstring>

#include "base/checksum.h"

namespace orvela {

namespace {
// The first bytes of every record; the version is in them, so that another layout is never
// read as this one.
constexpr std::string_view kMagic = "orvela-rewrite-1";
constexpr std::size_t kFields = 7;  // block size, mode, the sizes and sums, the block count

void Put(std::string& out, std::uint64_t value) {
  char bytes[8];
  std::memcpy(bytes, &value, 8);
  out.append(bytes, 8);
}
std::uint64_t Get(std::string_view bytes, std::size_t at) {
  std::uint64_t value;
  std::memcpy(&value, bytes.data() + at, 8);
  return value;
}
}  // namespace

std::string EncodeRecord(const RewriteRecord& record) {
  std::string out(kMagic);
  Put(out, kSumBlock);
  Put(out, record.mode);
  Put(out, record.originalSize);
  Put(out, record.originalSum);
  Put(out, record.newSize);
  Put(out, record.newSum);
  Put(out, record.newBlocks.size());
  for (std::uint64_t sum : record.newBlocks) Put(out, sum);
  Put(out, Checksum(out));  // the record's own sum, last: a record cut short has none
  return out;
}

ParsedRecord ParseRecord(std::string_view bytes) {
  ParsedRecord parsed;
  const std::size_t head = kMagic.size() + kFields * 8;
  if (bytes.size() < kMagic.size()) {
    if (kMagic.starts_with(bytes)) parsed.state = RecordState::kCutShort;
    return parsed;
  }
  if (!bytes.starts_with(kMagic)) return parsed;
  if (bytes.size() < head) {
    parsed.state = RecordState::kCutShort;
    return parsed;
  }
  const std::uint64_t blocks = Get(bytes, kMagic.size() + 6 * 8);
  if (blocks > bytes.size()) return parsed;  // no record this short holds that many
  const std::size_t whole = head + blocks * 8 + 8;
  if (bytes.size() < whole) {
    parsed.state = RecordState::kCutShort;
    return parsed;
  }
  if (bytes.size() != whole || Get(bytes, whole - 8) != Checksum(bytes.substr(0, whole - 8)) ||
      Get(bytes, kMagic.size()) != kSumBlock)
    return parsed;
  RewriteRecord& r = parsed.record;
  std::size_t at = kMagic.size() + 8;
  r.mode = static_cast<mode_t>(Get(bytes, at));
  r.originalSize = Get(bytes, at += 8);
  r.originalSum = Get(bytes, at += 8);
  r.newSize = Get(bytes, at += 8);
  r.newSum = Get(bytes, at += 8);
  at += 16;
  r.newBlocks.resize(blocks);
  for (std::uint64_t& sum : r.newBlocks) {
    sum = Get(bytes, at);
    at += 8;
  }
  // A record that does not hold one sum per block of its new text is no record of ours.
  if (r.newBlocks.size() != (r.newSize + kSumBlock - 1) / kSumBlock) return parsed;
  parsed.state = RecordState::kWhole;
  return parsed;
}

}  // namespace orvela
