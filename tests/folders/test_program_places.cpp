// Where the program's files are, and so which type-list file the window and orvela-convert
// both read.
#include <gtest/gtest.h>

#include <filesystem>

#include "folders/program_places.h"
#include "folders/type_list_file.h"
#include "tests/support/temp_tree.h"

namespace orvela {
namespace {

using test::TempTree;

// As Qt's AppConfigLocation has it for the application "Orvela" (Qt 6.4).
TEST(ProgramPlaces, ConfigFolderFollowsXdgConfigHomeElseHome) {
  struct Case {
    const char* xdgConfigHome;
    const char* home;
    std::string folder;
  } cases[] = {
      {"/x/cfg", "/home/u", "/x/cfg/Orvela"},
      {"/x/cfg/", "/home/u", "/x/cfg//Orvela"},  // taken as it stands, relative or not
      {"rel/cfg", "/home/u", "rel/cfg/Orvela"},
      {"", "/home/u", "/home/u/.config/Orvela"},
      {nullptr, "/home/u/", "/home/u/.config/Orvela"},
      {nullptr, "/h//u/../v", "/h/v/.config/Orvela"},
      {nullptr, "", "/.config/Orvela"},
      {nullptr, nullptr, "/.config/Orvela"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ConfigFolderFor(c.xdgConfigHome, c.home), c.folder)
        << (c.xdgConfigHome ? c.xdgConfigHome : "unset") << " " << (c.home ? c.home : "unset");
}

TEST(ProgramPlaces, AnInstalledProgramKeepsItsTypeListInTheConfigFolder) {
  TempTree tree;
  const std::string bin = tree.Dir("usr/bin"), config = tree.Path("config");
  const std::string exeDir = bin.substr(0, bin.size() - 1);
  tree.File("usr/bin/varu_ext.txt");
  // Built, not installed: beside the program, which holds the file.
  EXPECT_EQ(InstalledDataFolderOf(exeDir), std::nullopt);
  EXPECT_EQ(TypeListPathFor(exeDir, config), exeDir + "/varu_ext.txt");
  // Installed: the user's folder, even with a file beside the program.
  tree.File("usr/share/orvela/index.html");
  EXPECT_EQ(InstalledDataFolderOf(exeDir), tree.Path("usr/share/orvela"));
  EXPECT_EQ(TypeListPathFor(exeDir, config), config + "/varu_ext.txt");
}

TEST(ProgramPlaces, TheTypeListIsTheFilesOrTheDefaults) {
  TempTree tree;
  EXPECT_EQ(ReadTypeListOrDefaults(tree.Path("varu_ext.txt")).Entries(), FileTypeList::Defaults());
  tree.File("varu_ext.txt", "*.md\r\n*.TXT\r\n");
  EXPECT_EQ(ReadTypeListOrDefaults(tree.Path("varu_ext.txt")).Entries(),
            (std::vector<std::string>{"*.md", "*.TXT"}));
  tree.File("empty.txt", "");
  EXPECT_TRUE(ReadTypeListOrDefaults(tree.Path("empty.txt")).Entries().empty());
}

TEST(ProgramPlaces, TheProgramFolderHoldsTheRunningProgram) {
  const std::string folder = ProgramFolder();
  EXPECT_TRUE(std::filesystem::equivalent(folder + "/folders_logic_tests", "/proc/self/exe"))
      << folder;
}

}  // namespace
}  // namespace orvela
