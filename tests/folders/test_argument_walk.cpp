// The files a command line's arguments come to when folders are walked, over real trees.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "folders/argument_walk.h"
#include "tests/support/temp_tree.h"
#include "tests/support/unprivileged.h"

namespace orvela {
namespace {

using Entries = std::vector<std::string>;
using test::TempTree;

FileTypeList Types(Entries entries) {
  FileTypeList types;
  types.Assign(std::move(entries));
  return types;
}

// Hidden entries, a cycle, two more names of b.txt, and names whose byte order differs from
// any listing order.
void BuildTree(const TempTree& t) {
  for (auto name : {"b.txt", "a.TXT", "c.doc", ".h.txt", "Z/v.txt", "sub/x.log", "sub/.hid/y.txt",
                    "sub/deep/w.txt", "sub/README"})
    t.File(name);
  std::filesystem::create_hard_link(t.Path("b.txt"), t.Path("l.txt"));
  t.Link("Z/s.txt", "../b.txt");
  t.Link("sub/deep/back", "..");
}

TEST(ArgumentWalk, TakesListedTypesOnceInNameOrderEachFolderBeforeItsSubfolders) {
  const Entries everyDefault = FileTypeList::Defaults();
  struct Case {
    std::string name;
    Entries arguments;  // relative to the tree, "" being the tree itself
    Entries included, excluded;
    Entries expected;  // relative to the tree
  } cases[] = {
      {"the default types: hidden files taken, hidden folders not entered, other names of "
       "a file taken and the cycle left",
       {""},
       everyDefault,
       {},
       {".h.txt", "a.TXT", "b.txt", "Z/v.txt", "sub/x.log", "sub/deep/w.txt"}},
      {"one type, letter case ignored",
       {""},
       {"*.TXT"},
       {},
       {".h.txt", "a.TXT", "b.txt", "Z/v.txt", "sub/deep/w.txt"}},
      {"an excluded type goes, whatever its case", {""}, everyDefault, {"*.txt"}, {"sub/x.log"}},
      {"\"*\" takes files without an extension", {""}, {"*"}, {}, {"sub/README"}},
      {"overlapping arguments: each folder entered once, each file taken once",
       {"sub", "", "sub/deep", "sub/deep/w.txt", "./b.txt", "l.txt"},
       {"*.txt", "*.log"},
       {},
       {"sub/x.log", "sub/deep/w.txt", ".h.txt", "a.TXT", "b.txt", "Z/v.txt"}},
      {"files named are taken whatever their type, hidden or excluded",
       {"c.doc", "sub/.hid/y.txt", ".h.txt"},
       {"*.log"},
       {"*.txt"},
       {"c.doc", "sub/.hid/y.txt", ".h.txt"}},
      {"a path naming nothing is kept once, for the run to report",
       {"gone.txt", "sub", "gone.txt"},
       {"*.log"},
       {},
       {"gone.txt", "sub/x.log"}},
  };
  TempTree tree;
  BuildTree(tree);
  // "" is the tree as a folder argument, without its final "/".
  const std::string root = tree.Root().substr(0, tree.Root().size() - 1);
  for (const Case& c : cases) {
    Entries arguments;
    for (const std::string& a : c.arguments) arguments.push_back(a.empty() ? root : root + "/" + a);
    const ArgumentFiles walked = WalkArguments(arguments, Types(c.included), Types(c.excluded));
    Entries expected;
    for (const std::string& e : c.expected) expected.push_back(root + "/" + e);
    EXPECT_EQ(walked.files, expected) << c.name;
    EXPECT_TRUE(walked.foldersNotRead.empty()) << c.name;
  }
}

// As a user to whom permissions apply: the folder is named with the reason, the rest is taken.
TEST(ArgumentWalk, AFolderThatCannotBeListedIsReportedOnceAndTheRestTaken) {
  TempTree tree;
  for (auto name : {"a.txt", "locked/x.txt", "locked/inner/y.txt", "open/z.txt"}) tree.File(name);
  ::chmod(tree.Root().c_str(), 0755);
  ::chmod(tree.Path("locked").c_str(), 0);
  const std::string root = tree.Root().substr(0, tree.Root().size() - 1);
  const std::string got = testing::AsUnprivilegedUser([&] {
    const ArgumentFiles walked =
        WalkArguments({root, root + "/locked/inner", tree.Root()}, Types({"*.txt"}), Types({}));
    std::string seen;
    for (const std::string& f : walked.files) seen += f + "\n";
    for (const FolderNotRead& f : walked.foldersNotRead) seen += f.path + "：" + f.reason + "\n";
    return seen;
  });
  ::chmod(tree.Path("locked").c_str(), 0755);
  // The folder inside cannot be reached either: as a file argument, the run reports it. The
  // tree given again is not walked again, and its folders are not reported again.
  EXPECT_EQ(got, root + "/a.txt\n" + root + "/open/z.txt\n" + root + "/locked/inner\n" + root +
                     "/locked：没有读取权限\n");
}

}  // namespace
}  // namespace orvela
