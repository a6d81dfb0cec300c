// What one candidate encoding makes of a text given in pieces: whether the text begins
// with its byte-order mark, and how its reading looks as Chinese text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "conversion/detect/text_evidence.h"
#include "conversion/encodings/encoding.h"
#include "conversion/encodings/text_step.h"

namespace orvela {

class Prober {
 public:
  explicit Prober(const Encoding& encoding);

  const Encoding& encoding() const { return encoding_; }
  // Pieces of any size; a unit cut between two waits for the next.
  void Feed(std::string_view piece);
  // Once the last piece is in.
  void Finish();

  bool Marked() const { return marked_; }
  // Every unit is a character real text may hold.
  bool Valid() const { return evidence_.implausible == 0; }
  // The reading's characters, the mark not among them.
  const TextEvidence& Evidence() const { return evidence_; }

 private:
  void Read(std::string_view units, std::string_view after);

  const Encoding& encoding_;
  std::optional<TextStep> toUtf8_;  // none for UTF-8 itself
  std::string carry_;
  std::string utf8_;
  bool begun_ = false;  // the first unit has been read
  bool marked_ = false;
  bool afterLetter_ = false;  // the last character read is an ASCII letter
  TextEvidence evidence_;
};

}  // namespace orvela
