// A run of many files flushes the folders it gave names in a few at a time: however many
// folders, few descriptors are held, each folder once, and none after the flush.
#include "base/folder_flushes.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/unique_fd.h"
#include "tests/support/temp_files.h"

namespace orvela {
namespace {

std::size_t OpenDescriptors() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++n;
  return n;
}

TEST(FolderFlushes, HoldsFewDescriptorsHoweverManyFolders) {
  testing::TempDir dir;
  const struct Case {
    int folders, rounds;  // names given in each folder in turn, round after round
    std::size_t mostHeld;
  } cases[] = {{1, 50, 1}, {5, 10, 5}, {100, 3, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folders);
    const std::size_t before = OpenDescriptors();
    FolderFlushes flushes;
    for (int round = 0; round < c.rounds; ++round)
      for (int i = 0; i < c.folders; ++i) {
        const std::string path = dir / ("f" + std::to_string(i));
        std::filesystem::create_directories(path);
        const UniqueFd folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ASSERT_TRUE(folder.valid());
        flushes.Add(folder.get());
      }
    EXPECT_LE(OpenDescriptors(), before + c.mostHeld);
    EXPECT_GE(OpenDescriptors(), before + 1);
    flushes.Flush();
    EXPECT_EQ(OpenDescriptors(), before);
  }
}

}  // namespace
}  // namespace orvela
