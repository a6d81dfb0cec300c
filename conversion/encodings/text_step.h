// One step of a conversion over bytes: appends what text becomes to out. Steps that are
// byte tables say so, so that two in a row can be fused into one pass. Steps that may
// write "?" for a character the target lacks say when they may have, cheaply, and count
// such characters exactly in a pass of their own, run only then.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "conversion/encodings/byte_table.h"
#include "conversion/encodings/loss_tally.h"

namespace orvela {

struct TextStep {
  // True when a character of text may have become "?" for want of a form in the target.
  std::function<bool(std::string_view text, std::string& out)> append;
  const ByteTable* table = nullptr;  // the step is this table alone
  // Adds to tally every character of text that append writes as "?" for want of a form
  // in the target; empty for a step that never does.
  std::function<void(std::string_view text, LossTally& tally)> tally = {};
  // append and tally in one, for a step that counts as it converts; may be empty.
  std::function<bool(std::string_view text, std::string& out, LossTally& tally)> tallying = {};
  // For a step whose conversion of a character depends on its neighbours (phrases): where
  // text, which begins at such a place, may be cut so that its parts convert to the bytes of
  // the whole whatever follows it; the end of the last such place, 0 when there is none.
  // Empty for a step that converts unit by unit.
  std::function<std::size_t(std::string_view text)> cut = {};
};

}  // namespace orvela
