#include "text/bounded_text.h"

TextResult BoundedAppend(char *destination, std::uint32_t capacity,
                         const char *source) {
  std::uint32_t length = 0;
  const TextResult measured = BoundedLength(destination, capacity, &length);
  if (TextFailed(measured)) {
    return measured;
  }
  // A successful measurement means length <= capacity - 1, so the copy
  // always has at least the terminator's cell.
  return BoundedCopy(destination + length, capacity - length, nullptr, source,
                     MAX_BOUNDED_COUNT);
}
