// Bytes of one encoding to bytes of another, characters kept: the step for each pair
// of encodings there is a transform for.
#pragma once

#include "conversion/encodings/encoding.h"
#include "conversion/encodings/text_step.h"

namespace orvela {

// Throws std::logic_error when there is no transform from `from` to `to`.
TextStep TranscodeStep(const Encoding& from, const Encoding& to);

}  // namespace orvela
