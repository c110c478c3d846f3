#include "text/bounded_text.h"

TextResult BoundedLength(const char *text, std::uint32_t limit,
                         std::uint32_t *lengthOut) {
  std::uint32_t remaining = limit;
  while (remaining != 0 && *text != '\0') {
    ++text;
    --remaining;
  }

  // A terminator at index limit or beyond is a failure, so a text measured
  // against a capacity fits it, terminator included, only on success.
  const TextResult result = remaining == 0 ? E_INVALIDARG : S_OK;
  if (lengthOut != nullptr) {
    *lengthOut = TextFailed(result) ? 0 : limit - remaining;
  }
  return result;
}
