#include "folders/program_places.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace orvela {

namespace {
// A path without "." and ".." steps, doubled "/" or a final "/" (the root stays "/").
std::string Tidied(const std::string& path) {
  std::string tidy = std::filesystem::path(path).lexically_normal().string();
  if (tidy.size() > 1 && tidy.back() == '/') tidy.pop_back();
  return tidy;
}
}  // namespace

std::optional<std::string> InstalledDataFolderOf(const std::string& exeDir) {
  const std::string folder = Tidied(exeDir + "/../share/orvela");
  std::error_code ignored;  // a folder that cannot be looked into is no installed tree
  if (!std::filesystem::exists(folder + "/index.html", ignored)) return std::nullopt;
  return folder;
}

std::string ConfigFolderFor(const char* xdgConfigHome, const char* home) {
  std::string base;
  if (xdgConfigHome && *xdgConfigHome) {
    base = xdgConfigHome;
  } else {
    const std::string homeFolder = home && *home ? Tidied(home) : "/";
    base = (homeFolder == "/" ? "" : homeFolder) + "/.config";
  }
  return base + "/" + kApplicationName;
}

std::string UserConfigFolder() {
  return ConfigFolderFor(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

}  // namespace orvela
