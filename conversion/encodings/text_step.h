// One step of a conversion over bytes: appends what text becomes to out. Steps that are
// byte tables say so, so that two in a row can be fused into one pass.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "conversion/encodings/byte_table.h"

namespace orvela {

struct TextStep {
  std::function<void(std::string_view text, std::string& out)> append;
  const ByteTable* table = nullptr;  // the step is this table alone
};

}  // namespace orvela
