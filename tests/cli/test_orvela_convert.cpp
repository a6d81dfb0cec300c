/*
 * Runs the orvela-convert program as a child process and checks its exit status, standard output,
 * standard error and the bytes it leaves in files. The tests cover usage errors, modes, the
 * encoding check, --to with detection, --detect, dictionaries, --opencc, JSON lines, dry runs,
 * kept times, recursion, unreadable files and recovery of a half-written file. Every run goes
 * through Convert, which writes the input to a temporary file, spawns the program with that file
 * and two fresh output files as its standard streams, waits, and then reads both outputs back.
 * Expected bytes are built with the Gbk, Big5 and Encode helpers and with ApplyMode. Some tests
 * run a copy of the program, give it a chosen environment, or run it as an unprivileged user, to
 * control what it can find and what it may write.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/safe_rewrite.h"
#include "conversion/pipeline/mode_steps.h"
#include "conversion/pipeline/run.h"
#include "tests/conversion/test_run_support.h"

// Declared here so that Convert can hand the parent's own environment to the child when none is
// given, and so that the cache test can copy it with one variable replaced.
extern char** environ;

namespace orvela {
namespace {

using testing::Big5;
using testing::Gbk;
using testing::ReadFile;
using testing::WriteFile;

// What one run of a child gave back. exit stays -1 when the child did not end through exit, for
// example when a signal killed it, because Convert maps that case to -1.
struct Outcome {
  int exit = -1;
  // The whole contents of the files the child's standard output and standard error went to, read
  // after the child has ended.
  std::string out, err;
};

// Runs the program with args and input on standard input, in this environment or the given
// one; standard output and error are collected through files, so large outputs cannot block it.
Outcome Convert(const std::vector<std::string>& args, const std::string& input = "",
                const std::string& program = ORVELA_CONVERT,
                const std::optional<std::vector<std::string>>& environment = std::nullopt) {
  // The input is written to a file first, so the child reads all of it on descriptor 0 and then
  // meets end of file. An empty input gives an empty file, and so end of file at once.
  testing::TempDir io;
  const std::string in = io / "in", out = io / "out", err = io / "err";
  WriteFile(in, input);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // These actions run in the child before the program starts. Descriptor 0 is opened read-only on
  // the input, and descriptors 1 and 2 are created or truncated, so every call starts from empty
  // output files.
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // argv[0] is the program path. Each pointer points into program or args, which outlive the
  // spawn. Both argv and envp must end in nullptr, which posix_spawn requires.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  // With an environment given, the child sees only those variables and nothing from the parent is
  // merged in. The recursion tests rely on this to pass HOME and, at most, XDG_CONFIG_HOME.
  if (environment) {
    for (const std::string& variable : *environment)
      envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);
  }
  pid_t pid;
  // posix_spawn returns an error number rather than setting errno. Any nonzero value means no
  // child exists, so there is nothing to wait for.
  int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(),
                            environment ? envp.data() : environ);
  // Destroyed before the check, so the throwing path does not leave the actions allocated.
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + program);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Gives the exit code when the child exited, and -1 when a signal ended it, matching Outcome's
  // default.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
}

// The same sentence in simplified and traditional script, ending in CR LF. Since the mode tests
// expect exactly the other string, each conversion must keep the CR LF as it is.
const std::string kSimplified = "简体中文编码转换，网页。\r\n";
const std::string kTraditional = "簡體中文編碼轉換，網頁。\r\n";

// --help writes the usage line, every mode name and the note on exit status 1 to standard output,
// and nothing to standard error.
TEST(OrvelaConvert, HelpPrintsTheUsage) {
  Outcome o = Convert({"--help"});
  EXPECT_EQ(o.exit, 0);
  EXPECT_NE(o.out.find("Usage: orvela-convert --mode MODE [--no-charset-tag] [--by-char] [--force] "
                       "[--quiet] FILE..."),
            std::string::npos);
  // Each of the twelve names only has to appear somewhere in the text, so the check does not fix
  // the order or layout of the list.
  for (const char* mode : {"gb2gbk", "gbk2gb", "gb2big5", "big52gb", "big52gbk", "gbk2big5",
                           "gb2utf8", "big52utf8", "utf82gb", "utf82big5", "utf8s2t", "utf8t2s"})
    EXPECT_NE(o.out.find(mode), std::string::npos) << mode;
  // The help text breaks its lines, so the expected phrase includes the newline at the point where
  // the line breaks.
  EXPECT_NE(o.out.find("1 when any FILE\nwas left alone"), std::string::npos);
  EXPECT_EQ(o.err, "");
}

// --version wherever it stands among the options, before any file is looked at.
TEST(OrvelaConvert, VersionPrintsTheProgramAndItsVersion) {
  testing::TempDir dir;
  const std::string file = dir / "a.txt";
  WriteFile(file, Gbk(kSimplified));
  // Three placements of --version. The middle one also has a valid mode and an existing file, and
  // the check after the loop shows that the file was not converted. The argument counts 1, 4 and 2
  // differ, so args.size() in each message tells which case failed.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--version"}, {"--mode", "gb2gbk", "--version", file}, {"-q", "--version"}}) {
    Outcome o = Convert(args);
    EXPECT_EQ(o.exit, 0) << args.size();
    EXPECT_EQ(o.out, "orvela-convert " ORVELA_VERSION "\n") << args.size();
    EXPECT_EQ(o.err, "") << args.size();
  }
  // The file still holds its GBK bytes, so --version ended the run before any file was converted.
  EXPECT_EQ(ReadFile(file), Gbk(kSimplified));
}

TEST(OrvelaConvert, BadUsageExitsWithTwoAndTouchesNothing) {
  testing::TempDir dir;
  const std::string file = dir / "a.txt";
  WriteFile(file, Gbk(kSimplified));
  // problem is the text between the program-name prefix and the help line. In the case where -j is
  // followed by the file, the path is read as the thread count, so the message quotes the path
  // itself.
  struct Case {
    std::vector<std::string> args;
    std::string problem;
  } cases[] = {
      {{}, "no --mode given"},
      {{file}, "no --mode given"},
      {{"--mode"}, "--mode needs a MODE"},
      {{"--mode", "gb2tw", file}, "unknown mode 'gb2tw'"},
      {{"--mode", "GB2GBK", file}, "unknown mode 'GB2GBK'"},
      {{"--mode", "gb2gbk"}, "no FILE given"},
      {{"--mode", "gb2gbk", "--no-charset-tag"}, "no FILE given"},
      {{"--mode", "gb2gbk", "--silent", file}, "unknown option '--silent'"},
      {{"--mode", "gb2gbk", "-x", file}, "unknown option '-x'"},
      {{"--mode", "gb2gbk", "-", file}, "'-' cannot be combined with files"},
      {{"--mode", "gb2gbk", "--mode", "gbk2gb", file}, "--mode given more than once"},
      {{"--mode=gb2gbk", "--mode=gb2gbk", file}, "--mode given more than once"},
      {{"--mode", "gb2gbk", "-qq", file}, "unknown option '-qq'"},
      {{"--mode", "gb2gbk", "--version=1", file}, "unknown option '--version=1'"},
      {{"-q"}, "no --mode given"},
      {{"--detect"}, "no FILE given"},
      {{"--detect", "--mode", "gb2gbk", file}, "--detect takes no conversion"},
      {{"--detect", "--to", "utf-8", file}, "--detect takes no conversion"},
      {{"--from", "gbk", file}, "no --to given"},
      {{"--s2t", file}, "no --to given"},
      {{"--to"}, "--to needs an encoding"},
      {{"--to", "utf8", file}, "unknown encoding 'utf8' for --to"},
      {{"--to", "auto", file}, "unknown encoding 'auto' for --to"},
      {{"--from", "latin1", "--to", "utf-8", file}, "unknown encoding 'latin1' for --from"},
      {{"--to", "utf-8", "--to=gbk", file}, "--to given more than once"},
      {{"--to", "utf-8", "--s2t", "--t2s", file}, "--s2t and --t2s given together or twice"},
      {{"--mode", "gb2utf8", "--to", "utf-8", file},
       "--mode cannot be combined with --from, --to, --s2t or --t2s"},
      {{"--to", "utf-8"}, "no FILE given"},
      {{"--json", "--to", "utf-8", "-"},
       "--dry-run, --json and --keep-time cannot be combined with '-'"},
      {{"-n", "--mode", "gb2big5", "-"},
       "--dry-run, --json and --keep-time cannot be combined with '-'"},
      {{"--detect", "--json", file}, "--detect takes no --dry-run, --json or --keep-time"},
      {{"--mode", "gb2big5", "-j", file},
       "-j needs a number of threads from 1, not '" + file + "'"},
      {{"--mode", "gb2big5", "-j0", file}, "-j needs a number of threads from 1, not '0'"},
      {{"--mode", "gb2big5", "--jobs=x", file}, "-j needs a number of threads from 1, not 'x'"},
      {{"--mode", "gb2big5", file, "-j"}, "-j needs a number of threads"},
      {{"--mode", "gb2gbk", "-r"}, "no FILE given"},
      {{"-r", dir.path().string()}, "no --mode given"},
      {{"--mode", "gb2gbk", "-r", "-"}, "-r cannot be combined with '-'"},
      {{"--to", "utf-8", "-", "--recursive"}, "-r cannot be combined with '-'"},
      {{"--detect", "-r", "-"}, "-r cannot be combined with '-'"},
      {{"--mode", "gb2gbk", "--include", "*.txt", dir.path().string()},
       "--include and --exclude need -r"},
      {{"--detect", "--exclude=*.htm", file}, "--include and --exclude need -r"},
      {{"--mode", "gb2gbk", "-r", "--include"}, "--include needs a PATTERN"},
      {{"--mode", "gb2gbk", "-r", dir.path().string(), "--exclude"}, "--exclude needs a PATTERN"},
      {{"--mode", "gb2gbk", "-r", "--exclude", "txt", dir.path().string()},
       "--exclude 'txt' matches no file: a PATTERN is * or *.EXT"},
      {{"--to", "utf-8", "-r", "--include=*.tar.gz", dir.path().string()},
       "--include '*.tar.gz' matches no file: a PATTERN is * or *.EXT"},
      {{"--mode", "gb2utf8", "--dict", file, file},
       "--dict needs a conversion between simplified and traditional (--s2t, --t2s, or a mode "
       "that has one)"},
      {{"--to", "utf-8", "--dict=" + file, file},
       "--dict needs a conversion between simplified and traditional (--s2t, --t2s, or a mode "
       "that has one)"},
      {{"--mode", "gb2big5", file, "--dict"}, "--dict needs a FILE"},
      {{"--mode", "gb2big5", "--by-char", "--dict", file, file},
       "--dict cannot be combined with --by-char"},
      {{"--detect", "--dict", file, file}, "--detect takes no conversion"},
      {{"--mode", "utf8s2t", "--opencc", "tw2s", file},
       "--opencc tw2s does not fit a simplified to traditional conversion: use s2tw, s2twp, s2hk, "
       "s2hkp or s2t"},
      {{"--to", "gbk", "--t2s", "--opencc=s2hkp", file},
       "--opencc s2hkp does not fit a traditional to simplified conversion: use tw2s, tw2sp, hk2s, "
       "hk2sp or t2s"},
      {{"--mode", "gb2big5", "--opencc", "s2cn", file},
       "unknown configuration 's2cn' for --opencc: use s2tw, s2twp, s2hk, s2hkp, s2t, tw2s, tw2sp, "
       "hk2s, hk2sp or t2s"},
      {{"--mode", "gb2big5", "--opencc", "S2TW", file},
       "unknown configuration 'S2TW' for --opencc: use s2tw, s2twp, s2hk, s2hkp, s2t, tw2s, tw2sp, "
       "hk2s, hk2sp or t2s"},
      {{"--mode", "gb2big5", "--opencc", "s2tw", "--opencc=s2tw", file},
       "--opencc given more than once"},
      {{"--mode", "gbk2big5", "--opencc", "s2twp", file},
       "--opencc needs a conversion between simplified and traditional (--s2t, --t2s, or a mode "
       "that has one)"},
      {{"--to", "utf-8", "--opencc", "s2twp", file},
       "--opencc needs a conversion between simplified and traditional (--s2t, --t2s, or a mode "
       "that has one)"},
      {{"--mode", "gb2big5", "--by-char", "--opencc", "s2twp", file},
       "--opencc cannot be combined with --by-char"},
      {{"--mode", "gb2big5", file, "--opencc"}, "--opencc needs a CONFIG"},
      {{"--detect", "--opencc", "s2twp", file}, "--detect takes no conversion"},
  };
  // line joins the arguments with spaces, only to name the failing case in messages. The empty
  // case gives an empty line.
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    Outcome o = Convert(c.args);
    // Usage errors exit with 2, apart from status 1, which marks files left alone, and nothing
    // goes to standard output.
    EXPECT_EQ(o.exit, 2) << line;
    EXPECT_EQ(o.out, "") << line;
    // Two lines, the error and where help is, so that the error stays in sight.
    EXPECT_EQ(o.err, "orvela-convert: " + c.problem + "\nTry 'orvela-convert --help'.\n") << line;
    // The file is unchanged even in cases that name it together with a valid mode, such as a
    // repeated --mode, so arguments are checked before any file is touched.
    EXPECT_EQ(ReadFile(file), Gbk(kSimplified)) << line;
  }
}

// Each mode name, given in place on two files. The expected outputs show which script and code
// page each mode goes from and to.
TEST(OrvelaConvert, EachModeNameConvertsFilesInPlace) {
  struct Case {
    const char* name;
    std::string in, out;
  } cases[] = {
      {"gb2gbk", Gbk(kSimplified), Gbk(kTraditional)},
      {"gbk2gb", Gbk(kTraditional), Gbk(kSimplified)},
      {"gb2big5", Gbk(kSimplified), Big5(kTraditional)},
      {"big52gb", Big5(kTraditional), Gbk(kSimplified)},
      {"big52gbk", Big5(kTraditional), Gbk(kTraditional)},
      {"gbk2big5", Gbk(kTraditional), Big5(kTraditional)},
      {"gb2utf8", Gbk(kSimplified), kSimplified},
      {"big52utf8", Big5(kTraditional), kTraditional},
      {"utf82gb", kSimplified, Gbk(kSimplified)},
      {"utf82big5", kTraditional, Big5(kTraditional)},
      {"utf8s2t", kSimplified, kTraditional},
      {"utf8t2s", kTraditional, kSimplified},
  };
  testing::TempDir dir;
  for (const Case& c : cases) {
    // The second name begins with '-'. The "--" before both files must end option parsing, or
    // "-second.txt" would be read as an option.
    const std::string first = dir / "first.txt", second = dir / "-second.txt";
    WriteFile(first, c.in);
    WriteFile(second, c.in);
    Outcome o = Convert({"--mode", c.name, "--", first, second});
    EXPECT_EQ(o.exit, 0) << c.name;
    // When every file converts, the notice alone is printed, with no counts line and no list.
    EXPECT_EQ(o.out, "编码转换完成！\n") << c.name;
    EXPECT_EQ(o.err, "") << c.name;
    EXPECT_EQ(ReadFile(first), c.out) << c.name;
    EXPECT_EQ(ReadFile(second), c.out) << c.name;
  }
}

// The tables a run builds are kept in the cache folder that XDG_CACHE_HOME names; a run that
// reads them converts as the one that built them, and so does one that cannot keep them.
TEST(OrvelaConvert, KeepsItsTablesInTheUsersCacheFolder) {
  // One cache folder is shared by all the runs below. It also holds a plain file that serves as an
  // unusable cache location.
  testing::TempDir cache;
  // A regular file given as XDG_CACHE_HOME in the "unable to keep" runs, so the program cannot
  // create folders under it and must convert without keeping its tables.
  WriteFile(cache / "file", "not a folder");
  // Copies the parent environment without any XDG_CACHE_HOME entry, since rfind at position 0 is a
  // prefix test, and then adds the chosen one. This way exactly one setting reaches the child.
  auto inCache = [](const std::string& folder) {
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
      if (std::string_view(*e).rfind("XDG_CACHE_HOME=", 0) != 0) environment.push_back(*e);
    environment.push_back("XDG_CACHE_HOME=" + folder);
    return environment;
  };
  struct Case {
    const char* mode;
    std::string in, out;
  } cases[] = {
      {"utf8s2t", kSimplified, kTraditional},
      {"gb2big5", Gbk(kSimplified), Big5(kTraditional)},
      {"big52gb", Big5(kTraditional), Gbk(kSimplified)},
  };
  for (const Case& c : cases) {
    // Three runs per mode, in order. The first builds the tables in the empty cache, the second
    // finds them, and the third points at the plain file. All three must give the same output and
    // an empty standard error.
    for (const char* run : {"building", "reading", "unable to keep"}) {
      SCOPED_TRACE(std::string(c.mode) + ", " + run);
      // run[0] == 'u' picks out "unable to keep", the only run name beginning with that letter.
      const std::string folder = run[0] == 'u' ? cache / "file" : cache.path().string();
      const Outcome o = Convert({"--mode", c.mode, "-"}, c.in, ORVELA_CONVERT, inCache(folder));
      EXPECT_EQ(o.exit, 0);
      EXPECT_EQ(o.out, c.out);
      EXPECT_EQ(o.err, "");
    }
  }
  // The building runs left something under orvela/tables in the cache folder, so the reading runs
  // had tables to read.
  EXPECT_FALSE(std::filesystem::is_empty(cache / "orvela/tables"));

  // An engine with the user's dictionary is kept too, for that dictionary only: one changed
  // between runs is built again.
  const std::string words = cache / "words.txt";
  const std::string in = "用鼠标\n";
  // The second dictionary repeats the first, so a kept engine may be reused. The third changes the
  // replacement, so a stale engine would give 用滑鼠 where 用耗子 is expected. The fourth changes it
  // back.
  const std::pair<const char*, std::string> dictionaries[] = {{"鼠标\t滑鼠\n", "用滑鼠\n"},
                                                              {"鼠标\t滑鼠\n", "用滑鼠\n"},
                                                              {"鼠标\t耗子\n", "用耗子\n"},
                                                              {"鼠标\t滑鼠\n", "用滑鼠\n"}};
  for (const auto& [dictionary, out] : dictionaries) {
    SCOPED_TRACE(dictionary);
    WriteFile(words, dictionary);
    // Each run gets the real cache folder, so engines kept by earlier runs are there to be found.
    const Outcome o = Convert({"--mode", "utf8s2t", "--dict", words, "-"}, in, ORVELA_CONVERT,
                              inCache(cache.path().string()));
    EXPECT_EQ(o.exit, 0);
    EXPECT_EQ(o.out, out);
  }
}

// Phrase-aware by default; --by-char maps each character alone, in place and as a
// filter alike.
// Standard error is no terminal here: no progress line, with or without --quiet.
TEST(OrvelaConvert, NoProgressLineUnlessOnATerminal) {
  testing::TempDir dir;
  // No flag, the long flag and the short flag. The empty string means nothing is inserted.
  for (const char* quiet : {"", "--quiet", "-q"}) {
    const std::string file = dir / "a.txt";
    WriteFile(file, Gbk(kSimplified));
    std::vector<std::string> args = {"--mode", "gb2big5", file};
    // Inserted before --mode, so the option's place among the others does not matter.
    if (*quiet) args.insert(args.begin(), quiet);
    const Outcome o = Convert(args);
    EXPECT_EQ(o.exit, 0);
    // Standard error is a file here, so no progress line is written even without --quiet.
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(ReadFile(file), Big5(kTraditional));
  }
}

// Without --by-char, whole phrases are converted: 头发 becomes 頭髮 and 皇后 stays as it is. With it,
// each character maps alone, giving 頭發 and 皇後. Likewise gbk2gb keeps 乾隆 as a phrase but turns 乾
// alone into 干.
TEST(OrvelaConvert, ByCharMapsCharactersAlone) {
  struct Case {
    std::vector<std::string> args;
    std::string in, out;
  } cases[] = {
      {{"--mode", "gb2gbk"}, Gbk("头发和皇后"), Gbk("頭髮和皇后")},
      {{"--mode", "gb2gbk", "--by-char"}, Gbk("头发和皇后"), Gbk("頭發和皇後")},
      {{"--by-char", "--mode", "gb2big5"}, Gbk("头发"), Big5("頭發")},
      {{"--mode", "gbk2gb"}, Gbk("乾隆"), Gbk("乾隆")},
      {{"--mode", "gbk2gb", "--by-char"}, Gbk("乾隆"), Gbk("干隆")},
  };
  testing::TempDir dir;
  const std::string file = dir / "a.txt";
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    // Written again for each case, because the previous case's in-place run changed the file.
    WriteFile(file, c.in);
    // Each case runs twice, once in place on the file and once as a filter on the original input,
    // and both must give c.out.
    std::vector<std::string> inPlace = c.args, filter = c.args;
    inPlace.push_back(file);
    filter.push_back("-");
    EXPECT_EQ(Convert(inPlace).exit, 0) << line;
    EXPECT_EQ(ReadFile(file), c.out) << line;
    Outcome o = Convert(filter, c.in);
    EXPECT_EQ(o.exit, 0) << line;
    EXPECT_EQ(o.out, c.out) << line;
  }
}

// A file not in the mode's source code page is refused (status 1, the reason
// listed), in place and as a filter, unless --force is given.
TEST(OrvelaConvert, TheEncodingCheckRefusesUnlessForced) {
  testing::TempDir dir;
  const std::string file = dir / "big5.txt";
  // The three copies of the traditional line go in as Big5 bytes, while the mode reads GBK.
  const std::string big5 = Big5(kTraditional + kTraditional + kTraditional);
  WriteFile(file, big5);
  Outcome refused = Convert({"--mode", "gb2gbk", file});
  EXPECT_EQ(refused.exit, 1);
  // The refusal report is the notice, then the counts line, a blank line and a heading, then the
  // path with its reason. The exit status is 1 and the file is unchanged.
  EXPECT_EQ(refused.out, "编码转换完成！\n已转换 0 个文件，1 个文件未改动。\n\n以下文件未改动：\n" +
                             file + "：看来是 Big5 文本，不是 GBK 文本\n");
  EXPECT_EQ(ReadFile(file), big5);
  // As a filter, a refusal writes nothing to standard output and the reason to standard error,
  // prefixed by the program name and '-'.
  Outcome filtered = Convert({"--mode", "gb2gbk", "-"}, big5);
  EXPECT_EQ(filtered.exit, 1);
  EXPECT_EQ(filtered.out, "");
  EXPECT_EQ(filtered.err, "orvela-convert: -: 看来是 Big5 文本，不是 GBK 文本\n");

  // The forced results are compared with whatever ApplyMode makes of the Big5 bytes under gb2gbk,
  // rather than with text written out here.
  const std::string converted = ApplyMode(ConversionMode::RbGB2GBK, big5);
  Outcome forcedFilter = Convert({"--mode", "gb2gbk", "--force", "-"}, big5);
  EXPECT_EQ(forcedFilter.exit, 0);
  EXPECT_EQ(forcedFilter.out, converted);
  Outcome forced = Convert({"--force", "--mode", "gb2gbk", file});
  EXPECT_EQ(forced.exit, 0);
  EXPECT_EQ(ReadFile(file), converted);
}

// A character GBK lacks: left alone with the first one named, unless forced.
TEST(OrvelaConvert, AUtf8FileWithCharactersTheCodePageLacksIsLeftAloneUnlessForced) {
  testing::TempDir dir;
  const std::string file = dir / "utf8.txt";
  const std::string text = "第一行\n第二行有“\uD55C”和“\U00020000”。\n";
  WriteFile(file, text);
  Outcome refused = Convert({"--mode", "utf82gb", file});
  EXPECT_EQ(refused.exit, 1);
  EXPECT_NE(
      refused.out.find(file + "：含有 2 个 GBK 中没有的字符，第一个是第 2 行的“\uD55C”（U+D55C）"),
      std::string::npos)
      << refused.out;
  EXPECT_EQ(ReadFile(file), text);
  // Forced, the file is converted with "?" for them, reported, and the status says so.
  Outcome forced = Convert({"--mode", "utf82gb", "--force", file});
  EXPECT_EQ(forced.exit, 1);
  EXPECT_NE(
      forced.out.find(file + "：含有 2 个 GBK 中没有的字符，第一个是第 2 行的“\uD55C”（U+D55C）"),
      std::string::npos)
      << forced.out;
  // Each of the two characters GBK lacks became one ASCII "?", and everything else was converted.
  EXPECT_EQ(ReadFile(file), Gbk("第一行\n第二行有“?”和“?”。\n"));

  Outcome filtered = Convert({"--mode", "utf82gb", "-"}, text);
  EXPECT_EQ(filtered.exit, 1);
  EXPECT_EQ(filtered.out, "");
  EXPECT_EQ(filtered.err,
            "orvela-convert: -: 含有 2 个 GBK 中没有的字符，第一个是第 2 行的“\uD55C”（U+D55C）\n");
  // The forced filter's input starts with a UTF-8 byte order mark, and the expected output is the
  // GBK text alone, so the mark is dropped. Standard error adds that the characters were written
  // as "?".
  Outcome forcedFilter = Convert({"--mode", "utf82gb", "--force", "-"}, "\xEF\xBB\xBF" + text);
  EXPECT_EQ(forcedFilter.exit, 1);
  EXPECT_EQ(forcedFilter.out, Gbk("第一行\n第二行有“?”和“?”。\n"));
  EXPECT_EQ(forcedFilter.err,
            "orvela-convert: -: 含有 2 个 GBK 中没有的字符，第一个是第 2 行的“\uD55C”（U+D55C），"
            "已写成“?”\n");
}

// As iconv -c: characters the target lacks become "?", the file is converted, the report
// lists it under its own heading with the first and its line, and the status is 1. The
// 234 GB2312 hanzi Big5 lacks are such characters (傈), in gb2big5 and gbk2big5 alike.
TEST(OrvelaConvert, CharactersTheTargetLacksAreReportedWithStatus1) {
  testing::TempDir dir;
  const std::string file = dir / "gbk.txt", clean = dir / "clean.txt";
  const std::string text = "第一行？\n傈僳族的?\n傈\n";
  for (const char* mode : {"gb2big5", "gbk2big5"}) {
    SCOPED_TRACE(mode);
    WriteFile(file, Gbk(text));
    WriteFile(clean, Gbk("第一行\n"));
    // clean converts fully and file has replacements, so the counts line reports 1 file with
    // replaced characters, under a heading of its own.
    Outcome o = Convert({"--mode", mode, clean, file});
    EXPECT_EQ(o.exit, 1);
    EXPECT_EQ(o.out,
              "编码转换完成！\n1 个文件中有目标编码没有的字符，已写成“?”。\n\n"
              "以下文件已转换，但目标编码中没有的字符写成了“?”：\n" +
                  file + "：含有 2 个 Big5 中没有的字符，第一个是第 2 行的“傈”（U+5088）\n");
    // The expected bytes are built in pieces, because each 傈 becomes a single raw "?" between Big5
    // runs.
    EXPECT_EQ(ReadFile(file), Big5("第一行？\n") + "?" + Big5("僳族的?\n") + "?\n");
    Outcome filtered = Convert({"--mode", mode, "-"}, Gbk(text));
    EXPECT_EQ(filtered.exit, 1);
    // The filter writes the same bytes as the in-place run, and it reports on standard error with
    // ",已写成“?”" added.
    EXPECT_EQ(filtered.out, ReadFile(file));
    EXPECT_EQ(filtered.err,
              "orvela-convert: -: 含有 2 个 Big5 中没有的字符，第一个是第 2 行的“傈”（U+5088），"
              "已写成“?”\n");
  }
  // A "?" of the source is no character lost.
  WriteFile(file, Gbk("第一行?\n"));
  // A file whose only "?" is the source's own converts with status 0.
  EXPECT_EQ(Convert({"--mode", "gbk2big5", file}).exit, 0);
}

// Big5 bytes that Big5 reads as private use (电梯's 𨋢, HKSCS 0x9DF2) leave the file alone in
// every Big5 mode, naming the bytes, the line and Big5-HKSCS; --force converts as before.
TEST(OrvelaConvert, HkscsCharactersLeaveABig5FileAloneUnlessForced) {
  testing::TempDir dir;
  const std::string file = dir / "hkscs.txt";
  const std::string big5 = Big5("香港\n電梯") + "\x9D\xF2" + Big5("嗎？\n");
  const std::string reason =
      "含有 1 处 Big5 读作私用区字符的字节，第一处是第 2 行的 0x9D 0xF2，可能是 Big5-HKSCS 文本";
  // forcedExit differs by target. The GBK targets have no such character, so they write "?" and
  // exit with 1. UTF-8 keeps the private-use code point and exits with 0.
  const struct Case {
    const char* mode;
    std::string forced;
    int forcedExit;
  } cases[] = {{"big52gb", Gbk("香港\n电梯") + "?" + Gbk("吗？\n"), 1},
               {"big52gbk", Gbk("香港\n電梯") + "?" + Gbk("嗎？\n"), 1},
               {"big52utf8", "香港\n電梯\uECD4嗎？\n", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    WriteFile(file, big5);
    Outcome refused = Convert({"--mode", c.mode, file});
    EXPECT_EQ(refused.exit, 1);
    EXPECT_EQ(refused.out,
              "编码转换完成！\n已转换 0 个文件，1 个文件未改动。\n\n以下文件未改动：\n" + file +
                  "：" + reason + "\n");
    // Refused in place: the bytes are untouched and the reason names the byte pair, its line and
    // Big5-HKSCS.
    EXPECT_EQ(ReadFile(file), big5);
    Outcome filtered = Convert({"--mode", c.mode, "-"}, big5);
    EXPECT_EQ(filtered.exit, 1);
    EXPECT_EQ(filtered.out, "");
    EXPECT_EQ(filtered.err, "orvela-convert: -: " + reason + "\n");
    Outcome forced = Convert({"--mode", c.mode, "--force", file});
    EXPECT_EQ(forced.exit, c.forcedExit);
    EXPECT_EQ(ReadFile(file), c.forced);
  }
}

TEST(OrvelaConvert, TheCharsetTagIsRewrittenUnlessSwitchedOff) {
  testing::TempDir dir;
  const std::string page = dir / "page.htm";
  // Builds a page whose meta tag names the given charset. The rest of the page is ASCII, so only
  // the tag can change.
  auto html = [](const char* charset) {
    return "<html>\n<meta http-equiv=Content-Type content=text/html;charset=" +
           std::string(charset) + ">\n";
  };
  WriteFile(page, html("gb2312"));
  // gb2big5 rewrites gb2312 in the tag to big5.
  EXPECT_EQ(Convert({"--mode", "gb2big5", page}).exit, 0);
  EXPECT_EQ(ReadFile(page), html("big5"));
  // The --mode=NAME form, with --no-charset-tag after it and then before it. The tag keeps big5
  // both times.
  EXPECT_EQ(Convert({"--mode=big52gb", "--no-charset-tag", page}).exit, 0);
  EXPECT_EQ(ReadFile(page), html("big5"));
  EXPECT_EQ(Convert({"--no-charset-tag", "--mode", "big52gb", page}).exit, 0);
  EXPECT_EQ(ReadFile(page), html("big5"));
  // Without the switch, big52gb writes the tag as GB2312 in upper case, unlike the lower-case name
  // it first read.
  EXPECT_EQ(Convert({"--mode", "big52gb", page}).exit, 0);
  EXPECT_EQ(ReadFile(page), html("GB2312"));
}

// Exit status 1 whenever a listed file was not converted; 0 when each was converted or needed
// no change.
TEST(OrvelaConvert, FilesLeftAloneAreListedAfterTheNoticeWithStatusOne) {
  testing::TempDir dir;
  const std::string missing = dir / "missing.txt", binary = dir / "zero.bin",
                    good = dir / "good.txt", ascii = dir / "ascii.txt", folder = dir / "folder";
  // Built with an explicit length of 5, so the zero byte in the middle is kept. A plain literal
  // would stop before it.
  const std::string zero("ab\0cd", 5);
  WriteFile(binary, zero);
  WriteFile(ascii, "ascii\n");
  std::filesystem::create_directory(folder);
  struct Case {
    std::vector<std::string> files;
    int exit;
    std::string listed;
  } cases[] = {
      {{missing, good}, 1, missing + "：文件不存在\n"},
      {{binary, good}, 1, binary + "：含有零字节，不是文本文件\n"},
      {{folder, good}, 1, folder + "：是文件夹\n"},
      {{good, good}, 1, good + "：与前面列出的文件是同一个文件\n"},
      {{good, ascii}, 0, ""},
  };
  // good is written in GBK again for every case, because each run converts it to Big5.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files[0]);
    WriteFile(good, Gbk(kSimplified));
    std::vector<std::string> args{"--mode", "gb2big5"};
    args.insert(args.end(), c.files.begin(), c.files.end());
    // Each case puts the problem file first and good second, except the last. There, ascii needs
    // no change, so the output is the notice alone and the status is 0. Naming good twice lists
    // the second as the same file.
    Outcome o = Convert(args);
    EXPECT_EQ(o.exit, c.exit);
    EXPECT_EQ(
        o.out,
        c.listed.empty()
            ? "编码转换完成！\n"
            : "编码转换完成！\n已转换 1 个文件，1 个文件未改动。\n\n以下文件未改动：\n" + c.listed);
    EXPECT_EQ(ReadFile(good), Big5(kTraditional));
  }
  // The file with a zero byte was never written.
  EXPECT_EQ(ReadFile(binary), zero);
}

// --detect: a line a file (path, tab, encoding, tab, why), nothing written, status 1 when any
// is unknown or unreadable.
TEST(OrvelaConvert, DetectNamesEachFilesEncodingAndChangesNothing) {
  testing::TempDir dir;
  struct Case {
    const char* name;
    std::string bytes;
    std::string line;  // after the path
  } cases[] = {
      {"ascii.txt", "plain\n", "ascii\t只有 ASCII 字符"},
      {"utf8.txt", kSimplified, "utf-8\t是有效的 UTF-8 文本"},
      {"utf8bom.txt", "\xEF\xBB\xBF" + kSimplified, "utf-8\t以 UTF-8 字节顺序标记开头"},
      {"utf16le.txt", testing::Encode("UTF-16LE", "\uFEFF" + kSimplified),
       "utf-16le\t以 UTF-16LE 字节顺序标记开头"},
      {"utf16be.txt", testing::Encode("UTF-16BE", "\uFEFF" + kTraditional),
       "utf-16be\t以 UTF-16BE 字节顺序标记开头"},
      {"gbk.txt", Gbk(kTraditional), "gbk\t只能读作 GBK，读作其他编码都含有无效的字节序列"},
      {"gb18030.txt", testing::Encode("gb18030", kSimplified + "𠀀\n"),
       "gb18030\t含有 GBK 中没有的字符，是 GB18030 文本"},
      {"big5.txt", Big5(kTraditional), "big5\t只能读作 Big5，读作其他编码都含有无效的字节序列"},
      {"hkscs.txt", std::string("\x9D\xF2\xA4\xA4\xA4\xE5\xA1\x43\n"),
       "big5-hkscs\t含有 Big5 中没有的字符，是 Big5-HKSCS 文本"},
  };
  // All the files go into one --detect call, and the expected lines are built in the same order,
  // so the output follows the order of the arguments.
  std::vector<std::string> args = {"--detect"};
  std::string expected;
  for (const Case& c : cases) {
    WriteFile(dir / c.name, c.bytes);
    args.push_back(dir / c.name);
    expected += dir / c.name + "\t" + c.line + "\n";
  }
  Outcome o = Convert(args);
  EXPECT_EQ(o.exit, 0);
  EXPECT_EQ(o.out, expected);
  EXPECT_EQ(o.err, "");
  // Detection wrote nothing: each file still holds its exact bytes.
  for (const Case& c : cases) EXPECT_EQ(ReadFile(dir / c.name), c.bytes) << c.name;

  // Undecided, missing, a folder: each is named unknown with its reason, status 1.
  WriteFile(dir / "short.txt", Gbk("│ x │\n"));
  o = Convert(
      {"--detect", dir / "short.txt", dir / "gone.txt", dir.path().string(), dir / "gbk.txt"});
  EXPECT_EQ(o.exit, 1);
  // Status 1 even though gbk.txt is detected. Its line reuses cases[5].line without its first four
  // characters, "gbk\t", because the expected text writes "\tgbk\t" itself.
  EXPECT_EQ(o.out, dir / "short.txt" + "\tunknown\t无法确定编码：可能是 GBK 或 Big5\n" +
                       dir / "gone.txt" + "\tunknown\t文件不存在\n" + dir.path().string() +
                       "\tunknown\t是文件夹\n" + dir / "gbk.txt" + "\tgbk\t" +
                       cases[5].line.substr(4) + "\n");
  // Standard input as '-'.
  o = Convert({"--detect", "-"}, Big5(kTraditional));
  EXPECT_EQ(o.exit, 0);
  EXPECT_EQ(o.out, "-\t" + cases[7].line + "\n");
}

TEST(OrvelaConvert, FiltersStandardInputWithoutTheCharsetStep) {
  const std::string page =
      "<html>\r\n<meta http-equiv=Content-Type content=text/html;charset=gb2312>"
      "\r\n" +
      kSimplified;
  // As a filter, the charset step is skipped: the tag still says gb2312 while the text becomes
  // Big5.
  Outcome o = Convert({"--mode", "gb2big5", "-"}, Gbk(page));
  EXPECT_EQ(o.exit, 0);
  EXPECT_EQ(o.out, Big5("<html>\r\n<meta http-equiv=Content-Type content=text/html;charset=gb2312>"
                        "\r\n" +
                        kTraditional));
  EXPECT_EQ(o.err, "");

  // Larger than any pipe buffer.
  std::string large, expected;
  // The same unit is appended to input and expected output together until the input reaches 4 MiB,
  // which is 4u << 20, so expected matches the whole input.
  while (large.size() < (4u << 20)) {
    large += Big5(kTraditional);
    expected += Gbk(kSimplified);
  }
  o = Convert({"--mode", "big52gb", "-"}, large);
  EXPECT_EQ(o.exit, 0);
  // Compared with == so that a failure prints the message, not megabytes of text.
  EXPECT_TRUE(o.out == expected) << "the large input did not come through whole";

  // An empty input gives an empty output and status 0.
  o = Convert({"--mode", "gbk2gb", "-"}, "");
  EXPECT_EQ(o.exit, 0);
  EXPECT_EQ(o.out, "");
}

TEST(OrvelaConvert, DictComesBeforeTheConfigurationsWords) {
  testing::TempDir dir;
  const std::string words = dir / "words.txt", more = dir / "more.txt", file = dir / "a.txt";
  // The line starting with # is skipped. more maps 豆干 to itself, and in the first run that later
  // dictionary's entry wins over words' 豆腐. 麦旋风 comes from words, and 买 to 買 from the
  // configuration.
  WriteFile(words, "# 我的词典\n豆干\t豆腐\n麦旋风\t冰炫風\n");
  WriteFile(more, "豆干\t豆干\n");
  const std::string text = "买豆干和麦旋风。\n";
  WriteFile(file, text);
  Outcome o = Convert({"--mode", "utf8s2t", "--dict", words, "--dict=" + more, file});
  EXPECT_EQ(o.exit, 0) << o.err;
  EXPECT_EQ(ReadFile(file), "買豆干和冰炫風。\n");

  // With only words, 豆干 becomes 豆腐. The source encoding of the GBK input is found by detection,
  // and the output is Big5.
  o = Convert({"--to", "big5", "--s2t", "--dict", words, "-"}, Gbk(text));
  EXPECT_EQ(o.exit, 0) << o.err;
  EXPECT_EQ(o.out, Big5("買豆腐和冰炫風。\n"));
}

// --opencc takes the configuration's words (s2twp: 鼠标 -> 滑鼠, 软件 -> 軟體; tw2sp back), in
// place and as a filter, with --mode or --s2t/--t2s; the text report names it.
TEST(OrvelaConvert, OpenccChoosesTheConfiguration) {
  testing::TempDir dir;
  const std::string file = dir / "a.txt";
  struct Case {
    std::vector<std::string> args;
    std::string in, out, note;
  } cases[] = {
      {{"--mode", "utf8s2t", "--opencc", "s2twp"},
       "鼠标和软件\n",
       "滑鼠和軟體\n",
       "繁简转换：台湾正体及台湾用词（s2twp）"},
      {{"--opencc=s2twp", "--mode", "gb2big5"},
       Gbk("鼠标和软件\n"),
       Big5("滑鼠和軟體\n"),
       "繁简转换：台湾正体及台湾用词（s2twp）"},
      {{"--mode", "utf8t2s", "--opencc", "tw2sp"},
       "滑鼠和軟體\n",
       "鼠标和软件\n",
       "繁简转换：从台湾正体，转为大陆用词（tw2sp）"},
      {{"--to", "utf-8", "--from", "big5", "--t2s", "--opencc", "tw2sp"},
       Big5("滑鼠和軟體\n"),
       "鼠标和软件\n",
       "繁简转换：从台湾正体，转为大陆用词（tw2sp）"},
      {{"--mode", "utf8s2t", "--opencc", "s2tw"}, "鼠标\n", "鼠標\n", "繁简转换：台湾正体（s2tw）"},
  };
  for (const Case& c : cases) {
    // Each case is converted in place and then as a filter, and the report's second line is the
    // configuration note.
    SCOPED_TRACE(c.args[2]);
    WriteFile(file, c.in);
    std::vector<std::string> args = c.args;
    args.push_back(file);
    Outcome o = Convert(args);
    EXPECT_EQ(o.exit, 0) << o.err;
    EXPECT_EQ(o.out, "编码转换完成！\n" + c.note + "\n");
    EXPECT_EQ(ReadFile(file), c.out);
    // The same arguments with the file replaced by '-', and the original input on standard input.
    args.back() = "-";
    o = Convert(args, c.in);
    EXPECT_EQ(o.exit, 0) << o.err;
    EXPECT_EQ(o.out, c.out);
  }
}

// The report names the configuration: the note stands under the summary, above the files left
// alone; --json's summary has it as "opencc", null without a simplified/traditional step; a
// user's dictionary goes on top of it and is named too.
TEST(OrvelaConvert, TheReportNamesTheConfiguration) {
  testing::TempDir dir;
  const std::string file = dir / "a.txt", missing = dir / "missing.txt", words = dir / "words.txt";
  WriteFile(words, "软件\t软件\n");
  WriteFile(file, "鼠标和软件\n");
  // 鼠标 becomes 滑鼠 through s2twp, while the dictionary keeps 软件 as it is, so the dictionary wins.
  // The note names the dictionary by its file name only and stands between the counts and the list
  // of files left alone.
  Outcome o = Convert({"--mode", "utf8s2t", "--opencc", "s2twp", "--dict", words, file, missing});
  EXPECT_EQ(o.exit, 1);
  EXPECT_EQ(o.out,
            "编码转换完成！\n已转换 1 个文件，1 个文件未改动。\n"
            "繁简转换：台湾正体及台湾用词（s2twp），用户词典：words.txt\n\n"
            "以下文件未改动：\n" +
                missing + "：文件不存在\n");
  EXPECT_EQ(ReadFile(file), "滑鼠和软件\n");

  // utf8t2s without --opencc gives "tw2s", and gb2utf8, which has no simplified or traditional
  // step, gives null.
  const struct {
    std::vector<std::string> args;
    std::string opencc;
  } cases[] = {{{"--mode", "utf8s2t", "--opencc", "s2hk"}, "\"s2hk\""},
               {{"--mode", "utf8t2s"}, "\"tw2s\""},
               {{"--mode", "gb2utf8"}, "null"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opencc);
    WriteFile(file, "鼠标\n");
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--json", "--dry-run", file});
    o = Convert(args);
    // The key is searched together with its neighbours, so its place in the summary, before
    // "status", is checked too.
    EXPECT_NE(o.out.find(",\"opencc\":" + c.opencc + ",\"status\":"), std::string::npos) << o.out;
  }
}

// A dictionary that cannot be used stops the run before anything is converted.
TEST(OrvelaConvert, ADictThatCannotBeUsedConvertsNothing) {
  testing::TempDir dir;
  const std::string good = dir / "good.txt", file = dir / "a.txt";
  WriteFile(good, "豆干\t豆干\n");
  struct Case {
    std::string dictionary, error;
  } cases[] = {
      {"", "Cannot open file " + (dir / "none.txt") + ": No such file or directory"},
      {"豆干\t豆干\n" + Gbk("麦旋风\t冰炫風") + "\n",
       "词典文件 " + (dir / "none.txt") + " 第 2 行不是 UTF-8 文本"},
      {"\n豆干 豆干\n", "词典文件 " + (dir / "none.txt") + " 第 2 行没有制表符分隔词语和替换词"},
      {"\t豆干\n", "词典文件 " + (dir / "none.txt") + " 第 1 行的词语为空"},
      {"豆干\t\n", "词典文件 " + (dir / "none.txt") + " 第 1 行的替换词为空"},
  };
  for (const Case& c : cases) {
    const std::string bad = dir / "none.txt";
    std::filesystem::remove(bad);
    if (!c.dictionary.empty()) WriteFile(bad, c.dictionary);
    WriteFile(file, "买豆干\n");
    // A good dictionary comes before the bad one and still does not let the run go on: exit 1,
    // nothing on standard output, and the file unchanged.
    Outcome o = Convert({"--mode", "utf8s2t", "--dict", good, "--dict", bad, file});
    EXPECT_EQ(o.exit, 1) << c.error;
    EXPECT_EQ(o.out, "") << c.error;
    EXPECT_EQ(o.err, "orvela-convert: " + c.error + "\n");
    EXPECT_EQ(ReadFile(file), "买豆干\n") << c.error;
    // The same refusal as a filter, with the bad dictionary alone.
    o = Convert({"--mode", "utf8s2t", "--dict", bad, "-"}, "买豆干\n");
    EXPECT_EQ(o.exit, 1) << c.error;
    EXPECT_EQ(o.out, "") << c.error;
    EXPECT_EQ(o.err, "orvela-convert: " + c.error + "\n");
  }
}

// A replacement that changes a word's length is written as it stands: in a conversion that
// writes it in a code page lacking one of its characters, the dictionary is refused before
// anything is converted, where UTF-8 takes it.
TEST(OrvelaConvert, ADictReplacementTheCodePagesLackIsRefused) {
  testing::TempDir dir;
  const std::string words = dir / "words.txt", file = dir / "a.txt";
  struct Case {
    std::vector<std::string> conversion;
    std::string entry, in, out, error;
  } cases[] = {
      {{"--mode", "gb2big5"},
       "麦旋风\t冰炫风🍦",
       Gbk("麦旋风\n"),
       "",
       "词典中“麦旋风”的替换词“冰炫风🍦”含有 GBK 中没有的字符，请改用 UTF-8 转换"},
      {{"--mode", "gb2big5"},
       "麦旋风\t冰炫风了",
       Gbk("麦旋风\n"),
       "",
       "词典中“麦旋风”的替换词“冰炫风了”含有 Big5 中没有的字符，请改用 UTF-8 转换"},
      {{"--to", "big5", "--s2t"},
       "麦旋风\t冰炫风🍦",
       Gbk("麦旋风\n"),
       "",
       "词典中“麦旋风”的替换词“冰炫风🍦”含有 GBK 中没有的字符，请改用 UTF-8 转换"},
      {{"--mode", "utf8s2t"}, "麦旋风\t冰炫风🍦", "麦旋风\n", "冰炫风🍦\n", ""},
      {{"--mode", "gb2big5"}, "麦旋风\t冰炫風", Gbk("麦旋风\n"), Big5("冰炫風\n"), ""},
  };
  for (const Case& c : cases) {
    WriteFile(words, c.entry + "\n");
    WriteFile(file, c.in);
    std::vector<std::string> args = c.conversion;
    args.insert(args.end(), {"--dict", words, file});
    const Outcome o = Convert(args);
    // An empty error means the case must succeed and write c.out. Otherwise the run must fail with
    // that message and leave the input bytes.
    if (c.error.empty()) {
      EXPECT_EQ(o.exit, 0) << c.entry << o.err;
      EXPECT_EQ(ReadFile(file), c.out) << c.entry;
    } else {
      EXPECT_EQ(o.exit, 1) << c.entry;
      EXPECT_EQ(o.err, "orvela-convert: " + c.error + "\n");
      EXPECT_EQ(ReadFile(file), c.in) << c.entry;
    }
  }
}

// --to with each file's encoding found: a mixed folder goes to UTF-8 in one run with status
// 0, the report naming each file's encoding; a second run writes nothing, status 0 too.
TEST(OrvelaConvert, ToUtf8ConvertsAMixedFolderInOneRun) {
  testing::TempDir dir;
  const std::string gbk = dir / "gbk.txt", big5 = dir / "big5.txt", utf16 = dir / "utf16.txt",
                    utf8 = dir / "utf8.txt", page = dir / "page.html";
  WriteFile(gbk, Gbk(kSimplified));
  WriteFile(big5, Big5(kTraditional));
  WriteFile(utf16, std::string("\xFF\xFE\x80\x7B\r\x00\n\x00", 8));  // 简, CR LF
  WriteFile(utf8, kSimplified);
  WriteFile(page, Gbk("<meta charset=gb2312>\n" + kSimplified));
  // Kept as one vector so that the second run repeats the first exactly.
  const std::vector<std::string> args = {"--to", "utf-8", gbk, big5, utf16, utf8, page};
  Outcome o = Convert(args);
  EXPECT_EQ(o.exit, 0) << o.out << o.err;
  EXPECT_EQ(ReadFile(gbk), kSimplified);
  EXPECT_EQ(ReadFile(big5), kTraditional);
  EXPECT_EQ(ReadFile(utf16), "简\r\n");
  // The meta tag is rewritten to utf-8 along with the text.
  EXPECT_EQ(ReadFile(page), "<meta charset=utf-8>\n" + kSimplified);
  // Report lines follow the order of the arguments. The file that is already UTF-8 is listed as
  // already in the target encoding.
  EXPECT_EQ(o.out, "编码转换完成！\n\n各文件的原编码：\n" + gbk + "：GBK，已转换为 UTF-8\n" + big5 +
                       "：Big5，已转换为 UTF-8\n" + utf16 + "：UTF-16LE，已转换为 UTF-8\n" + utf8 +
                       "：UTF-8，已是目标编码\n" + page + "：GBK，已转换为 UTF-8\n");
  // Every file is UTF-8 now, so the second run converts nothing and still exits with 0.
  o = Convert(args);
  EXPECT_EQ(o.exit, 0);
  EXPECT_EQ(o.out.find("已转换为"), std::string::npos) << o.out;

  // A file it cannot tell is left alone with the reason, status 1.
  const std::string unsure = dir / "unsure.txt";
  // Two hanzi in GBK that the program cannot tell apart from Big5, so the file is left with that
  // reason.
  WriteFile(unsure, Gbk("你好"));
  o = Convert({"--to", "utf-8", unsure});
  EXPECT_EQ(o.exit, 1);
  EXPECT_NE(o.out.find(unsure + "：无法确定编码：可能是 GBK 或 Big5"), std::string::npos) << o.out;
  EXPECT_EQ(ReadFile(unsure), Gbk("你好"));

  // A named source and a Chinese step.
  WriteFile(gbk, Gbk(kSimplified));
  // A named source encoding with --s2t and UTF-16BE output. Only the first six bytes are checked:
  // a byte order mark and two characters.
  o = Convert({"--from", "gbk", "--to", "utf-16be", "--s2t", gbk});
  EXPECT_EQ(o.exit, 0) << o.out;
  EXPECT_EQ(ReadFile(gbk).substr(0, 6), std::string("\xFE\xFF\x7C\x21\x9A\xD4", 6));  // 簡體
}

TEST(OrvelaConvert, ToFiltersStandardInputFindingItsEncoding) {
  // As a filter, the source encoding is found from the input itself. An undecided input gives exit
  // 1, no output and the reason on standard error.
  Outcome o = Convert({"--to", "utf-8", "-"}, Big5(kTraditional));
  EXPECT_EQ(o.exit, 0);
  EXPECT_EQ(o.out, kTraditional);
  o = Convert({"--to", "gbk", "--t2s", "-"}, Big5(kTraditional));
  EXPECT_EQ(o.exit, 0);
  EXPECT_EQ(o.out, Gbk(kSimplified));
  o = Convert({"--to", "utf-8", "-"}, Gbk("你好"));
  EXPECT_EQ(o.exit, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "orvela-convert: -: 无法确定编码：可能是 GBK 或 Big5\n");
}

// Reads back a JSON string that JsonString wrote: the escapes it uses, \udcXX for a byte
// that is not UTF-8 among them.
std::string JsonStringBytes(std::string_view json) {
  std::string bytes;
  // Starts at 1 and stops before the last character, skipping the quotes around the string.
  for (std::size_t i = 1; i + 1 < json.size(); ++i) {
    if (json[i] != '\\') {
      bytes += json[i];
    } else if (json[i + 1] == 'u') {
      const unsigned unit = std::stoul(std::string(json.substr(i + 2, 4)), nullptr, 16);
      bytes += static_cast<char>(unit >= 0xDC80 ? unit - 0xDC00 : unit);
      // Skips the 'u' and three of the four digits; the loop's ++i steps past the last one.
      i += 5;
    } else {
      bytes += json[++i];
    }
  }
  return bytes;
}

// --json: a line per file as it is done and a summary last, the text report on standard
// error; --dry-run: the same report and status, nothing written.
TEST(OrvelaConvert, JsonLinesReportEachFileAndADryRunWritesNothing) {
  testing::TempDir dir;
  const std::string gbk = dir / "gbk.txt", big5 = dir / "big5.txt", missing = dir / "missing.txt";
  // Its bytes form an invalid UTF-8 name, so the report must escape them.
  const std::string odd = dir / "\xB2\xE2\xCA\xD4.txt";  // a GBK name, not UTF-8
  WriteFile(gbk, Gbk(kSimplified));
  WriteFile(big5, Big5(kTraditional));
  WriteFile(odd, kSimplified);
  const std::vector<std::string> args = {"--json", "--to", "big5",  "--s2t",
                                         gbk,      big5,   missing, odd};
  // converted is "converted" or "would-convert", and its first letter flips the counts between 2
  // converted and 2 would_convert, and dry_run between false and true. The GBK and Big5 texts are
  // 26 bytes: 12 hanzi at 2 bytes plus CR LF. The UTF-8 one is 38: 12 at 3 plus 2. The status is 1
  // because of the missing file.
  auto expected = [&](const char* converted) {
    return "{\"type\":\"file\",\"path\":\"" + gbk +
           "\",\"source\":\"gbk\",\"target\":\"big5\",\"status\":\"" + converted +
           "\",\"reason\":null,\"replaced\":0,\"bytes_in\":26,\"bytes_out\":26,\"note\":null}\n"
           "{\"type\":\"file\",\"path\":\"" +
           big5 +
           "\",\"source\":\"big5\",\"target\":\"big5\",\"status\":\"unchanged\",\"reason\":null,"
           "\"replaced\":0,\"bytes_in\":26,\"bytes_out\":26,\"note\":null}\n"
           "{\"type\":\"file\",\"path\":\"" +
           missing +
           "\",\"source\":null,\"target\":\"big5\",\"status\":\"left-alone\",\"reason\":"
           "\"文件不存在\","
           "\"replaced\":0,\"bytes_in\":0,\"bytes_out\":0,\"note\":null}\n"
           "{\"type\":\"file\",\"path\":\"" +
           dir.path().string() + "/\\udcb2\\udce2\\udcca\\udcd4.txt" +
           "\",\"source\":\"utf-8\",\"target\":\"big5\",\"status\":\"" + converted +
           "\",\"reason\":null,\"replaced\":0,\"bytes_in\":38,\"bytes_out\":26,\"note\":null}\n"
           "{\"type\":\"summary\",\"files\":4,\"converted\":" +
           (converted[0] == 'c' ? "2" : "0") +
           ",\"unchanged\":1,\"left_alone\":1,\"would_convert\":" +
           (converted[0] == 'c' ? "0" : "2") +
           ",\"replaced_files\":0,\"dry_run\":" + (converted[0] == 'c' ? "false" : "true") +
           ",\"opencc\":\"s2tw\",\"status\":1}\n";
  };
  std::vector<std::string> dryArgs = args;
  dryArgs.insert(dryArgs.begin(), "--dry-run");
  // The dry run comes first, so the real run still finds the original bytes. Both must give the
  // same status and file lines.
  Outcome o = Convert(dryArgs);
  EXPECT_EQ(o.exit, 1);
  EXPECT_EQ(o.out, expected("would-convert"));
  // With --json, the text report goes to standard error, here in its preview form.
  EXPECT_NE(o.err.find("预览完成：2 个文件将转换，1 个文件无需改动，1 个文件不会改动"),
            std::string::npos)
      << o.err;
  EXPECT_EQ(ReadFile(gbk), Gbk(kSimplified));
  EXPECT_EQ(ReadFile(odd), kSimplified);

  o = Convert(args);
  EXPECT_EQ(o.exit, 1);
  EXPECT_EQ(o.out, expected("converted"));
  EXPECT_TRUE(o.err.starts_with("编码转换完成！\n")) << o.err;
  EXPECT_EQ(ReadFile(gbk), Big5(kTraditional));
  EXPECT_EQ(ReadFile(odd), Big5(kTraditional));
  // Each line is JSON as jq reads it: the five objects, the summary last.
  const std::string lines = dir / "report.jsonl";
  WriteFile(lines, o.out);
  // Convert is reused to run jq: -s gathers the lines into one array, and the type of each object
  // must come out in order with the summary last.
  Outcome parsed = Convert({"-s", "-c", "map(.type)", lines}, "", "/usr/bin/jq");
  EXPECT_EQ(parsed.exit, 0) << parsed.err;
  EXPECT_EQ(parsed.out, "[\"file\",\"file\",\"file\",\"file\",\"summary\"]\n");
  ::unlink(lines.c_str());
  // The path comes back byte for byte.
  const std::size_t at = o.out.find("\"path\":\"" + dir.path().string() + "/\\udc");
  ASSERT_NE(at, std::string::npos);
  const std::size_t end = o.out.find("\",\"source\"", at);
  // at + 7 skips "path": and lands on the opening quote, and the length end - at - 6 reaches the
  // closing quote. JsonStringBytes drops both quotes and must give back the raw name.
  EXPECT_EQ(JsonStringBytes(o.out.substr(at + 7, end - at - 6)), odd);
}

// --keep-time: a converted file keeps its modification time; a dry run's status is the run's.
TEST(OrvelaConvert, KeepTimeLeavesTheTimesOfAConvertedFile) {
  testing::TempDir dir;
  const std::string a = dir / "a.txt", b = dir / "b.txt";
  for (const std::string& path : {a, b}) {
    WriteFile(path, Gbk(kSimplified));
    // The first entry sets the access time and the second the modification time, which is checked
    // later.
    const timespec old[2] = {{1000000000, 0}, {1200000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
  }
  // The dry run with -k goes first and changes nothing. The real run with -k and three threads
  // then converts a.
  Outcome dry = Convert({"-n", "-k", "--mode", "gb2big5", a});
  Outcome o = Convert({"-k", "-j", "3", "--mode", "gb2big5", a});
  EXPECT_EQ(dry.exit, 0);
  EXPECT_EQ(o.exit, 0);
  // b is converted without -k, as a contrast.
  EXPECT_EQ(Convert({"--mode", "gb2big5", b}).exit, 0);
  struct stat st {};
  ASSERT_EQ(::stat(a.c_str(), &st), 0);
  // a keeps the modification time set above, while b's differs from it, so only -k kept the time.
  EXPECT_EQ(st.st_mtim.tv_sec, 1200000000);
  ASSERT_EQ(::stat(b.c_str(), &st), 0);
  EXPECT_NE(st.st_mtim.tv_sec, 1200000000);
  EXPECT_EQ(ReadFile(a), Big5(kTraditional));
}

// As a user to whom permissions apply: the run stops at a read-only file with exit status 1.
TEST(OrvelaConvert, AFileThatMayNotBeWrittenStopsTheRunWithStatusOne) {
  testing::NobodyDir dir;
  // A copy of the program that "nobody" may run wherever the build lives.
  const std::string program = dir / "orvela-convert";
  // The copy is made executable for everyone, so the unprivileged user can run it.
  WriteFile(program, ReadFile(ORVELA_CONVERT));
  ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
  std::vector<std::string> paths;
  // The middle file is read-only (0444), and the others are writable (0644).
  for (int i = 0; i < 3; ++i)
    paths.push_back(
        dir.Add("file" + std::to_string(i) + ".txt", Gbk(kSimplified), i == 1 ? 0444 : 0644));
  std::string result = testing::AsUnprivilegedUser([&] {
    Outcome o = Convert({"--mode", "gb2big5", paths[0], paths[1], paths[2]}, "", program);
    return std::to_string(o.exit) + "|" + o.out + "|" + o.err;
  });
  // The run stops at the middle file with status 1, no standard output and the error. The first
  // file is already converted, and the third is untouched because the run stopped rather than
  // skipped.
  EXPECT_EQ(result, "1||orvela-convert: Cannot create file " + paths[1] + ": Permission denied\n");
  EXPECT_EQ(ReadFile(paths[0]), Big5(kTraditional));
  EXPECT_EQ(ReadFile(paths[1]), Gbk(kSimplified));
  EXPECT_EQ(ReadFile(paths[2]), Gbk(kSimplified));
}

// Every regular file below folder (links not followed) by its path there, with its bytes.
std::map<std::string, std::string> Contents(const std::filesystem::path& folder) {
  // Keys are paths relative to folder. The recursive iterator does not enter directory links by
  // default, and links are skipped here too, so the link back up in BuildTree adds nothing.
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (!entry.is_symlink() && entry.is_regular_file())
      files[std::filesystem::relative(entry.path(), folder).string()] =
          ReadFile(entry.path().string());
  return files;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  // Searching again after the inserted text means a to that contains from is not replaced again.
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

// A copy of the program at path: the type list it reads is then the test's, not the build's.
std::string CopyOfTheProgram(const std::string& path) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  WriteFile(path, ReadFile(ORVELA_CONVERT));
  // Owner read, write and execute, and read and execute for group and others, the same as mode
  // 0755.
  std::filesystem::permissions(
      path, std::filesystem::perms::owner_all | std::filesystem::perms::group_exec |
                std::filesystem::perms::others_exec | std::filesystem::perms::group_read |
                std::filesystem::perms::others_read);
  return path;
}

// Files in several encodings, a hidden file and folder, a link back up, types the window's
// default list holds and one it lacks.
void BuildTree(const std::string& root) {
  // Names differ in letter case and type, some begin with '.', and a UTF-16LE file lies two
  // folders down, so each selection rule has something to take or leave.
  const std::map<std::string, std::string> files{
      {"a.txt", Gbk(kSimplified)},
      {"b.log", Big5(kTraditional)},
      {"page.html", Gbk("<meta charset=gb2312>\n" + kSimplified)},
      {"notes.TXT", kSimplified},
      {"skip.doc", Gbk(kSimplified)},
      {".hidden.txt", Big5(kTraditional)},
      {".secret/x.txt", Gbk(kSimplified)},
      {"sub/c.txt", Gbk(kTraditional)},
      {"sub/deeper/d.htm", testing::Encode("UTF-16LE", "\uFEFF" + kSimplified)},
  };
  for (const auto& [name, bytes] : files) {
    std::filesystem::create_directories(std::filesystem::path(root + "/" + name).parent_path());
    WriteFile(root + "/" + name, bytes);
  }
  // A link from sub/deeper to sub, which a walk that followed links would enter again and again.
  std::filesystem::create_directory_symlink("..", root + "/sub/deeper/back");
}

// -r comes to the same as listing by hand the files it should take: the same exit status,
// report lines and bytes, in every form of the command.
TEST(OrvelaConvert, RecursiveRunsEqualListingTheFilesByHand) {
  struct Case {
    std::string name;
    std::vector<std::string> options;    // of both runs
    std::vector<std::string> selection;  // of the run with -r
    std::vector<std::string> arguments;  // relative to the tree, "" being the tree itself
    std::vector<std::string> files;      // what -r should take, in its order
    int exit;
  } cases[] = {
      {"types named, letter case ignored: the hidden file, not the hidden folder nor the link",
       {"--to", "utf-8"},
       {"--include", "*.txt", "--include", "*.HTML"},
       {""},
       {".hidden.txt", "a.txt", "notes.TXT", "page.html", "sub/c.txt"},
       0},
      {"the window's types less one",
       {"--to", "utf-8"},
       {"--exclude", "*.txt"},
       {""},
       {"b.log", "page.html", "sub/deeper/d.htm"},
       0},
      {"overlapping arguments, and a file named that is of no type taken",
       {"--to", "utf-8"},
       {"--include=*.txt"},
       {"sub", "", "sub/c.txt", "skip.doc", "./a.txt"},
       {"sub/c.txt", ".hidden.txt", "a.txt", "notes.TXT", "skip.doc"},
       0},
      {"a mode, refusing files of other encodings",
       {"--mode", "gb2big5"},
       {"--include", "*.txt"},
       {""},
       {".hidden.txt", "a.txt", "notes.TXT", "sub/c.txt"},
       1},
      {"detection",
       {"--detect"},
       {},
       {""},
       {".hidden.txt", "a.txt", "b.log", "notes.TXT", "page.html", "sub/c.txt", "sub/deeper/d.htm"},
       0},
  };
  testing::TempDir place;
  const std::string program = CopyOfTheProgram(place / "bin/orvela-convert");
  std::filesystem::create_directory(place / "home");
  // Both runs get only HOME, pointing at an empty folder, so neither picks up a list of types from
  // the tester's own home or configuration.
  const std::vector<std::string> environment{"HOME=" + place / "home"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two identical trees: one is walked with -r, and the other is given the expected files one by
    // one.
    testing::TempDir walkedTree, listedTree;
    const std::string walkedRoot = walkedTree.path().string(),
                      listedRoot = listedTree.path().string();
    BuildTree(walkedRoot);
    BuildTree(listedRoot);
    std::vector<std::string> walkedArgs = c.options, listedArgs = c.options;
    walkedArgs.push_back("-r");
    walkedArgs.insert(walkedArgs.end(), c.selection.begin(), c.selection.end());
    for (const std::string& a : c.arguments)
      walkedArgs.push_back(a.empty() ? walkedRoot : walkedRoot + "/" + a);
    for (const std::string& f : c.files) listedArgs.push_back(listedRoot + "/" + f);
    const Outcome walked = Convert(walkedArgs, "", program, environment);
    const Outcome listed = Convert(listedArgs, "", program, environment);
    EXPECT_EQ(walked.exit, c.exit) << walked.out << walked.err;
    EXPECT_EQ(listed.exit, c.exit) << listed.out << listed.err;
    // The reports differ only in their root, so the walked root is replaced by the listed root
    // before comparing. The walk must also give the same standard error and the same bytes in
    // every file.
    EXPECT_EQ(Replaced(walked.out, walkedRoot, listedRoot), listed.out);
    EXPECT_EQ(walked.err, listed.err);
    EXPECT_EQ(Contents(walkedTree.path()), Contents(listedTree.path()));
  }
}

// Without --include, the list of file types the window reads: beside a built program when
// there, in the user's configuration folder for an installed one, else the defaults.
TEST(OrvelaConvert, RecursiveTakesTheWindowsListOfFileTypes) {
  struct Case {
    std::string name;
    bool installed;
    std::map<std::string, std::string> lists;  // path in the place, content
    bool xdgConfigHome;                        // set, else only HOME
    std::vector<std::string> options;
    std::vector<std::string> taken;
  } cases[] = {
      {"built, no list: the defaults", false, {}, true, {}, {"a.txt", "b.log"}},
      {"built: the list beside the program",
       false,
       {{"usr/bin/varu_ext.txt", "*.md\r\n"}, {"xdg/Orvela/varu_ext.txt", "*.log\r\n"}},
       true,
       {},
       {"c.md"}},
      {"installed: XDG_CONFIG_HOME's list, not the one beside the program",
       true,
       {{"usr/bin/varu_ext.txt", "*.md\r\n"}, {"xdg/Orvela/varu_ext.txt", "*.log\n"}},
       true,
       {},
       {"b.log"}},
      {"installed: HOME's .config without XDG_CONFIG_HOME",
       true,
       {{"home/.config/Orvela/varu_ext.txt", "*.MD\r\n*.txt\r\n"}},
       false,
       {},
       {"a.txt", "c.md"}},
      {"installed: the list less an excluded type",
       true,
       {{"home/.config/Orvela/varu_ext.txt", "*.MD\r\n*.txt\r\n"}},
       false,
       {"--exclude", "*.TXT"},
       {"c.md"}},
      {"installed, no list: the defaults", true, {}, false, {}, {"a.txt", "b.log"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir place;
    const std::string program = CopyOfTheProgram(place / "usr/bin/orvela-convert");
    // Installed cases add usr/share/orvela/index.html beside the copy's usr/bin. The cases show
    // that this alone moves the list from beside the program to the configuration folder.
    if (c.installed) {
      std::filesystem::create_directories(place / "usr/share/orvela");
      WriteFile(place / "usr/share/orvela/index.html", "");
    }
    for (const auto& [path, content] : c.lists) {
      std::filesystem::create_directories(std::filesystem::path(place / path).parent_path());
      WriteFile(place / path, content);
    }
    std::filesystem::create_directories(place / "home");
    std::vector<std::string> environment{"HOME=" + place / "home"};
    // Without XDG_CONFIG_HOME, the program must find the list under HOME's .config.
    if (c.xdgConfigHome) environment.push_back("XDG_CONFIG_HOME=" + place / "xdg");
    std::filesystem::create_directory(place / "data");
    for (const char* name : {"a.txt", "b.log", "c.md"})
      WriteFile(place / "data/" + name, Gbk(kSimplified));

    std::vector<std::string> args{"--detect", "-r"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(place / "data");
    const Outcome o = Convert(args, "", program, environment);
    EXPECT_EQ(o.exit, 0) << o.err;
    std::string taken;
    // Takes each --detect line up to its first tab, which is the path, and joins the paths with
    // spaces, so taken lists the files chosen, in order.
    for (std::size_t at = 0; at < o.out.size(); at = o.out.find('\n', at) + 1)
      taken += o.out.substr(at, o.out.find('\t', at) - at) + " ";
    std::string expected;
    for (const std::string& name : c.taken) expected += place / "data/" + name + " ";
    EXPECT_EQ(taken, expected);
  }
}

// As a user to whom permissions apply: a folder that cannot be read is reported with the
// reason, after the notice, with status 1; the rest of the tree is converted or detected.
TEST(OrvelaConvert, RecursiveReportsAFolderItCannotReadAndGoesOn) {
  testing::NobodyDir dir;
  const std::string program = CopyOfTheProgram(dir / "orvela-convert");
  const std::string tree = dir / "tree";
  // Changes the owner only when running as root, so the unprivileged user owns the tree and may
  // read every part except the locked folder.
  auto giveToNobody = [](const std::string& path) {
    if (::geteuid() == 0 && ::chown(path.c_str(), testing::kNobody, testing::kNobody) != 0)
      throw std::runtime_error("cannot give " + path + " to nobody");
  };
  for (const char* folder : {"", "/locked", "/open"}) {
    std::filesystem::create_directory(tree + folder);
    giveToNobody(tree + folder);
  }
  for (const char* file : {"/ok.txt", "/locked/x.txt", "/open/y.txt"}) {
    WriteFile(tree + file, Gbk(kSimplified));
    giveToNobody(tree + file);
  }
  // Run as the tester before the lock, this gives the detect lines the two readable files should
  // produce.
  const Outcome byHand = Convert({"--detect", tree + "/ok.txt", tree + "/open/y.txt"});
  ::chmod((tree + "/locked").c_str(), 0);
  const std::string result = testing::AsUnprivilegedUser([&] {
    const Outcome detected = Convert({"--detect", "-r", "--include", "*.txt", tree}, "", program);
    const Outcome converted =
        Convert({"--mode", "gb2big5", "-r", "--include", "*.txt", tree}, "", program);
    return std::to_string(detected.exit) + "|" + detected.out + "|" +
           std::to_string(converted.exit) + "|" + converted.out + "|" + converted.err;
  });
  ::chmod((tree + "/locked").c_str(), 0755);
  // Detection names the locked folder first, with its reason, then the two files, with status 1.
  // Conversion converts 2 files, lists the folder after the notice, exits with 1 and writes
  // nothing to standard error.
  EXPECT_EQ(result,
            "1|" + tree + "/locked\tunknown\t没有读取权限\n" + byHand.out +
                "|1|编码转换完成！\n已转换 2 个文件，1 个文件未改动。\n\n以下文件未改动：\n" +
                tree + "/locked：没有读取权限\n|");
  EXPECT_EQ(ReadFile(tree + "/ok.txt"), Big5(kTraditional));
  EXPECT_EQ(ReadFile(tree + "/open/y.txt"), Big5(kTraditional));
  EXPECT_EQ(ReadFile(tree + "/locked/x.txt"), Gbk(kSimplified));
}

// A file a killed run left half written, with a second name so that it was rewritten in place:
// the command line restores it from its copy and converts it, and both reports say so.
TEST(OrvelaConvert, AHalfWrittenFileIsRestoredAndConvertedAndTheReportsSaySo) {
  testing::TempDir dir;
  std::string simplified;
  for (int i = 0; i < 1000; ++i) simplified += kSimplified;
  const std::string path = dir / "file.txt", once = dir / "once.txt";
  // once is converted by an uninterrupted run, giving the bytes the recovered file must end up
  // with.
  WriteFile(once, Gbk(simplified));
  ASSERT_EQ(Convert({"--mode", "gb2utf8", once}).exit, 0);
  for (bool json : {false, true}) {
    SCOPED_TRACE(json ? "--json" : "text");
    WriteFile(path, Gbk(simplified));
    // The hard link fails if link.txt already exists, hence the unlink at the end of each
    // iteration.
    ASSERT_EQ(::link(path.c_str(), (dir / "link.txt").c_str()), 0);
    // In a child, the library's RunConversion runs with a hook that kills its own process at the
    // half-written step. "not killed" comes back only if the hook never fired, and the assertion
    // then prints the child's output.
    testing::ChildEnd end = testing::InChild([&] {
      SetRewriteHookForTesting([](RewriteStep step, const std::string&) {
        if (step == RewriteStep::kHalfWritten) ::raise(SIGKILL);
      });
      RunConversion({path}, ConversionMode::RbGB2Utf8, {});
      return std::string("not killed");
    });
    ASSERT_EQ(end.signal, SIGKILL) << end.output;
    std::vector<std::string> args = {"--mode", "gb2utf8", path};
    if (json) args.insert(args.begin(), "--json");
    // The command line then finds the interrupted file, restores it from its copy and converts it,
    // with status 0.
    const Outcome o = Convert(args);
    EXPECT_EQ(o.exit, 0) << o.err;
    const std::string note = "上次转换被中断，已从副本恢复原文件后转换";
    if (json) {
      EXPECT_NE(o.out.find("\"status\":\"converted\""), std::string::npos) << o.out;
      EXPECT_NE(o.out.find("\"note\":\"" + note + "\"}"), std::string::npos) << o.out;
    } else {
      // The text report gives the file a heading of its own, for files whose last conversion was
      // interrupted.
      EXPECT_EQ(o.out, "编码转换完成！\n\n以下文件上次转换被中断，本次已处理：\n" + path + "：" +
                           note + "\n");
    }
    // The result matches a clean conversion byte for byte.
    EXPECT_TRUE(ReadFile(path) == ReadFile(once));
    // Only file.txt, once.txt and link.txt remain, so no copy or record of the interrupted run was
    // left.
    EXPECT_EQ(testing::CountEntries(dir.path()), 3u) << "a copy or a record was left";
    ::unlink((dir / "link.txt").c_str());
  }
}

}  // namespace
}  // namespace orvela
