// Bytes held aside come back as they went in, from memory and then from a temporary file
// that never has a name.
#include "base/held_bytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "tests/support/temp_files.h"

namespace orvela {
namespace {

// TMPDIR pointed at a folder of the test's own while it lives.
class ScopedTmpdir {
 public:
  explicit ScopedTmpdir(const std::string& folder) {
    if (const char* old = std::getenv("TMPDIR")) old_ = old;
    ::setenv("TMPDIR", folder.c_str(), 1);
  }
  ~ScopedTmpdir() {
    if (old_)
      ::setenv("TMPDIR", old_->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }

 private:
  std::optional<std::string> old_;
};

std::string ReadBack(HeldBytes& held, std::size_t readSize) {
  std::string all, buffer(readSize, '\0');
  while (const std::size_t n = held.Read(buffer.data(), buffer.size())) all.append(buffer, 0, n);
  return all;
}

TEST(HeldBytes, ComeBackWholeFromMemoryAndTheUnnamedFile) {
  testing::TempDir tmp;
  ScopedTmpdir scoped(tmp.path().string());
  std::string bytes;
  for (int i = 0; i < 300; ++i) bytes += "line " + std::to_string(i) + std::string(1, '\0') + "\n";
  struct Case {
    std::size_t inMemory;
    std::size_t appendSize, readSize;
    bool inFile;
  } cases[] = {
      {bytes.size(), 7, 5, false},        // all in memory
      {bytes.size() - 1, 4096, 3, true},  // the last byte in the file
      {100, 13, 4096, true},
      {0, 1, 1000, true},  // all in the file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inMemory);
    HeldBytes held(c.inMemory);
    for (std::size_t at = 0; at < bytes.size(); at += c.appendSize)
      held.Append(std::string_view(bytes).substr(at, c.appendSize));
    EXPECT_EQ(held.Size(), bytes.size());
    EXPECT_EQ(held.InFile(), c.inFile);
    EXPECT_EQ(testing::CountEntries(tmp.path()), 0u);  // no name, even while it is open
    EXPECT_EQ(ReadBack(held, c.readSize), bytes);
    char byte;
    EXPECT_EQ(held.Read(&byte, 1), 0u);  // and stays at its end
  }
}

TEST(HeldBytes, AFolderWithoutRoomForTheFileIsNamedInTheError) {
  testing::TempDir tmp;
  const std::string missing = tmp / "missing";
  ScopedTmpdir scoped(missing);
  HeldBytes held(4);
  held.Append("abcd");  // memory is enough: no file is looked for
  try {
    held.Append("e");
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()),
              "Cannot create a temporary file in " + missing + ": No such file or directory");
  }
}

}  // namespace
}  // namespace orvela
