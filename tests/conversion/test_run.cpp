#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/safe_rewrite.h"
#include "base/unique_fd.h"
#include "conversion/pipeline/mode_steps.h"
#include "conversion/pipeline/run.h"
#include "test_run_support.h"
#include "tests/conversion/every_mode.h"
#include "tests/support/sanitizer.h"

namespace orvela {
namespace {

using testing::Big5;
using testing::Gbk;
using testing::ReadFile;
using testing::WriteFile;

const std::string kSimplified = "简体中文编码转换，网页。\r\n第二行\n";
const std::string kTraditional = "簡體中文編碼轉換，網頁。\r\n第二行\n";

struct ModeCase {
  ConversionMode mode;
  std::string in, out;
};

std::vector<ModeCase> ModeCases() {
  return {
      {ConversionMode::RbGB2GBK, Gbk(kSimplified), Gbk(kTraditional)},
      {ConversionMode::RbGBK2GB, Gbk(kTraditional), Gbk(kSimplified)},
      {ConversionMode::RbGB2Big5, Gbk(kSimplified), Big5(kTraditional)},
      {ConversionMode::RbBig52GB, Big5(kTraditional), Gbk(kSimplified)},
      {ConversionMode::RbBig52GBK, Big5(kTraditional), Gbk(kTraditional)},
      {ConversionMode::RbGBK2Big5, Gbk(kTraditional), Big5(kTraditional)},
      {ConversionMode::RbGB2Utf8, Gbk(kSimplified), kSimplified},
      {ConversionMode::RbBig52Utf8, Big5(kTraditional), kTraditional},
      {ConversionMode::RbUtf82GB, kSimplified, Gbk(kSimplified)},
      {ConversionMode::RbUtf82Big5, kTraditional, Big5(kTraditional)},
      {ConversionMode::RbUtf8Sc2Tc, kSimplified, kTraditional},
      {ConversionMode::RbUtf8Tc2Sc, kTraditional, kSimplified},
  };
}

class RunTest : public ::testing::Test {
 protected:
  void TearDown() override { FailWritesAfterForTesting(std::nullopt); }
  testing::TempDir dir;
};

TEST_F(RunTest, EachModeConvertsItsFilesInPlace) {
  for (bool option : {true, false}) {
    for (const ModeCase& c : ModeCases()) {
      std::string path = dir / "text.txt";
      WriteFile(path, c.in);
      RunReport report = RunConversion({path}, c.mode, {.alterCharsetTag = option});
      EXPECT_EQ(ReadFile(path), c.out) << RowOf(c.mode).name;
      EXPECT_TRUE(report.leftAlone.empty());
    }
  }
}

// Their converted bytes equal their bytes: they are not written at all, so they keep their inode
// and their times.
TEST_F(RunTest, AsciiAndEmptyFilesAreNotWrittenInAnyMode) {
  const std::string ascii = "plain <b>ASCII</b>\r\nwith gb2312 and big5\rand\nbreaks\n";
  std::string asciiPath = dir / "ascii.txt";
  std::string emptyPath = dir / "empty.txt";
  WriteFile(asciiPath, ascii);
  WriteFile(emptyPath, "");
  const struct timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
  for (const std::string& path : {asciiPath, emptyPath})
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), past, 0), 0);
  const ino_t asciiInode = testing::Stat(asciiPath).st_ino;
  const ino_t emptyInode = testing::Stat(emptyPath).st_ino;
  for (ConversionMode mode : testing::EveryMode()) {
    RunReport report = RunConversion({asciiPath, emptyPath}, mode, {});
    EXPECT_EQ(ReadFile(asciiPath), ascii) << RowOf(mode).name;
    EXPECT_EQ(ReadFile(emptyPath), "") << RowOf(mode).name;
    EXPECT_TRUE(report.leftAlone.empty());
    for (const std::string& path : {asciiPath, emptyPath})
      EXPECT_EQ(testing::Stat(path).st_mtim.tv_sec, past[1].tv_sec) << path << RowOf(mode).name;
    EXPECT_EQ(testing::Stat(asciiPath).st_ino, asciiInode);
    EXPECT_EQ(testing::Stat(emptyPath).st_ino, emptyInode);
  }
}

TEST_F(RunTest, TheCharsetTagStepFollowsTheTriggerTable) {
  auto page = [](const std::string& title, const std::string& charset) {
    return "<html><head>\r\n<meta http-equiv=Content-Type content=\"text/html; charset=" + charset +
           "\">\r\n<title>" + title + "</title></head>\r\n";
  };
  const std::string sc = "网页", tc = "網頁";
  struct Case {
    ConversionMode mode;
    bool option;
    std::string in, out;
  } cases[] = {
      {ConversionMode::RbGB2Big5, true, Gbk(page(sc, "gb2312")), Big5(page(tc, "big5"))},
      {ConversionMode::RbGB2Big5, false, Gbk(page(sc, "gb2312")), Big5(page(tc, "gb2312"))},
      {ConversionMode::RbBig52GB, true, Big5(page(tc, "big5")), Gbk(page(sc, "GB2312"))},
      {ConversionMode::RbBig52GB, false, Big5(page(tc, "big5")), Gbk(page(sc, "big5"))},
      {ConversionMode::RbGBK2Big5, true, Gbk(page(tc, "gbk")), Big5(page(tc, "big5"))},
      {ConversionMode::RbGBK2Big5, false, Gbk(page(tc, "gbk")), Big5(page(tc, "gbk"))},
      {ConversionMode::RbBig52GBK, true, Big5(page(tc, "big5")), Gbk(page(tc, "gbk"))},
      {ConversionMode::RbBig52GBK, false, Big5(page(tc, "big5")), Gbk(page(tc, "big5"))},
      {ConversionMode::RbGB2GBK, true, Gbk(page(sc, "gb2312")), Gbk(page(tc, "gb2312"))},
      {ConversionMode::RbGBK2GB, true, Gbk(page(tc, "big5")), Gbk(page(sc, "big5"))},
  };
  for (const Case& c : cases) {
    std::string path = dir / "page.htm";
    WriteFile(path, c.in);
    RunConversion({path}, c.mode, {.alterCharsetTag = c.option});
    EXPECT_EQ(ReadFile(path), c.out) << RowOf(c.mode).name << (c.option ? " on" : " off");
  }
}

TEST_F(RunTest, FilesThatCannotBeReadOrHoldAZeroByteAreLeftAloneAndReported) {
  std::string first = dir / "first.txt";
  std::string missing = dir / "missing.txt";
  std::string utf16 = dir / "utf16.txt";
  std::string zero = dir / "zero.bin";
  std::string folder = dir / "folder";
  std::string fifo = dir / "fifo";
  std::string last = dir / "last.txt";
  const std::string utf16Text("\xFF\xFE\x2D\x4E\x87\x65\x0A\x00", 8);
  const std::string zeroText = std::string("ascii\0", 6) + Gbk(kSimplified);
  WriteFile(first, Gbk(kSimplified));
  WriteFile(utf16, utf16Text);
  WriteFile(zero, zeroText);
  std::filesystem::create_directory(folder);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  WriteFile(last, Gbk(kSimplified));

  // The UTF-16 file is named by the encoding check, and by its zero bytes without it.
  for (bool check : {true, false}) {
    RunReport report = RunConversion({first, missing, utf16, zero, folder, fifo, last},
                                     ConversionMode::RbGB2Big5, {.checkEncoding = check});
    EXPECT_EQ(ReadFile(first), Big5(kTraditional));
    EXPECT_EQ(ReadFile(last), Big5(kTraditional));
    EXPECT_EQ(ReadFile(utf16), utf16Text);
    EXPECT_EQ(ReadFile(zero), zeroText);
    EXPECT_FALSE(std::filesystem::exists(missing));
    const std::string utf16Reason =
        check ? "以 UTF-16 字节顺序标记开头，是 UTF-16 文本，不是 GBK 文本"
              : "含有零字节，不是文本文件";
    EXPECT_EQ(CompletionMessage(report),
              "编码转换完成！\n已转换 2 个文件，5 个文件未改动。\n\n以下文件未改动：\n" +  //
                  missing + "：文件不存在\n" +                                             //
                  utf16 + "：" + utf16Reason + "\n" +                                      //
                  zero + "：含有零字节，不是文本文件\n" +                                  //
                  folder + "：是文件夹\n" + fifo + "：不是普通文件");
    WriteFile(first, Gbk(kSimplified));
    WriteFile(last, Gbk(kSimplified));
  }
}

TEST(CompletionMessage, IsTheBareNoticeWhenEveryFileWasConverted) {
  EXPECT_EQ(CompletionMessage({}), "编码转换完成！");
}

TEST_F(RunTest, LinkedFilesAreConvertedThroughTheirLinks) {
  std::string target = dir / "target.txt";
  std::string symlink = dir / "symlink.txt";
  std::string hard = dir / "hard.txt";
  std::string other = dir / "other-name.txt";
  WriteFile(target, Gbk(kSimplified));
  WriteFile(hard, Gbk(kSimplified));
  ASSERT_EQ(::symlink("target.txt", symlink.c_str()), 0);
  ASSERT_EQ(::link(hard.c_str(), other.c_str()), 0);
  RunConversion({symlink, hard}, ConversionMode::RbGB2GBK, {});
  EXPECT_TRUE(S_ISLNK(testing::Stat(symlink).st_mode));
  EXPECT_EQ(ReadFile(target), Gbk(kTraditional));
  EXPECT_EQ(ReadFile(other), Gbk(kTraditional));
}

// However a file is reached again in one run, it is converted once: converting twice would
// garble it for good.
TEST_F(RunTest, AFileReachedTwiceIsConvertedOnce) {
  const ConversionMode mode = ConversionMode::RbGB2Big5;
  const std::string once = ApplyMode(mode, Gbk(kSimplified));
  ASSERT_NE(ApplyMode(mode, once), once);
  std::filesystem::create_directory(dir.path() / "folder");
  const std::string file = dir / "folder/file.txt";
  ASSERT_EQ(::symlink("folder/file.txt", (dir / "symlink.txt").c_str()), 0);
  ASSERT_EQ(::symlink("folder", (dir / "folder-link").c_str()), 0);
  struct Case {
    const char* how;
    std::string again;
  } cases[] = {
      {"the same path", file},
      {"another spelling of the path", dir / "folder/./file.txt"},
      {"a symbolic link to it", dir / "symlink.txt"},
      {"a second hard link", dir / "folder/hard.txt"},
      {"a link to its folder", dir / "folder-link/file.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    ::unlink((dir / "folder/hard.txt").c_str());
    WriteFile(file, Gbk(kSimplified));
    if (c.again.ends_with("hard.txt")) {
      ASSERT_EQ(::link(file.c_str(), c.again.c_str()), 0);
    }
    for (bool againFirst : {false, true}) {
      WriteFile(file, Gbk(kSimplified));
      const std::vector<std::string> paths =
          againFirst ? std::vector{c.again, file} : std::vector{file, c.again};
      RunReport report = RunConversion(paths, mode, {});
      EXPECT_EQ(ReadFile(file), once);
      EXPECT_EQ(CompletionMessage(report),
                "编码转换完成！\n已转换 1 个文件，1 个文件未改动。\n\n以下文件未改动：\n" +
                    paths[1] + "：" + kSameFileAsBefore);
    }
  }
}

// A run holds each file it meets open, so that its number cannot go to another file. Past the
// descriptors it may hold (after raising its soft limit to the hard one) a file met again by a
// number no longer held might be a new file that got the number: it is left alone, said so. A
// name met again is still known by its folder, held from the first file on.
TEST_F(RunTest, PastTheFilesItMayHoldOpenARunLeavesAFileItCannotTellApartAlone) {
  std::vector<std::string> paths;
  for (int i = 0; i < 100; ++i) {
    paths.push_back(dir / ("file" + std::to_string(i) + ".txt"));
    WriteFile(paths.back(), "ascii, left as it is\n");  // not rewritten: every file stays held
  }
  const std::string hard = dir / "hard.txt";
  ASSERT_EQ(::link(paths.back().c_str(), hard.c_str()), 0);
  const std::vector<std::string> again = {paths.front(), hard, paths.back()};
  struct Case {
    rlim_t soft, hard;
    std::string reasons;  // of the three listed again
  } cases[] = {
      {200, 200, std::string(kSameFileAsBefore) + "|" + kMaybeSameFile + "|" + kSameFileAsBefore},
      {200, 400,
       std::string(kSameFileAsBefore) + "|" + kSameFileAsBefore + "|" + kSameFileAsBefore},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.soft);
    const testing::ChildEnd end = testing::InChild([&] {
      const struct rlimit limit = {c.soft, c.hard};
      if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return std::string("cannot limit descriptors");
      std::vector<std::string> listed = paths;
      listed.insert(listed.end(), again.begin(), again.end());
      const RunReport report = RunConversion(listed, ConversionMode::RbGB2Big5, {.threads = 1});
      std::string reasons;
      for (const FileOutcome& file : report.files)
        if (!file.reason.empty()) reasons += (reasons.empty() ? "" : "|") + file.reason;
      return reasons;
    });
    EXPECT_EQ(end.output, c.reasons);
  }
}

TEST_F(RunTest, AWriteFailureAtTheThirdOfFiveStopsTheRunThere) {
  std::vector<std::string> paths;
  for (int i = 0; i < 5; ++i) {
    paths.push_back(dir / ("file" + std::to_string(i) + ".txt"));
    WriteFile(paths.back(), Gbk(kSimplified));
  }
  FailWritesAfterForTesting(5, paths[2]);
  try {
    RunConversion(paths, ConversionMode::RbGB2Big5, {});
    ADD_FAILURE() << "the run did not stop";
  } catch (const Error& e) {
    EXPECT_EQ(e.what(), "Cannot create file " + paths[2] + ": No space left on device");
  }
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(ReadFile(paths[i]), i < 2 ? Big5(kTraditional) : Gbk(kSimplified)) << i;
  EXPECT_EQ(testing::CountEntries(dir.path()), 5u);
}

// Files made on several threads are put in place in list order: any number of threads gives
// the files and the report of one, and a failure stops the run at its file, every later file
// untouched and no new file left behind.
TEST_F(RunTest, AnyNumberOfThreadsGivesTheFilesAndReportOfOne) {
  auto lay = [&] {
    std::vector<std::string> paths;
    for (int i = 0; i < 24; ++i) {
      const std::string path = dir / ("file" + std::to_string(i) + ".txt");
      // Convertible, refused (the other code page), unchanged, listed twice, missing.
      const std::string text = i % 5 == 1   ? Big5(kTraditional)
                               : i % 5 == 2 ? "ascii\n"
                                            : Gbk(kSimplified);
      if (i % 5 != 4) WriteFile(path, text);
      paths.push_back(i % 5 == 3 ? paths[static_cast<std::size_t>(i - 3)] : path);
    }
    return paths;
  };
  std::string expectedMessage;
  std::vector<std::string> expectedBytes;
  for (std::size_t threads : {1, 2, 3, 8}) {
    SCOPED_TRACE(threads);
    const std::vector<std::string> paths = lay();
    const RunReport report = RunConversion(paths, ConversionMode::RbGB2Big5, {.threads = threads});
    std::vector<std::string> bytes;
    for (const std::string& path : paths)
      bytes.push_back(::access(path.c_str(), F_OK) == 0 ? ReadFile(path) : "");
    if (threads == 1) {
      expectedMessage = CompletionMessage(report);
      expectedBytes = bytes;
      EXPECT_EQ(report.converted, 10u);
      continue;
    }
    EXPECT_EQ(CompletionMessage(report), expectedMessage);
    EXPECT_EQ(bytes, expectedBytes);
  }
  for (std::size_t threads : {2, 8}) {
    SCOPED_TRACE(threads);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      std::filesystem::remove(entry.path());
    const std::vector<std::string> paths = lay();
    FailWritesAfterForTesting(5, paths[10]);
    try {
      RunConversion(paths, ConversionMode::RbGB2Big5, {.threads = threads});
      ADD_FAILURE() << "the run did not stop";
    } catch (const Error& e) {
      EXPECT_EQ(e.what(), "Cannot create file " + paths[10] + ": No space left on device");
    }
    FailWritesAfterForTesting(std::nullopt);
    for (std::size_t i = 0; i < paths.size(); ++i) {
      if (i % 5 != 0) continue;
      EXPECT_EQ(ReadFile(paths[i]), i < 10 ? Big5(kTraditional) : Gbk(kSimplified)) << i;
    }
    EXPECT_EQ(testing::CountEntries(dir.path()), 20u);  // no new file left behind
  }
}

// A big file's pieces are converted on several threads, and checked on a thread of their
// own or on the one that reads them: the bytes and the report of one thread. A file the
// check refuses far into it is left alone either way, for the same reason.
TEST_F(RunTest, ABigFileSplitAcrossThreadsGivesTheBytesOfOne) {
  std::string text = Gbk("<html><head><meta charset=gb2312></head>\n");
  const std::string line = Gbk("头发很长，后台开发，我们的软件很好用。") + "\n";
  while (text.size() < (9u << 20)) text += line;
  const std::string refused = text + "\x81\x7F\n";  // no GBK unit, past the first pieces
  text += Gbk("傈僳族\n");                          // a character Big5 lacks, on the last line
  std::vector<std::string> bytes, messages;
  for (const auto& [threads, aside] :
       {std::pair<std::size_t, bool>{1, false}, {4, false}, {4, true}, {1, true}}) {
    for (const std::string* given : {&std::as_const(text), &refused}) {
      const std::string path = dir / ("big" + std::to_string(threads) + ".htm");
      WriteFile(path, *given);
      messages.push_back(CompletionMessage(RunConversion(
          {path}, ConversionMode::RbGB2Big5, {.checkAside = aside, .threads = threads})));
      bytes.push_back(ReadFile(path));
      messages.back().replace(messages.back().find(path), path.size(), "PATH");
    }
  }
  for (std::size_t i = 2; i < bytes.size(); ++i) {
    EXPECT_TRUE(bytes[i] == bytes[i % 2]) << i;
    EXPECT_EQ(messages[i], messages[i % 2]) << i;
  }
  EXPECT_TRUE(bytes[0].starts_with("<html><head><meta charset=big5></head>\n"));
  EXPECT_NE(messages[0].find("第一个是第 "), std::string::npos) << messages[0];
  EXPECT_TRUE(bytes[1] == refused);
  EXPECT_NE(messages[1].find("含有 1 处 GBK 中无效的字节序列"), std::string::npos) << messages[1];
}

// As a user to whom permissions apply.
TEST(RunUnprivileged, AReadOnlyFileStopsTheRunBeforeAnythingOfItIsWritten) {
  testing::NobodyDir dir;
  std::vector<std::string> paths;
  for (int i = 0; i < 5; ++i)
    paths.push_back(
        dir.Add("file" + std::to_string(i) + ".txt", Gbk(kSimplified), i == 2 ? 0444 : 0644));
  std::string result = testing::AsUnprivilegedUser([&] {
    try {
      RunConversion(paths, ConversionMode::RbGB2Big5, {});
      return std::string("completed");
    } catch (const Error& e) {
      return std::string(e.what());
    }
  });
  EXPECT_EQ(result, "Cannot create file " + paths[2] + ": Permission denied");
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(ReadFile(paths[i]), i < 2 ? Big5(kTraditional) : Gbk(kSimplified)) << i;
  EXPECT_EQ(testing::CountEntries(dir.path()), 5u);
}

TEST(RunUnprivileged, AnUnreadableFileIsLeftAloneAndTheRunGoesOn) {
  testing::NobodyDir dir;
  std::string unreadable = dir.Add("unreadable.txt", Gbk(kSimplified), 0200);
  std::string readable = dir.Add("readable.txt", Gbk(kSimplified));
  std::string result = testing::AsUnprivilegedUser([&] {
    return CompletionMessage(RunConversion({unreadable, readable}, ConversionMode::RbGB2Big5, {}));
  });
  EXPECT_EQ(result, "编码转换完成！\n已转换 1 个文件，1 个文件未改动。\n\n以下文件未改动：\n" +
                        unreadable + "：没有读取权限");
  ASSERT_EQ(::chmod(unreadable.c_str(), 0600), 0);  // so that this test, as any user, can look
  EXPECT_EQ(ReadFile(unreadable), Gbk(kSimplified));
  EXPECT_EQ(ReadFile(readable), Big5(kTraditional));
}

// Between the read and the rewrite the name is swapped for a link to a file that must not change
// (as the owner of the folder could do to root's run), or a process appends to the file.
TEST_F(RunTest, AFileSwappedOrChangedDuringTheRunIsLeftAloneWithAReason) {
  testing::TempDir elsewhere;
  const std::string secret = elsewhere / "secret.txt";
  const std::string victim = dir / "victim.txt", next = dir / "next.txt";
  const std::string appended = Gbk("追加的一行\n");
  struct Case {
    const char* what;
    std::function<void()> change;
    std::string after;  // what the listed path then holds
  } cases[] = {
      {"swapped for a link",
       [&] {
         ::unlink(victim.c_str());
         ASSERT_EQ(::symlink(secret.c_str(), victim.c_str()), 0);
       },
       Gbk(kSimplified)},
      {"appended to", [&] { std::ofstream(victim, std::ios::app) << appended; },
       Gbk(kSimplified) + appended},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::unlink(victim.c_str());
    WriteFile(victim, Gbk(kSimplified));
    WriteFile(next, Gbk(kSimplified));
    WriteFile(secret, Gbk(kSimplified));
    SetRewriteHookForTesting([&](RewriteStep step, const std::string& name) {
      if (step == RewriteStep::kStart && name == "victim.txt") c.change();
    });
    RunReport report = RunConversion({victim, next}, ConversionMode::RbGB2Big5, {});
    SetRewriteHookForTesting({});
    EXPECT_EQ(CompletionMessage(report),
              "编码转换完成！\n已转换 1 个文件，1 个文件未改动。\n\n以下文件未改动：\n" + victim +
                  "：文件在转换期间被替换或修改");
    EXPECT_EQ(ReadFile(secret), Gbk(kSimplified));
    EXPECT_EQ(ReadFile(victim), c.after);
    EXPECT_EQ(ReadFile(next), Big5(kTraditional));
    EXPECT_EQ(testing::CountEntries(dir.path()), 2u);
  }
}

// A run killed at any point of a rewrite: the next run brings the file to its complete
// converted text by itself, the same bytes as converting the original once, and leaves nothing
// of ours behind. Texts of many blocks, one growing and one shrinking, so that a kill halfway
// leaves a mix of the new text's blocks and the original's.
TEST_F(RunTest, AfterAKilledRunTheNextRunCompletesTheFile) {
  std::string simplified;
  for (int i = 0; i < 600; ++i) simplified += kSimplified;
  const struct {
    ConversionMode mode;
    std::string original;
  } modes[] = {{ConversionMode::RbGB2Utf8, Gbk(simplified)},
               {ConversionMode::RbUtf82GB, simplified}};
  const struct {
    bool hardLinked;
    RewriteStep step;
    const char* note;
  } cases[] = {
      {false, RewriteStep::kNewTextNamed, ""},
      {true, RewriteStep::kStart, ""},
      {true, RewriteStep::kCopyingOriginal, ""},
      {true, RewriteStep::kRecoveryRecorded, ""},
      {true, RewriteStep::kRecoveryFlushed, "上次转换被中断时原文件未改动，已删除副本后转换"},
      {true, RewriteStep::kHalfWritten, "上次转换被中断，已从副本恢复原文件后转换"},
      {true, RewriteStep::kWrittenInPlace, "上次转换被中断的文件已转换完成，删除了副本"},
  };
  for (const auto& m : modes) {
    testing::TempDir once(dir.path());
    WriteFile(once / "file.txt", m.original);
    RunConversion({once / "file.txt"}, m.mode, {});
    const std::string expected = ReadFile(once / "file.txt");
    ASSERT_NE(expected, m.original);
    for (const auto& c : cases) {
      SCOPED_TRACE("mode " + std::to_string(static_cast<int>(m.mode)) + ", killed at step " +
                   std::to_string(static_cast<int>(c.step)));
      testing::TempDir folder(dir.path());  // one case's own folder
      const std::string path = folder / "file.txt", link = folder / "link.txt";
      WriteFile(path, m.original);
      if (c.hardLinked) {
        ASSERT_EQ(::link(path.c_str(), link.c_str()), 0);
      }
      testing::ChildEnd end = testing::InChild([&] {
        SetRewriteHookForTesting([&](RewriteStep step, const std::string&) {
          if (step == c.step) ::raise(SIGKILL);
        });
        RunConversion({path}, m.mode, {});
        return std::string("not killed");
      });
      ASSERT_EQ(end.signal, SIGKILL) << end.output;
      if (c.step == RewriteStep::kHalfWritten) {
        ASSERT_NE(ReadFile(path), m.original) << "nothing written before the kill";
        ASSERT_NE(ReadFile(path), expected);
      }
      RunReport report = RunConversion({path}, m.mode, {});
      ASSERT_EQ(report.files.size(), 1u);
      EXPECT_EQ(report.files[0].status, FileStatus::kConverted) << report.files[0].reason;
      EXPECT_EQ(report.files[0].note, c.note);
      EXPECT_EQ(report.converted, 1u);
      EXPECT_TRUE(report.leftAlone.empty());
      EXPECT_TRUE(ReadFile(path) == expected) << "not the text converting the original gives";
      if (c.hardLinked) {
        EXPECT_EQ(testing::Stat(path).st_ino, testing::Stat(link).st_ino);
      }
      EXPECT_EQ(testing::CountEntries(folder.path()), c.hardLinked ? 2u : 1u)
          << "a copy or a record was left";
      if (*c.note) {
        EXPECT_NE(CompletionMessage(report).find("以下文件上次转换被中断，本次已处理：\n" + path +
                                                 "：" + c.note),
                  std::string::npos)
            << CompletionMessage(report);
      }
    }
  }
}

// A file the user changed after a kill is neither the original nor the new text nor a mix of
// them: nothing is restored over it, and the run leaves it alone, naming the copy and keeping
// it. A copy without a record, as an older program left it, is left alone the same way.
TEST_F(RunTest, AfterAKilledRunAFileChangedSinceIsLeftAloneWithItsCopy) {
  std::string simplified;
  for (int i = 0; i < 600; ++i) simplified += kSimplified;
  const std::string original = Gbk(simplified);
  const struct {
    const char* what;
    RewriteStep step;
    std::function<void(const std::string& path, const std::string& folder)> change;
  } cases[] = {
      {"a half-written file appended to", RewriteStep::kHalfWritten,
       [](const std::string& p, const std::string&) {
         std::ofstream(p, std::ios::app) << "edited";
       }},
      {"an untouched file edited", RewriteStep::kRecoveryFlushed,
       [](const std::string& p, const std::string&) {
         std::ofstream(p, std::ios::in | std::ios::out) << "edited";
       }},
      {"a converted file edited", RewriteStep::kWrittenInPlace,
       [](const std::string& p, const std::string&) {
         std::ofstream(p, std::ios::in | std::ios::out) << "edited";
       }},
      {"an older program's copy, without a record", RewriteStep::kRecoveryFlushed,
       [](const std::string&, const std::string& f) {
         ASSERT_EQ(::unlink((f + "/.file.txt.orvela-record").c_str()), 0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir folder(dir.path());
    const std::string path = folder / "file.txt";
    const std::string copy = folder / ".file.txt.orvela-recovery";
    WriteFile(path, original);
    ASSERT_EQ(::link(path.c_str(), (folder / "link.txt").c_str()), 0);
    testing::ChildEnd end = testing::InChild([&] {
      SetRewriteHookForTesting([&](RewriteStep step, const std::string&) {
        if (step == c.step) ::raise(SIGKILL);
      });
      RunConversion({path}, ConversionMode::RbGB2Utf8, {});
      return std::string("not killed");
    });
    ASSERT_EQ(end.signal, SIGKILL) << end.output;
    c.change(path, folder.path().string());
    const std::string changed = ReadFile(path);
    RunReport report = RunConversion({path}, ConversionMode::RbGB2Utf8, {});
    EXPECT_EQ(CompletionMessage(report),
              "编码转换完成！\n已转换 0 个文件，1 个文件未改动。\n\n以下文件未改动：\n" + path +
                  "：上次转换被中断，原文件的完整副本在 " + copy);
    EXPECT_TRUE(ReadFile(path) == changed);
    EXPECT_TRUE(ReadFile(copy) == original);
  }
}

// The file, holding text and hard-linked so that it is rewritten in place, after a run
// converting it to UTF-8 was killed half-way through writing: what it then holds.
std::string HalfWrittenByAKill(const std::string& path, const std::string& text) {
  WriteFile(path, text);
  EXPECT_EQ(::link(path.c_str(), (path + ".link").c_str()), 0);
  testing::ChildEnd end = testing::InChild([&] {
    SetRewriteHookForTesting([&](RewriteStep step, const std::string&) {
      if (step == RewriteStep::kHalfWritten) ::raise(SIGKILL);
    });
    RunConversion({path}, ConversionMode::RbGB2Utf8, {});
    return std::string("not killed");
  });
  EXPECT_EQ(end.signal, SIGKILL) << end.output;
  return ReadFile(path);
}

// A preview over a half-written file tells what the run would do, from the original the copy
// holds, and changes nothing.
TEST_F(RunTest, APreviewOfAHalfWrittenFileChangesNothing) {
  std::string simplified;
  for (int i = 0; i < 600; ++i) simplified += kSimplified;
  const std::string path = dir / "file.txt", copy = dir / ".file.txt.orvela-recovery";
  const std::string halfWritten = HalfWrittenByAKill(path, Gbk(simplified));
  ASSERT_FALSE(HasFailure());
  RunOptions preview;
  preview.dryRun = true;
  RunReport report = RunConversion({path}, ConversionMode::RbGB2Utf8, preview);
  EXPECT_EQ(CompletionDetails(report, false),
            "各文件转换时将会：\n" + path +
                "：将转换（原编码 GBK）；上次转换被中断，将从副本恢复原文件后转换");
  EXPECT_TRUE(ReadFile(path) == halfWritten);
  EXPECT_TRUE(ReadFile(copy) == Gbk(simplified));
}

// A copy beside a file that another run holds is that run's, at work, not what a kill left: the
// file is left to it, by a run and a preview alike, and nothing is restored or removed.
TEST_F(RunTest, ACopyBesideAFileAnotherRunIsRewritingIsLeftToThatRun) {
  std::string simplified;
  for (int i = 0; i < 600; ++i) simplified += kSimplified;
  const std::string path = dir / "file.txt", copy = dir / ".file.txt.orvela-recovery";
  const std::string halfWritten = HalfWrittenByAKill(path, Gbk(simplified));
  ASSERT_FALSE(HasFailure());
  UniqueFd otherRun(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_EQ(::flock(otherRun.get(), LOCK_EX), 0);
  for (bool dryRun : {false, true}) {
    SCOPED_TRACE(dryRun);
    RunReport report = RunConversion({path}, ConversionMode::RbGB2Utf8, {.dryRun = dryRun});
    ASSERT_EQ(report.files.size(), 1u);
    EXPECT_EQ(report.files[0].reason, kReplacedOrChanged);
    EXPECT_TRUE(ReadFile(path) == halfWritten);
    EXPECT_TRUE(ReadFile(copy) == Gbk(simplified));
  }
}

// The file is reached through its folder, so a path is never rebuilt into an absolute one that
// the system would refuse as too long.
TEST_F(RunTest, ARelativePathWhoseAbsoluteFormExceedsPathMaxIsConverted) {
  const std::string part(200, 'd');
  const int depth = PATH_MAX / static_cast<int>(part.size()) + 2;
  struct Restore {
    int cwd = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    int made = 0;
    std::string part;
    ~Restore() {
      ::unlink("file.txt");
      for (; made > 0; --made)
        if (::chdir("..") != 0 || ::rmdir(part.c_str()) != 0) break;
      if (::fchdir(cwd) != 0) std::abort();
      ::close(cwd);
    }
  } restore{.part = part};
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  for (; restore.made < depth; ++restore.made) {
    ASSERT_EQ(::mkdir(part.c_str(), 0755), 0);
    ASSERT_EQ(::chdir(part.c_str()), 0);
  }
  WriteFile("file.txt", Gbk(kSimplified));
  RunReport report = RunConversion({"file.txt"}, ConversionMode::RbGB2Big5, {});
  EXPECT_TRUE(report.leftAlone.empty());
  EXPECT_EQ(ReadFile("file.txt"), Big5(kTraditional));
}

// A file larger than the memory the process may have is converted all the same: it is read,
// converted and written a piece at a time.
TEST_F(RunTest, AFileLargerThanTheMemoryAllowedIsConvertedInPieces) {
  if (::testing::kAddressSanitizer) GTEST_SKIP() << ::testing::kMemoryUnderSanitizer;
  const std::string big = dir / "big.txt";
  const std::string line = Gbk(kTraditional);
  std::string text;
  while (text.size() < (80u << 20)) text += line;
  WriteFile(big, text);
  const std::string expected = Big5(kTraditional);
  testing::ChildEnd end = testing::InChild([&] {
    ApplyMode(ConversionMode::RbGBK2Big5, line);  // the tables are not what is measured
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    // Room for the pieces, a head window of the charset step (RbGBK2Big5 has one) and the
    // check's own thread; far less than the file and its converted text together.
    const rlim_t limit = static_cast<rlim_t>(pages) * ::sysconf(_SC_PAGESIZE) + (48 << 20);
    const struct rlimit rl = {limit, limit};
    if (::setrlimit(RLIMIT_AS, &rl) != 0) return std::string("cannot limit memory");
    // One thread: each thread's stack and allocator take address space of their own.
    return CompletionMessage(RunConversion({big}, ConversionMode::RbGBK2Big5, {.threads = 1}));
  });
  EXPECT_EQ(end.output, "编码转换完成！");
  const std::string after = ReadFile(big);
  ASSERT_EQ(after.size(), text.size() / line.size() * expected.size());
  for (std::size_t at = 0; at < after.size(); at += expected.size())
    if (after.compare(at, expected.size(), expected) != 0) FAIL() << "differs at " << at;
}

}  // namespace
}  // namespace orvela
