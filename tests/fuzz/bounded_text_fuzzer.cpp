// Fuzzes the bounded text operations against a plain model of their
// documented behaviour: the same result, count and destination bytes for
// any capacity, source limit, source and destination within each
// operation's contract. Every buffer is an allocation of exactly its
// readable or writable size, so AddressSanitizer reports any access beyond.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_input.h"
#include "tests/quoted_text.h"
#include "text/bounded_text.h"

namespace {

struct ModelResult {
  TextResult result;
  std::uint32_t count;
  std::vector<char> destination;
};

// The copy as documented, on a vector of capacity cells.
ModelResult ModelCopy(std::vector<char> destination, const char *source,
                      std::uint32_t sourceLimit) {
  const auto capacity = static_cast<std::uint32_t>(destination.size());
  if (capacity == 0) {
    return {E_INVALIDARG, 0, destination};
  }
  std::uint32_t copied = 0;
  while (copied < capacity && copied < sourceLimit && source[copied] != '\0') {
    destination[copied] = source[copied];
    ++copied;
  }
  TextResult result = S_OK;
  if (copied == capacity) {
    --copied;
    result = TEXT_E_INSUFFICIENT_BUFFER;
  }
  destination[copied] = '\0';
  return {result, copied, destination};
}

ModelResult ModelLength(const std::vector<char> &text, std::uint32_t limit) {
  for (std::uint32_t i = 0; i < limit; ++i) {
    if (text[i] == '\0') {
      return {S_OK, i, {}};
    }
  }
  return {E_INVALIDARG, 0, {}};
}

ModelResult ModelAppend(std::vector<char> destination, const char *source) {
  const auto capacity = static_cast<std::uint32_t>(destination.size());
  const ModelResult length = ModelLength(destination, capacity);
  if (TextFailed(length.result)) {
    return {length.result, 0, destination};
  }
  std::vector<char> tail(destination.begin() + length.count, destination.end());
  const ModelResult copied = ModelCopy(tail, source, MAX_BOUNDED_COUNT);
  std::copy(copied.destination.begin(), copied.destination.end(),
            destination.begin() + length.count);
  return {copied.result, 0, destination};
}

// A heap block of exactly the bytes given.
std::unique_ptr<char[]> ExactCopy(const std::vector<char> &bytes) {
  std::unique_ptr<char[]> block(new char[bytes.size()]);
  if (!bytes.empty()) {
    std::memcpy(block.get(), bytes.data(), bytes.size());
  }
  return block;
}

std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
  return text;
}

std::string Bytes(const char *cells, std::size_t count) {
  return Quoted(std::string(cells, count));
}

// What the operation was given, as the target read it from the input.
std::string Described(const char *operation, std::uint32_t capacity, std::uint32_t limit,
                      const std::vector<char> &destination, const std::vector<char> &source) {
  return std::string("input: ") + operation + ", capacity " + std::to_string(capacity) +
         ", limit " + std::to_string(limit) + ", destination " +
         Bytes(destination.data(), destination.size()) + ", source " +
         Bytes(source.data(), source.size());
}

// The operation's result, against the model's; input() describes the
// input, only where they differ.
template <typename Input>
void CheckResult(const Input &input, TextResult result, TextResult expected) {
  Check(result == expected, [&] {
    return input() + ": result " + Hex(static_cast<std::uint32_t>(result)) + ", expected " +
           Hex(static_cast<std::uint32_t>(expected));
  });
}

// The count the operation wrote out, against the model's.
template <typename Input>
void CheckCount(const Input &input, std::uint32_t count, std::uint32_t expected) {
  Check(count == expected, [&] {
    return input() + ": count " + Hex(count) + ", expected " + Hex(expected);
  });
}

// The destination's cells, against the model's.
template <typename Input>
void CheckCells(const Input &input, const char *cells, const std::vector<char> &expected) {
  Check(expected.empty() || std::memcmp(cells, expected.data(), expected.size()) == 0, [&] {
    return input() + ": destination " + Bytes(cells, expected.size()) + ", expected " +
           Bytes(expected.data(), expected.size());
  });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  ByteReader reader{data, size};
  const std::uint32_t operation = reader.Take(1) % 3;
  const std::uint32_t capacity = reader.Take(2) % 512;
  std::uint32_t limit = reader.Take(4);
  const std::uint32_t split = reader.Take(2);
  // The rest: the destination's initial cells, then the source.
  std::vector<char> bytes = reader.Rest();
  std::vector<char> destination(capacity, '\x5A');
  const std::size_t destinationBytes = std::min<std::size_t>(split % (bytes.size() + 1), capacity);
  std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(destinationBytes),
            destination.begin());
  std::vector<char> source(bytes.begin() + static_cast<std::ptrdiff_t>(destinationBytes),
                           bytes.end());

  switch (operation) {
  case 0: { // BoundedCopy; a source without terminator is read to its end only
    if (std::find(source.begin(), source.end(), '\0') == source.end()) {
      limit = std::min<std::uint32_t>(limit, static_cast<std::uint32_t>(source.size()));
    }
    const auto input = [&] { return Described("BoundedCopy", capacity, limit, destination, source); };
    const ModelResult expected = ModelCopy(destination, source.data(), limit);
    std::unique_ptr<char[]> cells = ExactCopy(destination);
    std::unique_ptr<char[]> text = ExactCopy(source);
    std::uint32_t copied = 0xDEADBEEF;
    const TextResult result = BoundedCopy(cells.get(), capacity, &copied, text.get(), limit);
    CheckResult(input, result, expected.result);
    CheckCount(input, copied, expected.count);
    CheckCells(input, cells.get(), expected.destination);
    break;
  }
  case 1: { // BoundedLength over limit readable bytes
    limit %= 1024;
    source.resize(limit, 'x');
    const auto input = [&] { return Described("BoundedLength", capacity, limit, {}, source); };
    const ModelResult expected = ModelLength(source, limit);
    std::unique_ptr<char[]> text = ExactCopy(source);
    std::uint32_t length = 0xDEADBEEF;
    CheckResult(input, BoundedLength(text.get(), limit, &length), expected.result);
    CheckCount(input, length, expected.count);
    break;
  }
  default: { // BoundedAppend of a terminated source
    source.push_back('\0');
    const auto input = [&] { return Described("BoundedAppend", capacity, limit, destination, source); };
    const ModelResult expected = ModelAppend(destination, source.data());
    std::unique_ptr<char[]> cells = ExactCopy(destination);
    std::unique_ptr<char[]> text = ExactCopy(source);
    CheckResult(input, BoundedAppend(cells.get(), capacity, text.get()), expected.result);
    CheckCells(input, cells.get(), expected.destination);
    break;
  }
  }
  return 0;
}
