// A destination for the code under test: capacity cells between guard
// bytes, all pre-filled with a sentinel, so a test can prove what a call
// wrote and what it left alone.
#ifndef OSEDITION_TESTS_UNIT_GUARDED_BUFFER_H
#define OSEDITION_TESTS_UNIT_GUARDED_BUFFER_H

#include <cstddef>
#include <vector>

class GuardedBuffer {
public:
  static constexpr char kSentinel = '\xA5';
  static constexpr std::size_t kGuard = 16;

  explicit GuardedBuffer(std::size_t capacity)
      : bytes_(capacity + 2 * kGuard, kSentinel) {}
  char *cells() { return bytes_.data() + kGuard; }
  std::size_t capacity() const { return bytes_.size() - 2 * kGuard; }

  // True when the guard bytes on both sides still hold the sentinel.
  bool GuardsIntact() const {
    for (std::size_t i = 0; i < kGuard; ++i) {
      if (bytes_[i] != kSentinel || bytes_[bytes_.size() - 1 - i] != kSentinel) {
        return false;
      }
    }
    return true;
  }

  // True when the cells from index on, up to the capacity, still hold the
  // sentinel.
  bool UntouchedFrom(std::size_t index) const {
    for (std::size_t i = kGuard + index; i < kGuard + capacity(); ++i) {
      if (bytes_[i] != kSentinel) {
        return false;
      }
    }
    return true;
  }

private:
  std::vector<char> bytes_;
};

#endif
