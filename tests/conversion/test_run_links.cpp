// Symbolic links met by the run: another user's link in a shared folder, a name that becomes a
// link as it is opened, a loop.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "base/file_reasons.h"
#include "base/whole_file.h"
#include "conversion/pipeline/run.h"
#include "test_run_support.h"

namespace orvela {
namespace {

using testing::Big5;
using testing::Gbk;
using testing::ReadFile;
using testing::WriteFile;

const std::string kSimplified = "简体中文编码转换，网页。\n";
const std::string kTraditional = "簡體中文編碼轉換，網頁。\n";

std::string LeftAloneMessage(const std::string& path, const std::string& reason) {
  return "编码转换完成！\n已转换 1 个文件，1 个文件未改动。\n\n以下文件未改动：\n" + path + "：" +
         reason;
}

// A root run over a shared upload folder: a link another user planted there to a file of
// root's is not followed, and the file stays as it was; root's own link there still is.
TEST(RunLinks, AnotherUsersLinkInASharedFolderLeavesItsTargetAlone) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a link to another user";
  testing::TempDir mine, shared("/tmp");
  ASSERT_EQ(::chmod(shared.path().c_str(), 01777), 0);
  const std::string secret = mine / "secret.txt", own = mine / "own.txt";
  WriteFile(secret, Gbk(kSimplified));
  WriteFile(own, Gbk(kSimplified));
  const std::string planted = shared / "planted.txt", mineThere = shared / "mine.txt";
  ASSERT_EQ(::symlink(secret.c_str(), planted.c_str()), 0);
  ASSERT_EQ(::lchown(planted.c_str(), testing::kNobody, testing::kNobody), 0);
  ASSERT_EQ(::symlink(own.c_str(), mineThere.c_str()), 0);
  const RunReport report = RunConversion({planted, mineThere}, ConversionMode::RbGB2Big5, {});
  EXPECT_EQ(CompletionMessage(report), LeftAloneMessage(planted, planted + kLinkNotFollowed));
  EXPECT_EQ(ReadFile(secret), Gbk(kSimplified));
  EXPECT_EQ(ReadFile(own), Big5(kTraditional));
}

// A plain file when the run found it and a link when it opened it was swapped meanwhile; a
// chain of links that never ends is a loop.
TEST(RunLinks, ANameThatTurnsIntoALinkIsReplacedAndALoopIsALoop) {
  testing::TempDir dir, elsewhere;
  const std::string secret = elsewhere / "secret.txt", victim = dir / "victim.txt",
                    next = dir / "next.txt", loop = dir / "loop.txt";
  WriteFile(secret, Gbk(kSimplified));
  ASSERT_EQ(::symlink("loop.txt", loop.c_str()), 0);
  struct Case {
    const char* what;
    std::string path, reason;
  } cases[] = {
      {"swapped for a link", victim, kReplacedOrChanged},
      {"a loop", loop, "符号链接循环"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(victim, Gbk(kSimplified));
    WriteFile(next, Gbk(kSimplified));
    SetOpenHookForTesting([&](const std::string& name) {
      if (name != "victim.txt") return;
      ::unlink(victim.c_str());
      ASSERT_EQ(::symlink(secret.c_str(), victim.c_str()), 0);
    });
    const RunReport report = RunConversion({c.path, next}, ConversionMode::RbGB2Big5, {});
    SetOpenHookForTesting({});
    EXPECT_EQ(CompletionMessage(report), LeftAloneMessage(c.path, c.reason));
    EXPECT_EQ(ReadFile(secret), Gbk(kSimplified));
    EXPECT_EQ(ReadFile(next), Big5(kTraditional));
    ::unlink(victim.c_str());
  }
}

}  // namespace
}  // namespace orvela
