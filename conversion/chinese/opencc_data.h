// Where OpenCC's configurations and dictionaries are read from: the one place that names it.
#pragma once

#include <string>

namespace orvela {

// The folder that holds the OpenCC release's configurations (*.json) and their .ocd2
// dictionaries side by side, with a final "/": <prefix>/share/orvela/opencc-1.4.2 beside an
// installed program, else the copy the build made in its own tree.
const std::string& OpenccDataFolder();

// OpenCC's version whose data and library the program carries.
inline constexpr const char* kOpenccVersion = "1.4.2";

}  // namespace orvela
