// A spare string hands its buffer to the next one made on its thread, within bounds.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "base/spare_string.h"

namespace orvela {
namespace {

// Empties this thread's spares.
void Drain() {
  SpareString all[32];
  for (SpareString& s : all) {
    s.clear();
    s.shrink_to_fit();
  }
}

// Dies holding a buffer of `bytes`; gives where it was.
const char* Dropped(std::size_t bytes) {
  SpareString s;
  s.assign(bytes, 'x');
  return s.data();
}

TEST(SpareString, TheNextOneOnTheThreadHasTheBufferEmpty) {
  Drain();
  const char* buffer = Dropped(256 << 10);
  SpareString next;
  EXPECT_TRUE(next.empty());
  EXPECT_EQ(next.data(), buffer);
  EXPECT_GE(next.capacity(), std::size_t{256} << 10);
  next.assign(100 << 10, 'y');  // fits: no new buffer
  EXPECT_EQ(next.data(), buffer);
}

TEST(SpareString, AnotherThreadDoesNotHaveIt) {
  Drain();
  const char* buffer = Dropped(256 << 10);
  std::thread([&] {
    SpareString there;
    EXPECT_LT(there.capacity(), std::size_t{64} << 10);
  }).join();
  SpareString here;
  EXPECT_EQ(here.data(), buffer);
}

TEST(SpareString, ABufferTooLargeIsNotKept) {
  Drain();
  Dropped(64 << 20);
  EXPECT_LT(SpareString().capacity(), std::size_t{64} << 10);
}

TEST(SpareString, ReleasedItHandsTheBufferOnAtOnce) {
  Drain();
  SpareString released;
  released.assign(256 << 10, 'x');
  const char* buffer = released.data();
  released.Release();
  EXPECT_TRUE(released.empty());
  EXPECT_LT(released.capacity(), std::size_t{64} << 10);
  SpareString next;
  EXPECT_EQ(next.data(), buffer);
}

}  // namespace
}  // namespace orvela
