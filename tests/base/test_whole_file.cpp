// Which symbolic links a listed path is followed through: the kernel's rule for links in shared
// sticky folders, applied whether or not the system has it switched on.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/error.h"
#include "base/file_reasons.h"
#include "base/safe_rewrite.h"
#include "base/whole_file.h"
#include "tests/support/temp_files.h"

namespace orvela {
namespace {

using testing::kNobody;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// A folder under /tmp with the given mode and owner, holding a link to target owned by
// linkOwner; the link's path.
std::string LinkIn(const TempDir& folder, mode_t mode, uid_t folderOwner, const std::string& target,
                   uid_t linkOwner) {
  const std::string link = folder / "a.txt";
  if (::symlink(target.c_str(), link.c_str()) != 0 ||
      ::lchown(link.c_str(), linkOwner, static_cast<gid_t>(-1)) != 0 ||
      ::chown(folder.path().c_str(), folderOwner, static_cast<gid_t>(-1)) != 0 ||
      ::chmod(folder.path().c_str(), mode) != 0)
    throw std::runtime_error("cannot lay out the link");
  return link;
}

// What OpenListedFile makes of path: the inode reached, or the reason it gives.
std::string Reached(const std::string& path) {
  OpenedFile opened = OpenListedFile(path);
  if (!opened.fd.valid()) return opened.whyNot;
  return std::to_string(opened.at.st.st_ino);
}

class LinkRule : public ::testing::Test {
 protected:
  LinkRule() { WriteFile(target, "text\n"); }
  TempDir mine;
  const std::string target = mine / "target.txt";
  std::string Inode() const { return std::to_string(testing::Stat(target).st_ino); }
};

// Cases that hold for any user: a link of one's own is followed wherever it is, and a loop is
// a loop.
TEST_F(LinkRule, TheUsersOwnLinksAreFollowedInAnyFolder) {
  const uid_t me = ::geteuid();
  for (mode_t mode : {01777, 0755, 0777}) {
    SCOPED_TRACE(mode);
    TempDir folder("/tmp");
    EXPECT_EQ(Reached(LinkIn(folder, mode, me, target, me)), Inode());
    ::chmod(folder.path().c_str(), 0700);
  }
  ASSERT_EQ(::symlink("loop-b", (mine / "loop-a").c_str()), 0);
  ASSERT_EQ(::symlink("loop-a", (mine / "loop-b").c_str()), 0);
  EXPECT_EQ(Reached(mine / "loop-a"), "符号链接循环");
}

// Another user's link in a folder that anyone may write and only owners may delete from could
// have been planted to make this user's run rewrite a file of this user's.
TEST_F(LinkRule, AnotherUsersLinkInASharedStickyFolderIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a link to another user";
  const uid_t me = 0;
  struct Case {
    const char* what;
    mode_t mode;
    uid_t folderOwner, linkOwner;
    bool followed;
  } cases[] = {
      {"another user's link in a shared sticky folder", 01777, me, kNobody, false},
      {"the folder owner's link there", 01777, kNobody, kNobody, true},
      {"another user's link in a folder that is not sticky", 0777, me, kNobody, true},
      {"another user's link in a sticky folder others may not write", 01755, me, kNobody, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir folder("/tmp");
    const std::string link = LinkIn(folder, c.mode, c.folderOwner, target, c.linkOwner);
    EXPECT_EQ(Reached(link), c.followed ? Inode() : link + kLinkNotFollowed);
  }
}

// The rule holds at every hop: a planted link reached through a link of the user's own, or
// standing for a folder on the way, is not followed either; saving through one writes nothing.
TEST_F(LinkRule, APlantedLinkIsRefusedAtAnyHop) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a link to another user";
  TempDir shared("/tmp");
  const std::string planted = LinkIn(shared, 01777, 0, target, kNobody);
  ASSERT_EQ(::symlink(planted.c_str(), (mine / "own.txt").c_str()), 0);
  EXPECT_EQ(Reached(mine / "own.txt"), planted + kLinkNotFollowed);

  const std::string folderLink = shared / "folder";
  ASSERT_EQ(::symlink(mine.path().c_str(), folderLink.c_str()), 0);
  ASSERT_EQ(::lchown(folderLink.c_str(), kNobody, kNobody), 0);
  EXPECT_EQ(Reached(folderLink + "/target.txt"), folderLink + kLinkNotFollowed);

  try {
    SaveFile(planted, "new\n");
    ADD_FAILURE() << "saved through the link";
  } catch (const Error& e) {
    EXPECT_EQ(e.what(), "Cannot create file " + planted + ": " + planted + kLinkNotFollowed);
  }
  EXPECT_EQ(ReadFile(target), "text\n");
}

}  // namespace
}  // namespace orvela
