// The exact count behind a step's "may have lost a character": the characters of a text
// that the step writes as "?" for want of a form in the target.
#pragma once

#include <string_view>

#include "conversion/encodings/byte_table.h"
#include "conversion/encodings/codepage_chars.h"
#include "conversion/encodings/loss_tally.h"

namespace orvela {

// Text going through table, whose units source decodes: the units with kLossBit.
void TallyTableLosses(const ByteTable& table, const CodePageChars& source, std::string_view text,
                      LossTally& tally);

// ApplyByteTable that tallies as TallyTableLosses does, reading the text once more only as
// far as the first character lost.
bool AppendThroughTable(const ByteTable& table, const CodePageChars& source, std::string_view text,
                        std::string& out, LossTally& tally);

// UTF-8 text going to an encoding that lacks the characters lacks() says; invalid
// sequences are no characters and are not counted.
void TallyUtf8Losses(std::string_view utf8, bool (*lacks)(char32_t), LossTally& tally);

}  // namespace orvela
