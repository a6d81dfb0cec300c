// Bytes of one encoding to bytes of another, characters kept: the step for each pair
// of encodings.
#pragma once

#include "conversion/encodings/encoding.h"
#include "conversion/encodings/text_step.h"

namespace orvela {

// Any two different encodings: a transform made for the pair where there is one, else
// `from` to UTF-8 and on to `to`. Between two encodings other than UTF-8, a unit that is
// no character becomes U+FFFD where `to` has it, else "?". A character `to` lacks becomes
// "?": the step says when it may have, and tallies such characters. Throws
// std::logic_error when from == to.
TextStep TranscodeStep(const Encoding& from, const Encoding& to);

// The line breaks of text in `encoding` (whole units): in one that is not ASCII-compatible a
// byte 0x0A may be half of a hanzi, so its text is read as UTF-8.
std::size_t LineBreaks(std::string_view text, const Encoding& encoding);

}  // namespace orvela
