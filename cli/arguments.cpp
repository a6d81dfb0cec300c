/*
 * Parses the command line into an Arguments value and builds the help text. ParseArguments reads
 * the arguments once, left to right. It records flags and option values, returns at once for
 * --help and --version, and stops at the first problem with an Arguments that holds only that
 * message. After the loop it checks the combinations in a fixed order: --detect, then --mode
 * against --to, then --opencc, then --dict, then the files and '-'. Each check needs the
 * conversion that the earlier steps settled. Usage joins the fixed help texts with lists built
 * from the mode and configuration tables.
 */
#include "cli/arguments.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "conversion/pipeline/chinese_choice.h"
#include "folders/folder_scan.h"

namespace orvela::cli {

namespace {
// The three help constants are joined with generated lists between them. This one ends with the
// line that introduces the mode list, which Usage appends right after it.
constexpr const char* kUsageHead =
    "Usage: orvela-convert --mode MODE [--no-charset-tag] [--by-char] [--force] [--quiet] FILE...\n"
    "       orvela-convert --mode MODE [--by-char] [--force] -\n"
    "       orvela-convert [--from FROM] --to TO [--s2t | --t2s] [OPTION]... FILE... | -\n"
    "       orvela-convert --detect FILE...\n"
    "       orvela-convert -r [--include PATTERN]... [--exclude PATTERN]... OPTION... FILE...\n"
    "       orvela-convert [--dry-run | -n] [--json] [--keep-time | -k] [-j N] OPTION... FILE...\n"
    "       orvela-convert --opencc CONFIG OPTION... FILE... | -\n"
    "       orvela-convert --dict FILE... OPTION... FILE... | -\n"
    "       orvela-convert --help | --version\n"
    "\n"
    "Converts each FILE in place, in the order given. With '-' converts standard input\n"
    "to standard output (the charset tag is never touched there).\n"
    "\n"
    "MODE is one of (the captions of the window's modes):\n";

// Ends with the line that introduces the list of configurations that Usage appends.
constexpr const char* kUsageTail =
    "\n"
    "In the modes that change the encoding, the charset a web page declares in its head\n"
    "(META or XML declaration) is changed to match, unless --no-charset-tag is given.\n"
    "UTF-8 is written without a byte-order mark; utf8s2t and utf8t2s keep one the file\n"
    "has, utf82gb and utf82big5 drop it.\n"
    "\n"
    "Simplified and traditional characters are converted by phrase, as OpenCC's s2tw\n"
    "and tw2s do (头发 -> 頭髮, 皇后 stays 皇后); --by-char maps each character on its\n"
    "own, whatever its neighbours.\n"
    "\n"
    "--opencc CONFIG chooses OpenCC's configuration for that step (a mode that has one,\n"
    "or --s2t or --t2s; not with --by-char, whose tables map each character the same\n"
    "whatever the configuration). CONFIG is one of:\n";

constexpr const char* kUsageAfterVariants =
    "The report names the configuration used (--json's summary always does, as\n"
    "\"opencc\"):\n"
    "  orvela-convert --mode gb2big5 --opencc s2twp notes.txt   # 鼠标 -> 滑鼠\n"
    "\n"
    "--dict FILE adds the user's own dictionary to a conversion between simplified and\n"
    "traditional (a mode that has one, or --s2t or --t2s), not with --by-char. FILE is\n"
    "UTF-8 text in OpenCC's text format: a line per entry, the word, a tab, and the\n"
    "replacement (of several, space-separated, the first); lines starting with '#' and\n"
    "blank lines are skipped. Its words come first: where one begins, the longest wins\n"
    "over the configuration's own phrases, and its replacement is written as it is. A\n"
    "word mapped to itself is kept (豆干<TAB>豆干 keeps 豆干 from becoming 豆乾). --dict\n"
    "may be repeated; a later FILE wins on equal words. A FILE that cannot be read, is\n"
    "not UTF-8, or has a line without a tab, word or replacement stops the run before\n"
    "anything is converted, naming the FILE and line, status 1:\n"
    "  orvela-convert --mode utf8s2t --dict words.txt notes.txt\n"
    "It goes on top of the configuration --opencc chooses:\n"
    "  orvela-convert --mode utf8t2s --opencc tw2sp --dict words.txt notes.txt\n"
    "\n"
    "A file that is not text in the mode's source encoding is left alone with the\n"
    "reason: invalid byte sequences, a byte-order mark of another encoding, UTF-8 text\n"
    "given to a GBK or Big5 mode, GBK or Big5 text given to a UTF-8 one, or text of the\n"
    "other code page (a file converted already). In utf82gb and utf82big5 a file holding\n"
    "characters the code page lacks is left alone too, naming the first and its line; in\n"
    "big52gb, big52gbk and big52utf8 so is a file holding bytes Big5 reads as private use\n"
    "(HKSCS characters, user-defined areas), naming the first, its line and Big5-HKSCS.\n"
    "--force converts it all the same (a character the code page lacks becomes \"?\").\n"
    "With '-' a refused input gives its reason and no output, status 1.\n"
    "\n"
    "Where a character has no form in the target and becomes \"?\" (in gb2big5 and\n"
    "gbk2big5 the GB2312 hanzi Big5 lacks, in big52gb and big52gbk the Big5 symbols GBK\n"
    "lacks), the file is converted and listed under its own heading with how many, the\n"
    "first and its line, and the status is 1 (as iconv's '-c' has it); with '-' this\n"
    "goes to standard error.\n"
    "\n"
    "--from and --to convert between any two encodings, with an optional step from\n"
    "simplified to traditional characters (--s2t, as s2tw) or back (--t2s, as tw2s).\n"
    "FROM is auto (the default), gbk, gb18030, big5, big5-hkscs, utf-8, utf-16le or\n"
    "utf-16be; TO is utf-8, gb18030, gbk, big5, big5-hkscs, utf-16le or utf-16be.\n"
    "With auto, each file's encoding is found as --detect finds it: a file it cannot\n"
    "tell is left alone with the reason, a file already in TO (or only ASCII) counts as\n"
    "done and is not written, and the report names each file's encoding. So one run\n"
    "takes a mixed folder to UTF-8:  orvela-convert --to utf-8 *.txt\n"
    "UTF-16 is written with a byte-order mark, and read without one only when named.\n"
    "\n"
    "-r (--recursive) lets a FILE be a folder, with --mode, --to or --detect: the files in\n"
    "it and in the folders below are taken as the window's folder import with subfolders\n"
    "takes them. Hidden files are taken, hidden folders are not entered, a folder reached\n"
    "again (through a link, or given twice) is not entered again, and no file is taken\n"
    "twice; each folder's files come in name order, before those of its subfolders. A\n"
    "file is taken when its type is among the --include PATTERNs given, or without any\n"
    "in the window's list of file types (varu_ext.txt; its ten defaults, *.txt, *.htm,\n"
    "..., when there is none), and not among the --exclude PATTERNs. A PATTERN is *\n"
    "(names without a \".\") or *.EXT, letter case ignored. A FILE that is a file is\n"
    "always taken. A folder that cannot be read is left alone with the reason, and the\n"
    "rest go on:\n"
    "  orvela-convert -r --to utf-8 --include '*.txt' --include '*.html' project/\n"
    "\n"
    "--dry-run (-n) reads, checks and converts everything as the run would, and writes\n"
    "nothing: it says for each file what would happen (would convert, with the encoding\n"
    "read; no change; or left alone and why) and which characters would become \"?\";\n"
    "its status is the one the run would have.\n"
    "\n"
    "--json prints the report as JSON Lines on standard output, one object per file as\n"
    "it is done ({\"type\":\"file\",\"path\",\"source\",\"target\",\"status\" (converted,\n"
    "unchanged, left-alone or would-convert),\"reason\",\"replaced\",\"bytes_in\",\n"
    "\"bytes_out\",\"note\"}) and a summary object last ({\"type\":\"summary\",...,\n"
    "\"status\"}); the text report then goes to standard error. A path's bytes that\n"
    "are not UTF-8 are written as \\udc80 to \\udcff, as Python's surrogateescape\n"
    "reads them back.\n"
    "\n"
    "--keep-time (-k) leaves each converted file's access and modification times as\n"
    "they were; a file whose times cannot be set again is listed, status 1.\n"
    "\n"
    "Files are read, checked and converted on every core, each into a new file of its\n"
    "own, and put in place one at a time in the order given, so a file is never taken\n"
    "twice and an error that stops the run leaves every file after it untouched; -j N\n"
    "(--jobs=N) uses N threads (by default one a core and up to four more). With '-' a\n"
    "few pieces of the input (one per thread, at most four) are converted at once and\n"
    "written in order.\n"
    "\n"
    "--detect changes nothing: it prints a line for each FILE, the path, a tab, the\n"
    "encoding found (ascii, utf-8, utf-16le, utf-16be, gbk, gb18030, big5, big5-hkscs\n"
    "or unknown), a tab, and why. gb18030 is named only when four-byte characters occur,\n"
    "big5-hkscs only when HKSCS characters do, UTF-16 without a byte-order mark only when\n"
    "nothing else reads the bytes. It never guesses: a file it cannot tell is unknown,\n"
    "with the reason (such as \"无法确定编码：可能是 GBK 或 Big5\" for a short text).\n"
    "\n"
    "Files are read, converted and written a piece at a time, whatever their size. When\n"
    "standard error is a terminal and the run lasts more than a second, one line there\n"
    "shows the files and megabytes done and the rate; --quiet (-q) turns it off.\n"
    "\n"
    "Exit status: 0 when every FILE was converted (or needed no change); 1 when any FILE\n"
    "was left alone (a missing file, a folder without -r, a folder -r cannot read, a\n"
    "refused file: each is listed with its reason), any character became \"?\", or the\n"
    "run stopped on an error; 2 for bad usage, such as a repeated --mode. With --detect:\n"
    "0 when every FILE's encoding was found; 1 when any is unknown or cannot be read.\n";
}  // namespace

// The modes' lines come from the mode table: name, caption, and the encoding read.
std::string Usage() {
  std::string usage = kUsageHead;
  for (const ModeRow& row : ModeRows()) {
    std::string line = "  " + std::string(row.name);
    // Pads the indented name to 12 columns, with at least one space before the caption. For
    // example, "  utf8s2t" has 9 characters and gets 3 spaces. A 10-character name makes a
    // 12-character line, which is widened to 13.
    line.resize(std::max<std::size_t>(line.size() + 1, 12), ' ');
    line += std::string(row.caption) + "  (reads " + std::string(row.source->name) + ")\n";
    usage += line;
  }
  usage += kUsageTail;
  for (bool toTraditional : {true, false}) {
    usage += toTraditional ? "  simplified to traditional:\n" : "  traditional to simplified:\n";
    for (const ChineseConversion* variant : VariantsOf(toTraditional)) {
      std::string line = "    " + std::string(variant->config);
      // Pads the configuration name to 12 columns. For example, "    s2tw" has 8 characters and
      // gets 4 spaces before the variant's text.
      line.resize(12, ' ');
      line += std::string(variant->variant);
      // Each direction's default is recognised by comparing pointers with a default-constructed
      // ChineseVariants.
      if (variant == ChineseVariants().toTraditional || variant == ChineseVariants().toSimplified)
        line += "  (the default)";
      usage += line + "\n";
    }
  }
  return usage + kUsageAfterVariants;
}

std::string VersionLine() {
  // ORVELA_VERSION must be defined as a string literal when this file is compiled.
  return std::string("orvela-convert ") + ORVELA_VERSION;
}

namespace {
Arguments Bad(std::string problem) {
  // Only problem is set; every other field keeps its default.
  Arguments bad;
  bad.problem = std::move(problem);
  return bad;
}
}  // namespace

namespace {
// An encoding by the name --from and --to take: its declared name.
const Encoding* EncodingNamed(std::string_view name) {
  // A linear search that matches declaredName exactly, so letter case counts. It returns nullptr
  // when no encoding matches.
  for (const Encoding* e : Encodings())
    if (e->declaredName == name) return e;
  return nullptr;
}

// The value of an option given as "--name VALUE" or "--name=VALUE"; nullopt when missing.
std::optional<std::string> OptionValue(const std::vector<std::string>& args, std::size_t& i,
                                       std::string_view name) {
  const std::string& arg = args[i];
  // For "--mode=x" this returns "x" and leaves i where it is. For "--mode x" it advances i past
  // the value, so the loop does not read that value again. Whatever follows is taken as the value,
  // even if it starts with '-'. "--mode=" gives an empty value, which is left for the caller to
  // reject.
  if (arg.size() > name.size() && arg[name.size()] == '=') return arg.substr(name.size() + 1);
  if (i + 1 == args.size()) return std::nullopt;
  return args[++i];
}

bool IsOption(const std::string& arg, std::string_view name) {
  // Matches the exact name or the name followed by '=', so "--toast" does not count as "--to".
  return arg == name ||
         (arg.starts_with(name) && arg.size() > name.size() && arg[name.size()] == '=');
}

// "a, b or c": the configurations offered, of one direction or of both.
std::string ConfigNames(std::vector<const ChineseConversion*> variants) {
  // Joins with commas and puts "or" before the last name. For example, {a, b, c} gives "a, b or
  // c", one name gives it alone, and none gives "".
  std::string names;
  for (std::size_t i = 0; i < variants.size(); ++i) {
    if (i > 0) names += i + 1 == variants.size() ? " or " : ", ";
    names += variants[i]->config;
  }
  return names;
}

std::string DirectionName(bool toTraditional) {
  // Fits into the message "does not fit a ... conversion".
  return toTraditional ? "a simplified to traditional" : "a traditional to simplified";
}
}  // namespace

// Flags may come in any order and may be repeated. --mode, --from, --to and --opencc are accepted
// once each, while --dict, --include and --exclude build lists in the order given.
Arguments ParseArguments(const std::vector<std::string>& args) {
  Arguments parsed;
  std::string modeName;
  bool haveMode = false;
  bool optionsEnded = false;
  std::optional<std::string> from, to;
  const ChineseConversion* chinese = nullptr;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // "-", an empty argument, and anything not starting with '-' are files. After "--", every
    // argument is a file, including ones like "-x".
    if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
      parsed.files.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help" || arg == "-h") {
      // Help and version stop parsing at once. Later arguments are not looked at, but an earlier
      // bad option has already returned its problem: "--bogus --help" reports the unknown option.
      parsed.action = Action::kHelp;
      return parsed;
    } else if (arg == "--version") {
      parsed.action = Action::kVersion;
      return parsed;
    } else if (arg == "--no-charset-tag") {
      parsed.alterCharsetTag = false;
    } else if (arg == "--by-char") {
      parsed.mapping = CharMapping::kByCharacter;
    } else if (arg == "--detect") {
      // Only the action is recorded here; what --detect allows is checked after the loop.
      parsed.action = Action::kDetect;
    } else if (arg == "--force") {
      parsed.force = true;
    } else if (arg == "--quiet" || arg == "-q") {
      parsed.quiet = true;
    } else if (arg == "--dry-run" || arg == "-n") {
      parsed.dryRun = true;
    } else if (arg == "--json") {
      parsed.json = true;
    } else if (arg == "--keep-time" || arg == "-k") {
      parsed.keepTime = true;
    } else if (arg.starts_with("-j") || IsOption(arg, "--jobs")) {
      // Four forms are accepted: "--jobs=4", "--jobs 4", "-j4" and "-j 4".
      std::optional<std::string> value;
      if (arg.starts_with("--"))
        value = OptionValue(args, i, "--jobs");
      else if (arg.size() > 2)
        value = arg.substr(2);  // -j4
      else
        value = OptionValue(args, i, "-j");
      if (!value) return Bad(arg + " needs a number of threads");
      // The value must be one to four decimal digits and not zero, so it ranges from 1 to 9999.
      // The length limit keeps std::stoul within range. "0" is refused, and "0004" is read as 4.
      const bool number = !value->empty() && value->size() <= 4 &&
                          value->find_first_not_of("0123456789") == std::string::npos &&
                          std::stoul(*value) > 0;
      if (!number) return Bad("-j needs a number of threads from 1, not '" + *value + "'");
      parsed.threads = std::stoul(*value);
    } else if (arg == "--recursive" || arg == "-r") {
      parsed.recursive = true;
    } else if (IsOption(arg, "--include") || IsOption(arg, "--exclude")) {
      // Patterns are checked here, as they are read, before -r is known. Whether -r was given is
      // checked after the loop, so "--include '*.txt' -r" is accepted.
      const bool include = IsOption(arg, "--include");
      const char* option = include ? "--include" : "--exclude";
      std::optional<std::string> pattern = OptionValue(args, i, option);
      if (!pattern) return Bad(std::string(option) + " needs a PATTERN");
      // The window's list takes such an entry and matches nothing with it; here it is a typo.
      if (!CanMatchAFile(*pattern))
        return Bad(std::string(option) + " '" + *pattern +
                   "' matches no file: a PATTERN is * or *.EXT");
      (include ? parsed.include : parsed.exclude).push_back(std::move(*pattern));
    } else if (IsOption(arg, "--mode")) {
      if (haveMode) return Bad("--mode given more than once");
      std::optional<std::string> value = OptionValue(args, i, "--mode");
      if (!value) return Bad("--mode needs a MODE");
      modeName = *value;
      haveMode = true;
    } else if (IsOption(arg, "--from") || IsOption(arg, "--to")) {
      const bool isFrom = IsOption(arg, "--from");
      std::optional<std::string>& slot = isFrom ? from : to;
      const char* option = isFrom ? "--from" : "--to";
      if (slot) return Bad(std::string(option) + " given more than once");
      slot = OptionValue(args, i, option);
      if (!slot) return Bad(std::string(option) + " needs an encoding");
    } else if (IsOption(arg, "--dict")) {
      std::optional<std::string> file = OptionValue(args, i, "--dict");
      if (!file) return Bad("--dict needs a FILE");
      parsed.dictionaries.push_back(std::move(*file));
    } else if (IsOption(arg, "--opencc")) {
      if (parsed.opencc) return Bad("--opencc given more than once");
      std::optional<std::string> config = OptionValue(args, i, "--opencc");
      if (!config) return Bad("--opencc needs a CONFIG");
      // An unknown name is refused, and the message lists every configuration in kChineseVariants.
      parsed.opencc = VariantNamed(*config);
      if (!parsed.opencc)
        return Bad("unknown configuration '" + *config + "' for --opencc: use " +
                   ConfigNames({std::begin(kChineseVariants), std::end(kChineseVariants)}));
    } else if (arg == "--s2t" || arg == "--t2s") {
      // The step is only recorded here. It is used only when --to builds the conversion, and it is
      // refused alongside --mode or --detect.
      if (chinese) return Bad("--s2t and --t2s given together or twice");
      chinese = arg == "--s2t" ? &kS2tw : &kTw2s;
    } else {
      return Bad("unknown option '" + arg + "'");
    }
  }
  // The combination checks start after the loop, so the order of the options never matters to
  // them.
  if (!parsed.recursive && (!parsed.include.empty() || !parsed.exclude.empty()))
    return Bad("--include and --exclude need -r");
  const bool stdinNamed =
      std::find(parsed.files.begin(), parsed.files.end(), "-") != parsed.files.end();
  if (parsed.action == Action::kDetect) {
    // --detect takes no conversion at all, and it returns here before the '-' and file-count
    // checks below.
    if (haveMode || from || to || chinese || !parsed.dictionaries.empty() || parsed.opencc)
      return Bad("--detect takes no conversion");
    if (parsed.dryRun || parsed.json || parsed.keepTime)
      return Bad("--detect takes no --dry-run, --json or --keep-time");
    if (parsed.files.empty()) return Bad("no FILE given");
    if (parsed.recursive && stdinNamed) return Bad("-r cannot be combined with '-'");
    return parsed;
  }
  if (haveMode) {
    if (from || to || chinese)
      return Bad("--mode cannot be combined with --from, --to, --s2t or --t2s");
    // A mode's conversion is its row in the mode table, and --mode excludes every option that
    // composes one.
    std::optional<ConversionMode> mode = ModeFromName(modeName);
    if (!mode) return Bad("unknown mode '" + modeName + "'");
    parsed.conversion = RowOf(*mode);
  } else if (to) {
    // A null source stands for --from auto, or for no --from, and is passed on to Composed that
    // way.
    const Encoding* source = nullptr;
    if (from && *from != "auto") {
      source = EncodingNamed(*from);
      if (!source) return Bad("unknown encoding '" + *from + "' for --from");
    }
    const Encoding* target = EncodingNamed(*to);
    if (!target) return Bad("unknown encoding '" + *to + "' for --to");
    parsed.conversion = Composed(source, chinese, *target);
  } else {
    // With --from or --s2t/--t2s but no --to, the message asks for --to. With no conversion option
    // at all, it asks for --mode: "orvela-convert notes.txt" reports "no --mode given".
    return Bad(from || chinese ? "no --to given" : "no --mode given");
  }
  // --opencc can only be checked now, because the conversion's Chinese step is known only once
  // --mode or --to has been resolved.
  if (parsed.opencc) {
    const ChineseConversion* step = parsed.conversion.chinese;
    if (!step)
      return Bad(
          "--opencc needs a conversion between simplified and traditional (--s2t, --t2s, "
          "or a mode that has one)");
    // The configuration's direction must match the step's. When it does not, the message lists
    // only the configurations of the step's direction.
    if (step->toTraditional != parsed.opencc->toTraditional)
      return Bad("--opencc " + std::string(parsed.opencc->config) + " does not fit " +
                 DirectionName(step->toTraditional) + " conversion: use " +
                 ConfigNames(VariantsOf(step->toTraditional)));
    // By character, the direction's tables map each character whatever the configuration.
    if (parsed.mapping == CharMapping::kByCharacter)
      return Bad("--opencc cannot be combined with --by-char");
    // Only the step's direction is filled in; the other direction keeps its default.
    ChineseVariants variants;
    (step->toTraditional ? variants.toTraditional : variants.toSimplified) = parsed.opencc;
    parsed.conversion = WithVariants(parsed.conversion, variants);
  }
  // Dictionaries are kept as paths only and are not read here. The same conditions as --opencc
  // apply: there must be a Chinese step, and the mapping must be by phrase.
  if (!parsed.dictionaries.empty()) {
    if (!parsed.conversion.chinese)
      return Bad(
          "--dict needs a conversion between simplified and traditional (--s2t, --t2s, "
          "or a mode that has one)");
    // By character, the tables map each character whatever the dictionaries say.
    if (parsed.mapping == CharMapping::kByCharacter)
      return Bad("--dict cannot be combined with --by-char");
  }
  // The file checks come last, so a bad conversion is reported even when no FILE is given.
  if (parsed.files.empty()) return Bad("no FILE given");
  // '-' must be the only FILE, and it cannot be used with -r or with options that write files or a
  // per-file report.
  if (stdinNamed && parsed.files.size() > 1) return Bad("'-' cannot be combined with files");
  if (stdinNamed && parsed.recursive) return Bad("-r cannot be combined with '-'");
  if (stdinNamed && (parsed.dryRun || parsed.json || parsed.keepTime))
    return Bad("--dry-run, --json and --keep-time cannot be combined with '-'");
  // --detect has already returned, so only two actions remain: filtering standard input for '-',
  // or converting files in place.
  parsed.action = stdinNamed ? Action::kFilter : Action::kConvertFiles;
  return parsed;
}

}  // namespace orvela::cli
