// What an in-place rewrite writes down beside its recovery copy before it touches the file,
// so that a later run can tell what a kill left: the original, the new text, or a mix.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvela {

struct RewriteRecord {
  mode_t mode = 0;                       // the file's permission bits before the rewrite
  std::uint64_t originalSize = 0;        // the original, as the recovery copy holds it
  std::uint64_t originalSum = 0;         // WholeSum of its blocks
  std::uint64_t newSize = 0;             // the new text
  std::uint64_t newSum = 0;              // WholeSum of its blocks
  std::vector<std::uint64_t> newBlocks;  // the new text's block sums, in the order written
};

std::string EncodeRecord(const RewriteRecord& record);

// What a record's bytes are: whole, cut short (its writing was interrupted), or anything else.
enum class RecordState { kWhole, kCutShort, kDamaged };
struct ParsedRecord {
  RecordState state = RecordState::kDamaged;
  RewriteRecord record;  // when whole
};
ParsedRecord ParseRecord(std::string_view bytes);

}  // namespace orvela
