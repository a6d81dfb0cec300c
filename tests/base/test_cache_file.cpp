// The user's cache folder and its checked files: where they are, what is read back, and that
// nothing but whole bytes kept for the same key is.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/cache_file.h"
#include "base/cache_folder.h"
#include "base/plain_archive.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_files.h"

namespace orvela {
namespace {

using testing::ReadFile;
using testing::ScopedEnv;
using testing::TempDir;
using testing::WriteFile;

// Each case sets both variables for the loop body through ScopedEnv. An absolute XDG_CACHE_HOME is
// used with "/orvela" added. An unset, empty or relative one falls back to HOME plus
// "/.cache/orvela". With HOME unset or empty, the expected folder is the empty string.
TEST(UserCacheFolder, FollowsXdgCacheHomeElseHome) {
  struct Case {
    std::optional<std::string> xdg, home, folder;
  } cases[] = {
      {"/x/cache", "/home/u", "/x/cache/orvela"},
      {std::nullopt, "/home/u", "/home/u/.cache/orvela"},
      {"", "/home/u", "/home/u/.cache/orvela"},
      {"relative/cache", "/home/u", "/home/u/.cache/orvela"},  // the XDG rules ignore it
      {std::nullopt, std::nullopt, ""},
      {std::nullopt, "", ""},
  };
  for (const Case& c : cases) {
    // Unset values are shown as "(unset)", so a failure tells an unset variable from an empty one.
    SCOPED_TRACE(c.xdg.value_or("(unset)") + " " + c.home.value_or("(unset)"));
    ScopedEnv xdg("XDG_CACHE_HOME", c.xdg), home("HOME", c.home);
    EXPECT_EQ(UserCacheFolder(), c.folder);
  }
}

// Turns ReadCacheFile's result into one optional string, so a missing file, a wrong key and damage
// all compare equal to nullopt.
std::optional<std::string> Read(const std::string& path, std::string_view key) {
  const std::optional<CachedBytes> bytes = ReadCacheFile(path, key);
  if (!bytes) return std::nullopt;
  return std::string(bytes->Payload());
}

TEST(CacheFile, ReadsBackWhatWasKeptForTheSameKeyOnly) {
  TempDir dir;
  // None of the folders on this path exist yet, so the first write has to make them.
  const std::string path = dir / "made/on/the/way/table";
  const std::string payload(10000, 'x');
  ASSERT_TRUE(WriteCacheFile(path, "key one", payload));
  EXPECT_EQ(Read(path, "key one"), payload);
  EXPECT_EQ(Read(path, "key two"), std::nullopt);
  // "key on" is a prefix of the kept key, and it must still be refused.
  EXPECT_EQ(Read(path, "key on"), std::nullopt);
  EXPECT_EQ(Read(dir / "missing", "key one"), std::nullopt);
  // Kept again: the new bytes replace the old, and no temporary file is left beside them.
  ASSERT_TRUE(WriteCacheFile(path, "key two", ""));
  EXPECT_EQ(Read(path, "key two"), "");
  EXPECT_EQ(Read(path, "key one"), std::nullopt);
  // Listing the folder after the second write shows that only the final name remains.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "made/on/the/way"))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"table"});
}

// The offsets follow the layout the case names describe: magic at 0, size at 8, checksum at 24,
// key past 33, and the payload last. Each damaged variant is written over the file and must read
// as nothing.
TEST(CacheFile, DamagedFilesReadAsNothing) {
  TempDir dir;
  const std::string path = dir / "table";
  ASSERT_TRUE(WriteCacheFile(path, "the key", "the payload, some bytes long"));
  const std::string whole = ReadFile(path);
  // Makes a copy of the whole file with one bit (0x10) of one byte changed, so each case differs
  // in exactly one place.
  auto flipped = [&](std::size_t at) {
    std::string bytes = whole;
    bytes[at] ^= 0x10;
    return bytes;
  };
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"cut in the header", whole.substr(0, 20)},
      {"cut in the key", whole.substr(0, 36)},
      {"cut in the payload", whole.substr(0, whole.size() - 1)},
      {"a byte more", whole + "!"},
      {"magic changed", flipped(0)},
      {"size changed", flipped(8)},
      {"checksum changed", flipped(24)},
      {"key changed", flipped(33)},
      {"payload changed", flipped(whole.size() - 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(path, c.bytes);
    EXPECT_EQ(Read(path, "the key"), std::nullopt);
  }
  // Putting the intact bytes back must read again, so the refusals above came from the damage
  // alone.
  WriteFile(path, whole);
  EXPECT_EQ(Read(path, "the key"), "the payload, some bytes long");
}

// WriteCacheFile reports the failure by returning false, and a read of that path still gives
// nothing.
TEST(CacheFile, AFolderThatCannotBeMadeOnlyFailsTheWrite) {
  TempDir dir;
  WriteFile(dir / "file", "not a folder");
  // Beneath a regular file nothing can be made, whoever runs the test.
  EXPECT_FALSE(WriteCacheFile(dir / "file/tables/table", "key", "payload"));
  EXPECT_EQ(Read(dir / "file/tables/table", "key"), std::nullopt);
}

TEST(PlainArchive, ArraysReadBackCopiedOrInPlace) {
  PlainWriter out;
  out.Put(std::uint32_t{7});
  out.Put(true);
  out.Put(std::vector<std::uint16_t>{1, 2, 3});
  PlainArray<std::uint64_t> words(3, 0);
  words[1] = 0x0123456789ABCDEFu;
  out.Put(words);
  out.Put(std::string_view("text"));
  TempDir dir;
  ASSERT_TRUE(WriteCacheFile(dir / "t", "k", out.Bytes()));
  // The read bytes are shared, so an in-place reader can keep them alive for arrays that point
  // into them.
  auto kept = std::make_shared<const CachedBytes>(*ReadCacheFile(dir / "t", "k"));

  for (const bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace ? "in place" : "copied");
    // With kept, arrays may refer to the payload directly; with nullptr they are copied out of it.
    PlainReader in(kept->Payload(), inPlace ? kept : nullptr);
    std::uint32_t seven = 0;
    bool yes = false;
    std::vector<std::uint16_t> small;
    PlainArray<std::uint64_t> read;
    std::string text;
    ASSERT_TRUE(in.Get(seven) && in.Get(yes) && in.Get(small) && in.Get(read) && in.Get(text));
    EXPECT_TRUE(in.Done());
    EXPECT_EQ(seven, 7u);
    EXPECT_TRUE(yes);
    EXPECT_EQ(small, (std::vector<std::uint16_t>{1, 2, 3}));
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(std::as_const(read)[1], 0x0123456789ABCDEFu);
    const std::string_view payload = kept->Payload();
    // Tells whether an array's data lies inside the kept payload's bytes.
    auto inFile = [&](const PlainArray<std::uint64_t>& a) {
      const auto* p = reinterpret_cast<const char*>(a.data());
      return p >= payload.data() && p < payload.data() + payload.size();
    };
    EXPECT_EQ(inFile(read), inPlace);
    // A change to an array read in place is made on a copy of its own.
    read[0] = 5;
    EXPECT_EQ(std::as_const(read)[0], 5u);
    EXPECT_EQ(std::as_const(read)[1], 0x0123456789ABCDEFu);
    EXPECT_FALSE(inFile(read));
    EXPECT_TRUE(text == "text");
  }
}

// Cuts at every length from 0 up to one byte short must make some Get fail, and Done must stay
// false.
TEST(PlainArchive, EveryShortReadFailsWithinTheBytes) {
  PlainWriter out;
  out.Put(std::uint64_t{1});
  out.Put(std::vector<std::uint32_t>{1, 2, 3, 4});
  out.Put(std::string_view("abc"));
  const std::string& all = out.Bytes();
  for (std::size_t cut = 0; cut < all.size(); ++cut) {
    SCOPED_TRACE(cut);
    PlainReader in(std::string_view(all).substr(0, cut));
    std::uint64_t one;
    std::vector<std::uint32_t> four;
    std::string abc;
    EXPECT_FALSE(in.Get(one) && in.Get(four) && in.Get(abc));
    EXPECT_FALSE(in.Done());
  }
  // A length far past the bytes is refused before anything is allocated for it.
  PlainWriter huge;
  // A count of 2^60 elements, with no elements following it.
  huge.Put(std::uint64_t{1} << 60);
  PlainReader in(huge.Bytes());
  std::vector<std::uint32_t> values;
  EXPECT_FALSE(in.Get(values));
  // A bool is 0 or 1.
  PlainReader two(std::string_view("\2", 1));
  bool b;
  EXPECT_FALSE(two.Get(b));
}

}  // namespace
}  // namespace orvela
