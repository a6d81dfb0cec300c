/*
 * Wraps an OpenCC converter behind a private struct, so the header needs no OpenCC headers. A
 * config that contains '/' is used as a file path. Any other config is a name, taken as that name
 * plus ".json" in OpenCC's data folder. Dictionaries are searched in the path's own folder first
 * and then in the data folder. Dictionaries flagged as a tofu risk are left out.
 */
#include "bench/opencc_peer.h"

#include <Config.hpp>
#include <Converter.hpp>

#include <filesystem>
#include <vector>

#include "conversion/chinese/opencc_data.h"

namespace orvela::bench {

struct OpenccPeer::Loaded {
  opencc::ConverterPtr converter;
};

OpenccPeer::OpenccPeer(const std::string& config) : loaded_(std::make_unique<Loaded>()) {
  const bool path = config.find('/') != std::string::npos;
  const std::string file = path ? config : OpenccDataFolder() + config + ".json";
  std::vector<std::string> folders = {OpenccDataFolder()};
  if (path) folders.insert(folders.begin(), std::filesystem::path(config).parent_path().string());
  opencc::ConfigLoadOptions options;
  options.includeTofuRiskDictionaries = false;
  loaded_->converter = opencc::Config().NewFromFile(file, folders, nullptr, options);
}

OpenccPeer::~OpenccPeer() = default;

std::string OpenccPeer::Convert(std::string_view text) const {
  return loaded_->converter->Convert(text);
}

}  // namespace orvela::bench
