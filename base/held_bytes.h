// Bytes held for one reading back, in the order they came: in memory up to a bound, the
// rest in an unnamed temporary file, so that holding a stream of any length takes bounded
// memory. The file has no name from the start (O_TMPFILE, else one unlinked at once): it
// is gone however the program ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/unique_fd.h"

namespace orvela {

class HeldBytes {
 public:
  // inMemory: the bytes held in memory before the rest goes to the file, made in
  // $TMPDIR (else /tmp) when first needed.
  explicit HeldBytes(std::size_t inMemory);

  // Throws Error when the temporary file cannot be made or written.
  void Append(std::string_view bytes);
  std::uint64_t Size() const { return memory_.size() + fileSize_; }
  bool InFile() const { return file_.valid(); }

  // From the start, up to n bytes put at buffer; 0 at the end. Nothing may be appended once
  // reading has begun. The memory is given back once read past. Throws Error when the file
  // cannot be read.
  std::size_t Read(char* buffer, std::size_t n);

 private:
  void MakeFile();

  std::size_t inMemory_;
  std::string memory_;
  std::size_t memoryRead_ = 0;
  UniqueFd file_;
  std::string folder_;  // where the file is, for messages
  std::uint64_t fileSize_ = 0;
  std::uint64_t fileRead_ = 0;
};

}  // namespace orvela
