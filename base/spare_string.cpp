#include "base/spare_string.h"

#include <array>
#include <cstddef>
#include <utility>

namespace orvela {
namespace {

// A few buffers a thread (a text's, and those of the pieces it has in flight), none larger
// than a piece held for want of a cut needs: what is kept stays within what the thread has
// just used.
constexpr std::size_t kKept = 12;
constexpr std::size_t kLargest = 8 << 20;
// Below this, malloc keeps a freed buffer itself.
constexpr std::size_t kSmallest = 64 << 10;

struct Spares {
  std::array<std::string, kKept> kept;
  std::size_t count = 0;
};

Spares& ThreadSpares() {
  thread_local Spares spares;
  return spares;
}

}  // namespace

SpareString::SpareString() {
  Spares& spares = ThreadSpares();
  if (spares.count > 0) std::string::swap(spares.kept[--spares.count]);
}

SpareString::~SpareString() {
  Release();
}

void SpareString::Release() {
  Spares& spares = ThreadSpares();
  if (capacity() >= kSmallest && capacity() <= kLargest && spares.count < kKept) {
    clear();
    swap(spares.kept[spares.count++]);  // the slot held an empty string
  }
  std::string().swap(*this);
}

}  // namespace orvela
