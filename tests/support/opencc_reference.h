// OpenCC's own library, of the release whose data the program carries, over a whole text: the
// reference the program's conversions are held to. Each configuration is loaded as OpenCC's
// command line loads it (without the dictionaries whose forms many fonts lack), once.
#pragma once

#include <Config.hpp>
#include <Converter.hpp>

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/chinese/opencc_data.h"

namespace orvela::testing {

class OpenccReference {
 public:
  explicit OpenccReference(const std::string& config) : converter_(&Loaded(config)) {}
  std::string Convert(std::string_view text) const { return converter_->Convert(text); }

 private:
  static const opencc::Converter& Loaded(const std::string& config) {
    static std::mutex mutex;
    static std::map<std::string, opencc::ConverterPtr> loaded;
    std::lock_guard<std::mutex> lock(mutex);
    opencc::ConverterPtr& converter = loaded[config];
    if (!converter) {
      opencc::ConfigLoadOptions options;
      options.includeTofuRiskDictionaries = false;
      converter = opencc::Config().NewFromFile(OpenccDataFolder() + config + ".json",
                                               std::vector<std::string>{OpenccDataFolder()},
                                               nullptr, options);
    }
    return *converter;
  }
  const opencc::Converter* converter_;
};

}  // namespace orvela::testing
