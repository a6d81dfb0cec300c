// What OpenCC's data folder holds, by which tables built from it tell whether it changed.
#pragma once

#include <string>

namespace orvela {

// Each file of OpenccDataFolder() (configurations and dictionaries) by name, size and time of
// last change; read once, a stat a file.
const std::string& OpenccDataStamp();

}  // namespace orvela
