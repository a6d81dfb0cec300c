// orvela-convert --detect: each file's encoding, one line a file, nothing changed.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace orvela::cli {

// Writes "PATH<tab>ENCODING<tab>WHY" for each file ('-': standard input) to out; true when
// every file's encoding was found.
bool DetectFiles(const std::vector<std::string>& files, std::ostream& out);

}  // namespace orvela::cli
