// A string whose buffer is handed on to the next one made on the same thread.
//
// A buffer of a few hundred kilobytes is given back to the system when it is freed, and
// the next one of its size is paged in afresh: every page faulted in and cleared by the
// kernel. Converting a folder of such files one after another, that cost a sixth of the
// run. A spare keeps its buffer when it dies (up to a bound), for the next spare made on
// its thread.
#pragma once

#include <string>

namespace orvela {

class SpareString : public std::string {
 public:
  SpareString();
  SpareString(const SpareString& other) = default;
  SpareString& operator=(const SpareString& other) = default;
  ~SpareString();

  // Gives the buffer back now; the string is empty, without one.
  void Release();
};

}  // namespace orvela
