#include "conversion/chinese/opencc_data.h"

#include <filesystem>
#include <system_error>

#include "base/error.h"
#include "base/program_folder.h"

namespace orvela {

const std::string& OpenccDataFolder() {
  static const std::string folder = [] {
    std::error_code ignored;
    std::string installed;
    try {
      installed = ProgramFolder() + "/../share/orvela/opencc-" + kOpenccVersion + "/";
    } catch (const Error&) {
      // No folder of its own to look beside: the build's copy is all there is.
    }
    if (!installed.empty() && std::filesystem::exists(installed + "s2tw.json", ignored))
      return std::filesystem::path(installed).lexically_normal().string();
    return std::string(ORVELA_OPENCC_BUILD_DATA "/");
  }();
  return folder;
}

}  // namespace orvela
