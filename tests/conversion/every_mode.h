// Every mode of the mode table, in its order, for tests that go over them all.
#pragma once

#include <vector>

#include "conversion/pipeline/mode_table.h"

namespace orvela::testing {

inline std::vector<ConversionMode> EveryMode() {
  std::vector<ConversionMode> modes;
  for (const ModeRow& row : ModeRows()) modes.push_back(row.mode);
  return modes;
}

}  // namespace orvela::testing
