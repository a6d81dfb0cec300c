// Which encoding a text is in, told from its bytes alone: the answer, or "unknown" with
// the reason. It never guesses: an answer it gives is one the text leaves no doubt about.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "conversion/encodings/encoding.h"

namespace orvela {

struct Detection {
  enum class Kind { kAscii, kEncoding, kUnknown };
  Kind kind = Kind::kUnknown;
  const Encoding* encoding = nullptr;  // for kEncoding
  std::string reason;                  // why, as messages give it
};

// The answer for a text given in pieces of any size: the same as for it whole.
class Detector {
 public:
  Detector();
  ~Detector();
  Detector(const Detector&) = delete;
  Detector& operator=(const Detector&) = delete;

  void Feed(std::string_view piece);
  // Once the last piece is in; call it once.
  Detection Verdict();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

Detection DetectEncoding(std::string_view text);

// How the answer is named on the command line: the encoding's declared name, "ascii" or
// "unknown".
std::string DetectionName(const Detection& detection);

}  // namespace orvela
