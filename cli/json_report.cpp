/*
 * Builds the run's JSON Lines by hand. JsonString turns any bytes into a JSON string, and FileLine
 * and SummaryLine splice it with fixed keys and numbers into one object each. Each call returns a
 * whole line without its newline.
 */
#include "cli/json_report.h"

#include <unicode/utf8.h>

#include <cstdint>
#include <cstdio>

namespace orvela::cli {

namespace {
std::string Escape(std::uint32_t unit) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(unit));
  return buffer;
}

const char* StatusName(FileStatus status) {
  switch (status) {
    case FileStatus::kConverted:
      return "converted";
    case FileStatus::kUnchanged:
      return "unchanged";
    case FileStatus::kLeftAlone:
      return "left-alone";
    case FileStatus::kWouldConvert:
      return "would-convert";
  }
  return "";
}
}  // namespace

std::string JsonString(std::string_view bytes) {
  std::string out = "\"";
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const auto n = static_cast<std::int32_t>(bytes.size());
  // U8_NEXT moves i past one code point, or past an invalid sequence with c negative, so start to
  // i is always the span just read.
  for (std::int32_t i = 0; i < n;) {
    const std::int32_t start = i;
    UChar32 c;
    U8_NEXT(p, i, n, c);
    if (c < 0) {
      // Each byte of an invalid sequence on its own, as surrogateescape has it.
      for (std::int32_t k = start; k < i; ++k) out += Escape(0xDC00 + p[k]);
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      out += Escape(static_cast<std::uint32_t>(c));
    } else {
      out.append(
          bytes.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    }
  }
  return out + "\"";
}

std::string FileLine(const FileOutcome& file, const Encoding& target) {
  // An all-ASCII file reports "ascii" even when a source encoding is set; with neither, source is
  // JSON null.
  const std::string source = file.ascii    ? "\"ascii\""
                             : file.source ? JsonString(file.source->declaredName)
                                           : "null";
  const std::string reason =
      file.status == FileStatus::kLeftAlone ? JsonString(file.reason) : "null";
  return "{\"type\":\"file\",\"path\":" + JsonString(file.path) + ",\"source\":" + source +
         ",\"target\":" + JsonString(target.declaredName) + ",\"status\":\"" +
         StatusName(file.status) + "\",\"reason\":" + reason +
         ",\"replaced\":" + std::to_string(file.replaced) +
         ",\"bytes_in\":" + std::to_string(file.bytesIn) +
         ",\"bytes_out\":" + std::to_string(file.bytesOut) +
         ",\"note\":" + (file.note.empty() ? std::string("null") : JsonString(file.note)) + "}";
}

std::string SummaryLine(const RunReport& report, const ChineseConversion* chinese, int status,
                        const std::string& error) {
  std::string line =
      "{\"type\":\"summary\",\"files\":" + std::to_string(report.files.size()) +
      ",\"converted\":" + std::to_string(CountOf(report, FileStatus::kConverted)) +
      ",\"unchanged\":" + std::to_string(CountOf(report, FileStatus::kUnchanged)) +
      ",\"left_alone\":" + std::to_string(CountOf(report, FileStatus::kLeftAlone)) +
      ",\"would_convert\":" + std::to_string(CountOf(report, FileStatus::kWouldConvert)) +
      ",\"replaced_files\":" + std::to_string(report.questionMarked.size()) +
      ",\"dry_run\":" + (report.dryRun ? "true" : "false") +
      ",\"opencc\":" + (chinese ? JsonString(chinese->config) : "null") +
      ",\"status\":" + std::to_string(status);
  // The error key appears only when a caller passes one, so a completed run's summary has no error
  // field.
  if (!error.empty()) line += ",\"error\":" + JsonString(error);
  return line + "}";
}

}  // namespace orvela::cli
