// A rewrite through a new file keeps the old file's extended attributes and ACLs, and never lets
// anyone read the new file who could not read the old.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/safe_rewrite.h"
#include "base/whole_file.h"
#include "tests/support/temp_files.h"
#include "tests/support/unprivileged.h"

namespace orvela {
namespace {

using testing::ReadFile;
using testing::WriteFile;

void Rewrite(const std::string& path, std::string_view bytes) {
  WholeFile file = ReadWholeFile(path);
  ASSERT_TRUE(file.bytes) << file.whyNot;
  SafeRewrite(file.at, bytes, path);
}

std::map<std::string, std::string> Attributes(const std::string& path) {
  std::map<std::string, std::string> all;
  std::string names(4096, '\0');
  const ssize_t n = ::listxattr(path.c_str(), names.data(), names.size());
  for (std::size_t at = 0; n > 0 && at < static_cast<std::size_t>(n);) {
    const std::string name = names.c_str() + at;
    std::string value(4096, '\0');
    const ssize_t size = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
    value.resize(size < 0 ? 0 : static_cast<std::size_t>(size));
    if (!name.starts_with("security.")) all[name] = value;
    at += name.size() + 1;
  }
  return all;
}

// A POSIX ACL as the kernel keeps it: a version, then (tag, permissions, id) entries.
std::string Acl(const std::vector<std::vector<std::uint32_t>>& entries) {
  std::string acl;
  auto put = [&](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) acl += static_cast<char>(v >> (8 * i) & 0xFF);
  };
  put(2, 4);
  for (const auto& e : entries) {
    put(e[0], 2);
    put(e[1], 2);
    put(e[2], 4);
  }
  return acl;
}
constexpr std::uint32_t kUserObj = 1, kUser = 2, kGroupObj = 4, kMask = 0x10, kOther = 0x20,
                        kNoId = 0xFFFFFFFF;

bool Supported(const std::string& path, const char* name, const std::string& value) {
  return ::setxattr(path.c_str(), name, value.data(), value.size(), 0) == 0;
}

// Both ways of rewriting: through a new file, and in place for a file of two names.
TEST(FileAttributes, ARewriteKeepsEveryAttributeAndTheAcl) {
  for (bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace ? "in place" : "through a new file");
    testing::NobodyDir dir;
    const std::string path = dir.Add("a.txt", "old\n", 0644);
    if (inPlace) {
      ASSERT_EQ(::link(path.c_str(), (dir / "b.txt").c_str()), 0);
    }
    const std::string binary("\x00\x01\xFF value", 9);
    if (!Supported(path, "user.orvela.binary", binary)) GTEST_SKIP() << "no user attributes here";
    ASSERT_TRUE(Supported(path, "user.orvela.text", "标签"));
    // Everyone may read the file but nobody, whom an ACL entry denies.
    const std::string acl = Acl({{kUserObj, 6, kNoId},
                                 {kUser, 0, testing::kNobody},
                                 {kGroupObj, 4, kNoId},
                                 {kMask, 4, kNoId},
                                 {kOther, 4, kNoId}});
    ASSERT_TRUE(Supported(path, "system.posix_acl_access", acl));
    const auto before = Attributes(path);
    const ino_t inode = testing::Stat(path).st_ino;
    Rewrite(path, "new\n");
    EXPECT_EQ(testing::Stat(path).st_ino == inode, inPlace);
    EXPECT_EQ(ReadFile(path), "new\n");
    EXPECT_EQ(Attributes(path), before);
    EXPECT_EQ(testing::Stat(path).st_mode & 07777, 0644u);
    // The file belongs to nobody when we are root; an ACL entry for the owner's uid does not
    // apply to the owner, so the entry is tried on nobody once root owns the file.
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(path.c_str(), 0, 0), 0);
      const std::string read = testing::AsUnprivilegedUser([&] {
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd >= 0) ::close(fd);
        return std::string(fd >= 0 ? "read" : "denied");
      });
      EXPECT_EQ(read, "denied");
    }
  }
}

// The folder's default ACL would give the new file an entry the old one never had.
TEST(FileAttributes, AnAclTheNewFileInheritsFromItsFolderIsTakenAway) {
  testing::TempDir dir;
  const std::string folder = dir.path();
  const std::string acl = Acl({{kUserObj, 7, kNoId},
                               {kUser, 4, testing::kNobody},
                               {kGroupObj, 5, kNoId},
                               {kMask, 5, kNoId},
                               {kOther, 0, kNoId}});
  const std::string path = folder + "/a.txt";
  WriteFile(path, "old\n");
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  if (!Supported(folder, "system.posix_acl_default", acl)) GTEST_SKIP() << "no ACLs here";
  ASSERT_TRUE(Attributes(path).empty());
  Rewrite(path, "new\n");
  EXPECT_EQ(ReadFile(path), "new\n");
  EXPECT_TRUE(Attributes(path).empty());
  EXPECT_EQ(testing::Stat(path).st_mode & 07777, 0600u);
}

}  // namespace
}  // namespace orvela
