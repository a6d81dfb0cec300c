#include "base/program_folder.h"

#include <filesystem>
#include <system_error>

#include "base/error.h"

namespace orvela {

std::string ProgramFolder() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) throw Error("Cannot find the program's own folder: " + error.message());
  return exe.parent_path().string();
}

}  // namespace orvela
