#include "text/bounded_text.h"

TextResult BoundedCopy(char *destination, std::uint32_t capacity,
                       std::uint32_t *copiedOut, const char *source,
                       std::uint32_t sourceLimit) {
  if (capacity == 0) {
    if (copiedOut != nullptr) {
      *copiedOut = 0;
    }
    return E_INVALIDARG;
  }

  TextResult result = S_OK;
  std::uint32_t cellsLeft = capacity;
  std::uint32_t sourceLeft = sourceLimit;
  std::uint32_t copied = 0;
  while (cellsLeft != 0 && sourceLeft != 0 && *source != '\0') {
    *destination++ = *source++;
    --cellsLeft;
    --sourceLeft;
    ++copied;
  }

  // Only the capacity decides truncation: a source that the limit stopped,
  // or that ended, while a cell remains is a success. When it ran out, the
  // last character copied gives way to the terminator.
  if (cellsLeft == 0) {
    --destination;
    --copied;
    result = TEXT_E_INSUFFICIENT_BUFFER;
  }
  *destination = '\0';

  if (copiedOut != nullptr) {
    *copiedOut = copied;
  }
  return result;
}
