// What both fuzz targets need: the fuzzer's bytes read as numbers, and a
// check that stops the run where an expectation fails.
#ifndef OSEDITION_TESTS_FUZZ_FUZZ_INPUT_H
#define OSEDITION_TESTS_FUZZ_FUZZ_INPUT_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

// Reads the fuzzer's bytes front to back; past the end, it yields zeros.
struct ByteReader {
  const std::uint8_t *data;
  std::size_t size;

  // The next bytes (at most 4), most significant first.
  std::uint32_t Take(std::size_t bytes) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
      value = value << 8U;
      if (size > 0) {
        value |= *data++;
        --size;
      }
    }
    return value;
  }

  // Every byte not yet taken.
  std::vector<char> Rest() {
    std::vector<char> rest(data, data + size);
    size = 0;
    return rest;
  }
};

// Aborts, which libFuzzer reports as a crash with the input that caused it.
inline void Check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

#endif
