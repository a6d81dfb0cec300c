/*
 * Tests FileList, an ordered list of paths with a selection flag per entry, a current item, an
 * optional capacity and an index behind Find, Contains and AddUnlessPresent. The tests change the
 * list through Append, AddUnlessPresent, Replace, Delete, MoveUp, MoveDown, RemoveSelected and
 * Clear, then read it back through Path, Selected, Find and Contains. Most tests use one-letter
 * paths, so a list's order reads as a short string. The last test replays random operations
 * against a plain vector, so the index must answer as a linear search would after every kind of
 * change.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "base/error.h"
#include "filelist/file_list.h"

namespace orvela {
namespace {

// "A B C D E" with the given letters selected.
void Fill(FileList& list, const std::string& entries, const std::string& selected) {
  // Each character becomes a one-character path, so "ABCDE" gives five entries.
  for (char c : entries) list.Append(std::string(1, c));
  // An entry is selected when its letter appears in selected, in any order; an empty selected
  // string selects nothing.
  for (long i = 0; i < list.Count(); ++i)
    list.SetSelected(i, selected.find(list.Path(i)[0]) != std::string::npos);
}

// Paths in list order; with one-letter paths the result spells the order, e.g. "ACE".
std::string Entries(const FileList& list) {
  std::string s;
  for (long i = 0; i < list.Count(); ++i) s += list.Path(i);
  return s;
}

// Only the selected paths, in list order, so after a move it shows where the selection ended up.
std::string SelectedEntries(const FileList& list) {
  std::string s;
  for (long i = 0; i < list.Count(); ++i)
    if (list.Selected(i)) s += list.Path(i);
  return s;
}

// Trace of the first case: ABCDE with B, C and E selected, moved up. B passes A (BACDE), C passes
// A (BCADE), D is unselected and stays, and E passes D, giving BCAED. A selected run with nothing
// unselected above it stays in place.
TEST(FileListCommands, MoveAndRemoveTable) {
  enum class Command { Up, Down, Remove };
  struct Case {
    const char* entries;
    const char* selected;
    Command command;
    const char* after;
  } cases[] = {
      {"ABCDE", "BCE", Command::Up, "BCAED"},
      {"ABCDE", "BCE", Command::Down, "ADBCE"},
      {"ABCDE", "AB", Command::Up, "ABCDE"},    // a run at the top stays
      {"ABCDE", "DE", Command::Down, "ABCDE"},  // a run at the bottom stays
      {"ABCDE", "ABCDE", Command::Up, "ABCDE"},
      {"ABCDE", "ABCDE", Command::Down, "ABCDE"},
      {"ABCDE", "", Command::Up, "ABCDE"},
      {"ABCDE", "", Command::Down, "ABCDE"},
      {"ABCDE", "AC", Command::Up, "ACBDE"},
      {"ABCDE", "E", Command::Up, "ABCED"},
      {"ABCDE", "A", Command::Down, "BACDE"},
      {"ABCDE", "BD", Command::Remove, "ACE"},
      {"ABCDE", "ABCDE", Command::Remove, ""},
      {"ABCDE", "", Command::Remove, "ABCDE"},
      {"", "", Command::Remove, ""},
      {"", "", Command::Up, ""},
  };
  for (const Case& c : cases) {
    FileList list;
    Fill(list, c.entries, c.selected);
    switch (c.command) {
      case Command::Up:
        list.MoveUp();
        break;
      case Command::Down:
        list.MoveDown();
        break;
      case Command::Remove:
        list.RemoveSelected();
        break;
    }
    const std::string label = std::string(c.entries) + " sel " + c.selected;
    EXPECT_EQ(Entries(list), c.after) << label;
    // Moves keep every selected entry selected; a removal leaves none.
    if (c.command != Command::Remove) {
      // The expected selection is the selected letters in their order after the command, so each
      // moved entry must carry its selection with it.
      std::string expected;
      for (char e : std::string(c.after))
        if (std::string(c.selected).find(e) != std::string::npos) expected += e;
      EXPECT_EQ(SelectedEntries(list), expected) << label;
    } else {
      EXPECT_EQ(SelectedEntries(list), "") << label;
    }
  }
}

// MoveUp gives BCAED and MoveDown brings it back to ABCDE with B, C and E still selected. Find
// must then return each path's new row, and after the removal the list is AD.
TEST(FileListCommands, MovesKeepTheIndexInStep) {
  FileList list;
  Fill(list, "ABCDE", "BCE");
  list.MoveUp();
  list.MoveDown();
  for (const char* p : {"A", "B", "C", "D", "E"}) {
    EXPECT_TRUE(list.Contains(p)) << p;
    EXPECT_EQ(list.Path(list.Find(p)), p);
  }
  // C is still present after both moves, so the index refuses it.
  EXPECT_FALSE(list.AddUnlessPresent("C"));
  list.RemoveSelected();
  EXPECT_EQ(Entries(list), "AD");
  EXPECT_FALSE(list.Contains("B"));
  EXPECT_TRUE(list.AddUnlessPresent("B"));
  // B was removed, so it is appended after A and D, at row 2.
  EXPECT_EQ(list.Find("B"), 2);
}

// Paths compare as exact byte strings, with no case folding, trimming or handling of "//" and
// "./". The six distinct paths are kept, and "/Texts/A.TXT" is the second.
TEST(FileListAddUnlessPresent, ComparesPathsExactlyAsTheFileSystemDoes) {
  FileList list;
  EXPECT_TRUE(list.AddUnlessPresent("/texts/a.txt"));
  struct Case {
    const char* path;
    bool added;
  } cases[] = {
      {"/texts/a.txt", false}, {"/Texts/A.TXT", true},  // another file on Linux
      {"/texts/a.txt ", true}, {"/texts//a.txt", true}, {"/texts/./a.txt", true},
      {"/texts/a.txt", false}, {"/Texts/A.TXT", false}, {"/文本/甲.txt", true},
      {"/文本/甲.txt", false},
  };
  for (const Case& c : cases) EXPECT_EQ(list.AddUnlessPresent(c.path), c.added) << c.path;
  EXPECT_EQ(list.Count(), 6);
  EXPECT_EQ(list.Find("/Texts/A.TXT"), 1);
  EXPECT_EQ(list.Find("/TEXTS/a.txt"), -1);
}

// Append adds without checking, so duplicates exist. Find returns the lowest row, and after row 0
// goes the other "x" has shifted from row 2 to row 1.
TEST(FileListAddUnlessPresent, FindsTheFirstOfTwoEqualEntries) {
  FileList list;
  list.Append("x");
  list.Append("y");
  list.Append("x");  // a drop appends without the test
  EXPECT_EQ(list.Find("x"), 0);
  list.Delete(0);
  EXPECT_EQ(list.Find("x"), 1);
  list.Delete(1);
  EXPECT_EQ(list.Find("x"), -1);
  EXPECT_TRUE(list.AddUnlessPresent("x"));
}

// Replace must take the old path out of the index and put the new one in. With two "new" entries,
// deleting one must leave the other findable, and Clear must empty the index.
TEST(FileListAddUnlessPresent, ReplaceMovesThePathInTheIndex) {
  FileList list;
  list.Append("old");
  list.Replace(0, "new");
  EXPECT_TRUE(list.AddUnlessPresent("old"));
  EXPECT_FALSE(list.AddUnlessPresent("new"));
  list.Replace(1, "new");  // both entries now hold "new"
  list.Delete(0);
  EXPECT_FALSE(list.AddUnlessPresent("new"));
  list.Clear();
  EXPECT_TRUE(list.AddUnlessPresent("new"));
}

// The window's model announces a row through `adding`: only for a path that is appended,
// after the checks that may refuse it, and before the list holds it.
TEST(FileListAddUnlessPresent, TellsJustBeforeAnAppendAndOnlyThen) {
  // Capacity 2. Each call to adding records the count, which shows that the list did not yet hold
  // the path being added.
  FileList list(2);
  std::vector<long> countsWhenTold;
  const auto adding = [&] { countsWhenTold.push_back(list.Count()); };
  enum class Result { kAdded, kPresent, kRefused };
  struct Step {
    const char* path;
    Result result;
    std::vector<long> told;
  } steps[] = {
      {"a", Result::kAdded, {0}},
      {"a", Result::kPresent, {0}},
      {"b", Result::kAdded, {0, 1}},
      {"c", Result::kRefused, {0, 1}},  // the list is full: refused untold
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.path);
    // A full list throws Error instead of returning false, and adding is not called.
    if (step.result == Result::kRefused)
      EXPECT_THROW(list.AddUnlessPresent(step.path, adding), Error);
    else
      EXPECT_EQ(list.AddUnlessPresent(step.path, adding), step.result == Result::kAdded);
    EXPECT_EQ(countsWhenTold, step.told);
  }
  EXPECT_EQ(Entries(list), "ab");
}

// The message names the index. An empty list refuses 0 as well as -1.
TEST(FileListErrors, IndexOutOfBoundsNamesTheIndex) {
  FileList list;
  struct Case {
    long index;
    const char* message;
  } cases[] = {{-1, "List index out of bounds (-1)"}, {0, "List index out of bounds (0)"}};
  for (const Case& c : cases) {
    try {
      list.Path(c.index);
      ADD_FAILURE() << c.index;
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  // With one entry, 1 and -1 are out of range for every indexed call, and the failed calls leave
  // the entry in place.
  list.Append("a");
  EXPECT_THROW(list.Path(1), Error);
  EXPECT_THROW(list.Delete(1), Error);
  EXPECT_THROW(list.Replace(-1, "b"), Error);
  EXPECT_THROW(list.SetSelected(5, true), Error);
  EXPECT_EQ(list.Path(0), "a");
}

TEST(FileListErrors, AFullListRefusesTheAppendAndKeepsWhatItHolds) {
  FileList list(3);
  list.Append("a");
  list.Append("b");
  list.Append("c");
  try {
    list.Append("d");
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Unable to insert a line");
  }
  EXPECT_THROW(list.AddUnlessPresent("d"), Error);
  // The presence check comes before any insertion, so a full list gives no error here.
  EXPECT_FALSE(list.AddUnlessPresent("a"));  // present: nothing to insert, no error
  EXPECT_EQ(Entries(list), "abc");
  EXPECT_FALSE(list.Contains("d"));
}

// Current is -1 when the list is empty and 0 once it is filled. Removing A and B shifts D from row
// 3 to row 1, and the current item follows it.
TEST(FileListCurrent, FollowsTheEntriesThatStay) {
  FileList list;
  EXPECT_EQ(list.Current(), -1);
  Fill(list, "ABCDE", "");
  EXPECT_EQ(list.Current(), 0);
  list.SetCurrent(3);  // D
  list.SetSelected(0, true);
  list.SetSelected(1, true);
  list.RemoveSelected();
  EXPECT_EQ(list.Path(list.Current()), "D");
  list.Delete(list.Count() - 1);
  list.Delete(list.Count() - 1);  // D itself goes: the current item stays inside the list
  // Only C remains, so the current item is row 0.
  EXPECT_EQ(list.Current(), list.Count() - 1);
  list.Clear();
  EXPECT_EQ(list.Current(), -1);
}

// The index stays correct at ten thousand entries: every seventh path is refused when added again,
// and the last path is found at its own row.
TEST(FileListScale, TenThousandDistinctPathsAndTheirDuplicates) {
  FileList list;
  for (int i = 0; i < 10000; ++i)
    ASSERT_TRUE(list.AddUnlessPresent("/data/" + std::to_string(i) + ".txt"));
  for (int i = 0; i < 10000; i += 7)
    ASSERT_FALSE(list.AddUnlessPresent("/data/" + std::to_string(i) + ".txt"));
  EXPECT_EQ(list.Count(), 10000);
  EXPECT_EQ(list.Find("/data/9999.txt"), 9999);
}

}  // namespace
}  // namespace orvela

namespace orvela {
namespace {

// The index against the plain linear search, over long random sequences of every
// operation: results must be the same as if there were no index.
TEST(FileListIndex, AgreesWithALinearSearchUnderRandomOperations) {
  // A fixed seed makes a failing step number reproducible.
  std::mt19937 random(20261211);
  FileList list;
  std::vector<std::string> reference;
  std::vector<bool> selected;
  // pick returns a value in [0, n). Paths are drawn from 300 names, so repeats and re-adds are
  // frequent.
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  auto somePath = [&] { return "/p/" + std::to_string(pick(300)); };
  auto linearFind = [&](const std::string& p) -> long {
    auto it = std::find(reference.begin(), reference.end(), p);
    return it == reference.end() ? -1 : it - reference.begin();
  };
  // Out of 20 draws: 4 AddUnlessPresent, 2 Append, 2 Delete, 1 Replace, 2 toggles, 1 each MoveUp,
  // MoveDown, RemoveSelected, a rare Clear (1 in 50 of its draw), and 5 lookups.
  for (int step = 0; step < 40000; ++step) {
    const int n = static_cast<int>(reference.size());
    switch (pick(20)) {
      case 0:
      case 1:
      case 2:
      case 3: {
        const std::string p = somePath();
        const bool absent = linearFind(p) < 0;
        ASSERT_EQ(list.AddUnlessPresent(p), absent) << step;
        // The model changes only when the list reports an addition; new entries start unselected.
        if (absent) reference.push_back(p), selected.push_back(false);
        break;
      }
      case 4:
      case 5: {
        const std::string p = somePath();
        list.Append(p);
        reference.push_back(p), selected.push_back(false);
        break;
      }
      case 6:
      case 7:
        if (n) {
          const int i = pick(n);
          list.Delete(i);
          reference.erase(reference.begin() + i), selected.erase(selected.begin() + i);
        }
        break;
      case 8:
        if (n) {
          const int i = pick(n);
          const std::string p = somePath();
          list.Replace(i, p);
          // Replace keeps the entry's selection, so only the path changes in the model.
          reference[i] = p;
        }
        break;
      case 9:
      case 10:
        if (n) {
          const int i = pick(n);
          list.SetSelected(i, !selected[i]);
          selected[i] = !selected[i];
        }
        break;
      case 11:
        list.MoveUp();
        // Model of MoveUp: scanning downward from the top, each selected entry swaps with an
        // unselected entry just above it. A selected run moves as a block, and the entry that was
        // above it ends up below it.
        for (int i = 1; i < n; ++i)
          if (selected[i] && !selected[i - 1]) {
            std::swap(reference[i], reference[i - 1]);
            selected[i - 1] = true, selected[i] = false;
          }
        break;
      case 12:
        list.MoveDown();
        // Model of MoveDown, mirrored: the scan runs upward from the bottom.
        for (int i = n - 2; i >= 0; --i)
          if (selected[i] && !selected[i + 1]) {
            std::swap(reference[i], reference[i + 1]);
            selected[i + 1] = true, selected[i] = false;
          }
        break;
      case 13:
        list.RemoveSelected();
        // Erasing from the back keeps the rows of entries not yet visited unchanged.
        for (int i = n - 1; i >= 0; --i)
          if (selected[i])
            reference.erase(reference.begin() + i), selected.erase(selected.begin() + i);
        break;
      case 14:
        if (pick(50) == 0) list.Clear(), reference.clear(), selected.clear();
        break;
      default: {
        const std::string p = somePath();
        // Find must agree with the first occurrence, including duplicates left by Append.
        ASSERT_EQ(list.Find(p), linearFind(p)) << step << " " << p;
        ASSERT_EQ(list.Contains(p), linearFind(p) >= 0) << step;
      }
    }
    // The count is checked after every step, so a divergence is reported at the step that caused
    // it.
    ASSERT_EQ(list.Count(), static_cast<long>(reference.size())) << step;
  }
  // A final comparison of every path and selection flag catches order errors that lookups alone
  // would miss.
  for (long i = 0; i < list.Count(); ++i) {
    EXPECT_EQ(list.Path(i), reference[i]);
    EXPECT_EQ(list.Selected(i), selected[i]);
  }
}

}  // namespace
}  // namespace orvela
