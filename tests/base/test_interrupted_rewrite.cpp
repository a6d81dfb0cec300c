// Telling what an interrupted in-place rewrite left, from the recovery copy and the record.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/checksum.h"
#include "base/rewrite_record.h"
#include "base/rewrite_remains.h"
#include "base/unique_fd.h"
#include "tests/support/temp_files.h"

namespace orvela {
namespace {

using testing::WriteFile;

// Bytes that differ from block to block, so that no block is taken for another.
std::string Text(std::size_t size, char seed) {
  // Byte i is seed + 7i + i/13, truncated to char. For example, i = 0 gives the seed, i = 1 gives
  // seed + 7, and i = 13 gives seed + 92.
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>(seed + i * 7 + i / 13);
  return text;
}

// One sum for each kSumBlock bytes, with a final partial block counted as a block of its own.
std::vector<std::uint64_t> SumsOf(const std::string& text) {
  BlockSums sums;
  sums.Add(text);
  return sums.Finish();
}

// Fills the fields a rewrite would record for original and newText. The mode 0640 is only a value
// to check on the way back.
RewriteRecord RecordOf(const std::string& original, const std::string& newText) {
  RewriteRecord record;
  record.mode = 0640;
  record.originalSize = original.size();
  record.originalSum = WholeSum(SumsOf(original), original.size());
  record.newSize = newText.size();
  record.newBlocks = SumsOf(newText);
  record.newSum = WholeSum(record.newBlocks, newText.size());
  return record;
}

TEST(BlockSums, AreTheSameHoweverTheTextIsCutIntoPieces) {
  const std::string text = Text(3 * kSumBlock + 5, 'a');
  // Pieces of 1, 100, kSumBlock and kSumBlock + 1 bytes cross block boundaries at different
  // places, and all must give the same sums.
  for (std::size_t piece : {std::size_t{1}, std::size_t{100}, kSumBlock, kSumBlock + 1}) {
    BlockSums sums;
    for (std::size_t at = 0; at < text.size(); at += piece) sums.Add(text.substr(at, piece));
    EXPECT_EQ(sums.Finish(), SumsOf(text)) << piece;
    EXPECT_EQ(sums.Size(), text.size());
  }
  // Three whole blocks plus 5 bytes give 4 sums.
  EXPECT_EQ(SumsOf(text).size(), 4u);
  // The checksum depends on byte order, and a NUL byte counts as content.
  EXPECT_NE(Checksum("ab"), Checksum("ba"));
  EXPECT_NE(Checksum(std::string(1, '\0')), Checksum(""));
}

TEST(RewriteRecord, IsReadBackWholeAndKnownWhenCutShortOrDamaged) {
  const RewriteRecord record = RecordOf(Text(9000, 'o'), Text(5000, 'n'));
  const std::string bytes = EncodeRecord(record);
  const ParsedRecord whole = ParseRecord(bytes);
  ASSERT_EQ(whole.state, RecordState::kWhole);
  EXPECT_EQ(whole.record.mode, record.mode);
  EXPECT_EQ(whole.record.originalSize, record.originalSize);
  EXPECT_EQ(whole.record.originalSum, record.originalSum);
  EXPECT_EQ(whole.record.newSize, record.newSize);
  EXPECT_EQ(whole.record.newSum, record.newSum);
  EXPECT_EQ(whole.record.newBlocks, record.newBlocks);
  // Every prefix is a record whose writing was cut short.
  for (std::size_t size = 0; size < bytes.size(); ++size)
    EXPECT_EQ(ParseRecord(bytes.substr(0, size)).state, RecordState::kCutShort) << size;
  // A byte changed anywhere, a byte more, or something else altogether is no record of ours.
  for (std::size_t at : {std::size_t{3}, std::size_t{20}, bytes.size() / 2, bytes.size() - 1}) {
    // Flipping the lowest bit at the start, in the header, in the middle and at the last byte must
    // each be seen as damage, not as a cut.
    std::string damaged = bytes;
    damaged[at] ^= 1;
    EXPECT_EQ(ParseRecord(damaged).state, RecordState::kDamaged) << at;
  }
  EXPECT_EQ(ParseRecord(bytes + "x").state, RecordState::kDamaged);
  EXPECT_EQ(ParseRecord("hello, world").state, RecordState::kDamaged);
}

TEST(JudgeRemains, TellsTheOriginalTheNewTextAMixAndAChangedFile) {
  const std::size_t B = kSumBlock;
  const std::string original = Text(5 * B + 100, 'o');
  const std::string longer = Text(7 * B + 9, 'n'), shorter = Text(3 * B + 50, 's');
  std::string editedOriginal = original;
  editedOriginal[B + 3] ^= 1;
  // The first two blocks come from the new text and the rest from the original. The flip in block
  // 4 then makes it match neither.
  std::string editedMix = longer.substr(0, 2 * B) + original.substr(2 * B);
  editedMix[4 * B] ^= 1;
  struct Case {
    const char* what;
    std::string newText, file;
    Remains remains;
    // An empty copy stands for the original, so no case can give an empty copy.
    std::string copy = {};  // the original unless given
  } cases[] = {
      {"untouched", longer, original, Remains::kOriginal},
      {"the longer new text, complete", longer, longer, Remains::kNewText},
      {"the shorter new text, complete", shorter, shorter, Remains::kNewText},
      {"an empty new text, complete", "", "", Remains::kNewText},
      {"half the blocks written", longer, longer.substr(0, 2 * B) + original.substr(2 * B),
       Remains::kMix},
      {"written past the original's end", longer, longer.substr(0, 6 * B), Remains::kMix},
      {"the shorter text written, not yet cut", shorter, shorter + original.substr(shorter.size()),
       Remains::kMix},
      {"a restore cut short", longer,
       original.substr(0, B) + longer.substr(B, 2 * B) + original.substr(3 * B), Remains::kMix},
      {"the original edited", longer, editedOriginal, Remains::kOther},
      {"the original appended to", longer, original + "more", Remains::kOther},
      {"the original cut at a block", longer, original.substr(0, 2 * B), Remains::kOther},
      {"a mix edited", longer, editedMix, Remains::kOther},
      {"the new text edited", shorter, shorter.substr(0, B) + "x" + shorter.substr(B + 1),
       Remains::kOther},
      {"the copy edited", longer, original, Remains::kCopyDamaged, editedOriginal},
      {"the copy cut short", longer, original, Remains::kCopyDamaged, original.substr(0, B)},
  };
  testing::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(dir / "file", c.file);
    WriteFile(dir / "copy", c.copy.empty() ? original : c.copy);
    UniqueFd file(::open((dir / "file").c_str(), O_RDONLY | O_CLOEXEC));
    UniqueFd copy(::open((dir / "copy").c_str(), O_RDONLY | O_CLOEXEC));
    // JudgeRemains reads the file and the copy through their descriptors and compares them against
    // the record built from the original and this case's new text.
    EXPECT_EQ(JudgeRemains(file.get(), copy.get(), RecordOf(original, c.newText)), c.remains);
  }
}

}  // namespace
}  // namespace orvela
