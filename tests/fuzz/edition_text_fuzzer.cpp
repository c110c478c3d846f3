// Fuzzes the edition builder on the scripted platform: any version record,
// product type and product code, a failing query, a missing kernel32 or
// GetProductInfo, a GetProductInfo that writes nothing. The builder must
// return 0 with its buffer untouched, or 1 with one of the texts it may
// compose, and must ask for the product code on 6.0 of NT alone.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "edition/edition_text.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/scripted_platform/scripted_platform.h"

namespace {

constexpr char kSentinel = '\x5A';

const char *const kPrefixes[] = {"Windows Vista ", "Windows Server 2008 "};
const char *const kEditions[] = {
    "Ultimate Edition", "Home Basic Edition", "Home Premium Edition",
    "Enterprise Edition", "Business Edition", "Standard Edition",
    "Datacenter Edition", "Small Business Server", "Starter Edition",
    "Datacenter Edition (core installation)",
    "Standard Edition (core installation)",
    "Enterprise Edition (core installation)",
    "Enterprise Edition for Itanium-based Systems", "Web Server Edition",
    "Cluster Server Edition", "Small Business Server Premium Edition"};

// The empty text, a prefix alone, or a prefix and one edition text.
bool IsAllowedText(const std::string &text) {
  if (text.empty()) {
    return true;
  }
  for (const char *prefix : kPrefixes) {
    if (text == prefix) {
      return true;
    }
    for (const char *edition : kEditions) {
      if (text == std::string(prefix) + edition) {
        return true;
      }
    }
  }
  return false;
}

// A version number: mostly small, so that 6.0 and its neighbours come up
// often, otherwise any 32-bit value.
DWORD TakeVersion(ByteReader &reader) {
  const std::uint32_t selector = reader.Take(1);
  const std::uint32_t raw = reader.Take(4);
  return selector < 200 ? selector % 12U : raw;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  ByteReader reader{data, size};
  const std::uint32_t flags = reader.Take(1);
  PlatformScript script;
  script.versionQuerySucceeds = (flags & 1U) == 0;
  script.kernel32Loaded = (flags & 2U) == 0;
  script.productInfoExported = (flags & 4U) == 0;
  script.productInfoWritesCode = (flags & 8U) == 0;
  script.platformId = reader.Take(1) % 4;
  script.majorVersion = TakeVersion(reader);
  script.minorVersion = TakeVersion(reader);
  script.productType = static_cast<BYTE>(reader.Take(1));
  script.productCode = reader.Take(4);
  ScriptPlatform(script);

  std::unique_ptr<char[]> buffer(new char[EDITION_TEXT_CAPACITY]);
  std::memset(buffer.get(), kSentinel, EDITION_TEXT_CAPACITY);
  const int result = BuildEditionText(buffer.get());

  const bool answers = script.versionQuerySucceeds &&
                       script.platformId == VER_PLATFORM_WIN32_NT &&
                       script.majorVersion >= 6;
  const bool versionSix = answers && script.majorVersion == 6 && script.minorVersion == 0;
  Check(result == (answers ? 1 : 0));
  if (result == 0) {
    for (unsigned i = 0; i < EDITION_TEXT_CAPACITY; ++i) {
      Check(buffer[i] == kSentinel);
    }
  } else {
    const void *end = std::memchr(buffer.get(), '\0', EDITION_TEXT_CAPACITY);
    Check(end != nullptr);
    Check(IsAllowedText(std::string(static_cast<const char *>(buffer.get()),
                                    static_cast<const char *>(end))));
  }
  // Off 6.0 the version query is the only call.
  Check(versionSix ? RecordedCallCount() >= 2 : RecordedCallCount() == 1);
  return 0;
}
