// What both fuzz targets need: the fuzzer's bytes read as numbers, and a
// check that stops the run where an expectation fails, saying why.
#ifndef OSEDITION_TESTS_FUZZ_FUZZ_INPUT_H
#define OSEDITION_TESTS_FUZZ_FUZZ_INPUT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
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

// Where condition fails, writes one line to stderr, "FAIL: " and what
// describe() returns (the input, as the values the target read from it,
// what was expected and what it got), then aborts, which libFuzzer reports
// as a crash with the input that caused it. describe runs only then: a
// passing input costs no text.
template <typename Describe> void Check(bool condition, Describe describe) {
  if (!condition) {
    std::fprintf(stderr, "FAIL: %s\n", describe().c_str());
    std::fflush(stderr);
    std::abort();
  }
}

#endif
