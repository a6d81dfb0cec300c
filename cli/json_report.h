// The run's report for machines: JSON Lines, one object per file as it is done and a summary.
#pragma once

#include <string>
#include <string_view>

#include "conversion/pipeline/run.h"

namespace orvela::cli {

// A JSON string of bytes. Bytes that are not UTF-8 become the escapes \udc80 to \udcff (as
// Python's "surrogateescape" reads them), so the path can be had back byte for byte.
std::string JsonString(std::string_view bytes);

// {"type":"file","path":…,"source":…,"target":…,"status":…,"reason":…,"replaced":…,
//  "bytes_in":…,"bytes_out":…,"note":…}: source is the encoding read ("ascii" when there was
// nothing but ASCII, null when none was found), reason null unless the file was left alone, note
// null unless an interrupted earlier rewrite of the file was brought to an end.
std::string FileLine(const FileOutcome& file, const Encoding& target);

// {"type":"summary","files":…,"converted":…,"unchanged":…,"left_alone":…,
//  "would_convert":…,"replaced_files":…,"dry_run":…,"opencc":…,"status":…}: opencc is the
// configuration of the simplified/traditional step, null without one; with error, the run was
// stopped by it: "error" names it.
std::string SummaryLine(const RunReport& report, const ChineseConversion* chinese, int status,
                        const std::string& error = {});

}  // namespace orvela::cli
