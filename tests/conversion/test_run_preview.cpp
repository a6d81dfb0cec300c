// A run that writes nothing tells exactly what the run would do; every file's outcome is
// reported in list order; a converted file may keep its times.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <string>
#include <vector>

#include "base/error.h"
#include "conversion/pipeline/run.h"
#include "test_run_support.h"
#include "tests/support/unprivileged.h"

namespace orvela {
namespace {

using testing::Big5;
using testing::Gbk;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Records what any write would change: the inode, if the file is replaced by a rename; the
// modification and change times and the bytes, if it is written in place.
struct Stamp {
  ino_t inode;
  timespec modified, changed;
  std::string bytes;
};
Stamp StampOf(const std::string& path) {
  struct stat st {};
  // A path that lstat cannot read, such as missing.txt, yields an all-empty Stamp, so it compares
  // equal only to another failed lookup.
  if (::lstat(path.c_str(), &st) != 0) return {};
  return {st.st_ino, st.st_mtim, st.st_ctim, ReadFile(path)};
}
bool Same(const Stamp& a, const Stamp& b) {
  return a.inode == b.inode && a.modified.tv_sec == b.modified.tv_sec &&
         a.modified.tv_nsec == b.modified.tv_nsec && a.changed.tv_sec == b.changed.tv_sec &&
         a.changed.tv_nsec == b.changed.tv_nsec && a.bytes == b.bytes;
}

// Files of every outcome: converted, unchanged, refused, unknown, missing, listed twice,
// with characters the target lacks.
struct Fixture {
  TempDir dir;
  // Holds every listed entry in list order, including the missing file and the duplicate, which
  // never exist as separate files on disk.
  std::vector<std::string> paths;
  explicit Fixture(bool withPage) {
    auto put = [&](const std::string& name, const std::string& bytes) {
      const std::string path = dir / name;
      WriteFile(path, bytes);
      paths.push_back(path);
    };
    put("gbk.txt", Gbk("頭髮很長，後臺開發。\n"));
    put("ascii.txt", "plain\n");
    put("big5.txt", Big5("頭髮很長，後臺開發。我們的軟體。\n"));
    put("lacking.txt", Gbk("第一行\n这个镕字\n"));  // no Big5 form, but 镕 has a traditional one
    if (withPage) put("page.htm", Gbk("<meta charset=gb2312>\n头发\n"));
    paths.push_back(dir / "missing.txt");
    // Listing the first file again makes the run report it as kSameFileAsBefore rather than
    // convert it twice.
    paths.push_back(paths.front());
  }
};

TEST(RunPreview, ADryRunWritesNothingAndPredictsTheRunExactly) {
  struct Case {
    const char* what;
    Conversion conversion;
  } cases[] = {
      {"gb2big5", RowOf(ConversionMode::RbGB2Big5)},
      {"auto to big5", Composed(nullptr, &kS2tw, Cp950Descriptor())},
      {"auto to utf-8", Composed(nullptr, nullptr, Utf8Descriptor())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture fixture(true);
    std::vector<Stamp> before;
    for (const std::string& path : fixture.paths) before.push_back(StampOf(path));
    std::vector<FileOutcome> streamed;
    // The dry run goes first, on untouched files, and each outcome passed to fileDone is kept so
    // the streamed order can be checked against the report.
    const RunReport preview = RunConversion(
        fixture.paths, c.conversion,
        {.dryRun = true, .fileDone = [&](const FileOutcome& f) { streamed.push_back(f); }});
    for (std::size_t i = 0; i < fixture.paths.size(); ++i)
      EXPECT_TRUE(Same(StampOf(fixture.paths[i]), before[i])) << fixture.paths[i];
    // The dir holds only the files that were written; the missing entry and the duplicate add
    // none. A count equal to paths.size() - 2 shows the dry run left no extra file behind.
    EXPECT_EQ(testing::CountEntries(fixture.dir.path()), fixture.paths.size() - 2);

    // The real run then uses the same list and conversion, so each preview entry can be checked
    // against what actually happened.
    const RunReport run = RunConversion(fixture.paths, c.conversion, {});
    ASSERT_EQ(preview.files.size(), run.files.size());
    ASSERT_EQ(streamed.size(), run.files.size());
    for (std::size_t i = 0; i < run.files.size(); ++i) {
      const FileOutcome &p = preview.files[i], &r = run.files[i];
      SCOPED_TRACE(r.path);
      EXPECT_EQ(p.path, r.path);
      EXPECT_EQ(streamed[i].path, r.path);
      // A preview says kWouldConvert where the run says kConverted. Every other status must be
      // identical.
      EXPECT_EQ(p.status == FileStatus::kWouldConvert ? FileStatus::kConverted : p.status,
                r.status);
      EXPECT_NE(p.status, FileStatus::kConverted);
      EXPECT_EQ(p.reason, r.reason);
      EXPECT_EQ(p.source, r.source);
      EXPECT_EQ(p.replaced, r.replaced);
      EXPECT_EQ(p.bytesIn, r.bytesIn);
      EXPECT_EQ(p.bytesOut, r.bytesOut);
      if (r.status == FileStatus::kConverted || r.status == FileStatus::kUnchanged) {
        // bytesOut must equal the file's size on disk, for written files and for files left as
        // they were.
        EXPECT_EQ(r.bytesOut, ReadFile(r.path).size());
      }
    }
    // The same files left alone, with the same reasons, and the same characters as "?".
    EXPECT_EQ(preview.leftAlone.size(), run.leftAlone.size());
    // Files left alone are compared only by count. Characters written as "?" are compared one by
    // one, in order.
    ASSERT_EQ(preview.questionMarked.size(), run.questionMarked.size());
    for (std::size_t i = 0; i < run.questionMarked.size(); ++i)
      EXPECT_EQ(preview.questionMarked[i].what, run.questionMarked[i].what);
  }
}

TEST(RunPreview, TheReportOfADryRunSaysWhatWouldHappenToEachFile) {
  Fixture fixture(false);
  const std::vector<std::string>& p = fixture.paths;
  const RunReport preview =
      RunConversion(p, Composed(nullptr, nullptr, Cp950Descriptor()), {.dryRun = true});
  // With page.htm left out there are six entries: gbk.txt and lacking.txt would convert, ascii.txt
  // and big5.txt need no change, and missing.txt and the repeated gbk.txt would be left alone,
  // giving 2, 2 and 2.
  EXPECT_EQ(CompletionMessage(preview),
            "预览完成：2 个文件将转换，2 个文件无需改动，2 个文件不会改动；没有写入任何文件。\n"
            "1 个文件中有目标编码没有的字符，将写成“?”。\n\n"
            "各文件转换时将会：\n" +
                p[0] + "：将转换（原编码 GBK）\n" + p[1] + "：无需改动（只有 ASCII 字符）\n" +
                p[2] + "：无需改动（原编码 Big5）\n" + p[3] + "：将转换（原编码 GBK）\n" + p[4] +
                "：不会改动：文件不存在\n" + p[5] + "：不会改动：" + kSameFileAsBefore +
                "\n\n以下文件转换时，目标编码中没有的字符将写成“?”：\n" + p[3] +
                "：含有 3 个 Big5 中没有的字符，第一个是第 2 行的“这”（U+8FD9）");
}

// A dry run stopped after its first file says so, counts only that file and names the
// files it did not reach; nothing is written.
TEST(RunPreview, AStoppedDryRunSaysSoAndNamesTheFilesNotReached) {
  TempDir dir;
  std::vector<std::string> paths;
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
    paths.push_back(dir / name);
    WriteFile(paths.back(), Gbk("头发\n"));
  }
  std::atomic<bool> stop = false;
  const RunReport preview = RunConversion(
      paths, ConversionMode::RbGB2Big5,
      {.stop = &stop, .dryRun = true, .fileDone = [&](const FileOutcome&) { stop = true; }});
  EXPECT_EQ(CompletionMessage(preview),
            "预览已停止：1 个文件将转换，0 个文件无需改动，0 个文件不会改动；没有写入任何文件。\n\n"
            "各文件转换时将会：\n" +
                paths[0] + "：将转换（原编码 GBK）\n\n以下文件未预览：\n" + paths[1] + "\n" +
                paths[2]);
  for (const std::string& path : paths) EXPECT_EQ(ReadFile(path), Gbk("头发\n"));
}

// As a user to whom permissions apply, a file the run would stop at stops the dry run too.
TEST(RunPreview, AFileTheRunMayNotWriteStopsTheDryRunAsItWouldTheRun) {
  testing::NobodyDir dir;
  const std::vector<std::string> paths = {dir.Add("a.txt", Gbk("头发\n")),
                                          dir.Add("b.txt", Gbk("头发\n"), 0444),
                                          dir.Add("c.txt", "plain\n", 0444)};
  auto attempt = [&](bool dryRun, const std::vector<std::string>& list) {
    // Runs as a user to whom file permissions apply, so the 0444 mode on b.txt and c.txt actually
    // prevents writing. Errors are returned as text so both runs can be compared.
    return testing::AsUnprivilegedUser([&] {
      try {
        return CompletionMessage(
            RunConversion(list, ConversionMode::RbGB2Big5, {.dryRun = dryRun}));
      } catch (const Error& e) {
        return std::string(e.what());
      }
    });
  };
  const std::string stop = "Cannot create file " + paths[1] + ": Permission denied";
  EXPECT_EQ(attempt(true, paths), stop);
  // A file left as it stands needs no writing, in either run.
  EXPECT_NE(attempt(true, {paths[2]}).find(paths[2] + "：无需改动"), std::string::npos);
  EXPECT_EQ(attempt(false, {paths[2]}), "编码转换完成！");
  EXPECT_EQ(ReadFile(paths[0]), Gbk("头发\n"));
  EXPECT_EQ(attempt(false, paths), stop);
  EXPECT_EQ(ReadFile(paths[0]), Big5("頭髮\n"));
}

TEST(RunPreview, AConvertedFileKeepsItsTimesWhenAsked) {
  for (bool keep : {true, false}) {
    TempDir dir;
    const std::string converted = dir / "a.txt", unchanged = dir / "b.txt";
    WriteFile(converted, Gbk("头发\n"));
    WriteFile(unchanged, "plain\n");
    // In utimensat's order: old[0] is the access time and old[1] the modification time.
    const timespec old[2] = {{1000000000, 123456789}, {1200000000, 987654321}};
    for (const std::string& path : {converted, unchanged})
      ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
    const RunReport report =
        RunConversion({converted, unchanged}, ConversionMode::RbGB2Big5, {.keepTime = keep});
    // Empty whether or not keepTime is set, so restoring the times succeeded in both passes.
    EXPECT_TRUE(report.timesNotKept.empty());
    struct stat st {};
    ASSERT_EQ(::stat(converted.c_str(), &st), 0);  // before reading it sets the access time
    EXPECT_EQ(st.st_mtim.tv_sec == old[1].tv_sec && st.st_mtim.tv_nsec == old[1].tv_nsec, keep);
    EXPECT_EQ(st.st_atim.tv_sec == old[0].tv_sec && st.st_atim.tv_nsec == old[0].tv_nsec, keep);
    ASSERT_EQ(::stat(unchanged.c_str(), &st), 0);
    // b.txt holds only ASCII and is never written, so it keeps its modification time even when
    // keep is false.
    EXPECT_EQ(st.st_mtim.tv_sec, old[1].tv_sec);
    EXPECT_EQ(ReadFile(converted), Big5("頭髮\n"));
  }
}

}  // namespace
}  // namespace orvela
