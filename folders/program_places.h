// Where the program's own files are: its folder, the data of an installed tree, the user's
// configuration folder. The window and orvela-convert, installed side by side, find the same.
#pragma once

#include <optional>
#include <string>

#include "base/program_folder.h"

namespace orvela {

// The application's name: the window's title and the name of its configuration folder.
inline constexpr const char* kApplicationName = "Orvela";

// <prefix>/share/orvela when the program in exeDir is installed in <prefix>/bin (that folder
// holds index.html), the path tidied ("bin/.." taken away).
std::optional<std::string> InstalledDataFolderOf(const std::string& exeDir);

// The per-user configuration folder as Qt has it for the application (its
// AppConfigLocation), from the environment's values (nullptr: unset): XDG_CONFIG_HOME as it
// stands when set and not empty, else HOME tidied ("/" when unset or empty) and "/.config";
// then "/Orvela".
std::string ConfigFolderFor(const char* xdgConfigHome, const char* home);
// The same from this process's environment.
std::string UserConfigFolder();

}  // namespace orvela
