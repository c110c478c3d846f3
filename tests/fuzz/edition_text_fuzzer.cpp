// Fuzzes the edition builder on the scripted platform: any version record,
// product type and product code, a failing query, a missing kernel32 or
// GetProductInfo, a GetProductInfo that writes nothing. The builder must
// return 0 with its buffer untouched, or 1 with exactly the text expected
// for what the script reports (tests/expected), and must ask for the
// product code on 6.0 of NT alone.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "edition/edition_text.h"
#include "tests/expected/expected_edition.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/quoted_text.h"
#include "tests/scripted_platform/scripted_platform.h"

namespace {

constexpr char kSentinel = '\x5A';

// A version number: mostly small, so that 6.0 and its neighbours come up
// often, otherwise any 32-bit value.
DWORD TakeVersion(ByteReader &reader) {
  const std::uint32_t selector = reader.Take(1);
  const std::uint32_t raw = reader.Take(4);
  return selector < 200 ? selector % 12U : raw;
}

// What the platform answers, as the target read it from the input.
std::string Described(const PlatformScript &script) {
  std::string said = "input: version query ";
  said += script.versionQuerySucceeds ? "succeeds" : "fails";
  said += ", platform " + std::to_string(script.platformId) + ", version " +
          std::to_string(script.majorVersion) + "." + std::to_string(script.minorVersion) +
          ", product type " + std::to_string(script.productType) + ", product code " +
          std::to_string(script.productCode);
  if (!script.kernel32Loaded) {
    said += ", kernel32 not found";
  }
  if (!script.productInfoExported) {
    said += ", GetProductInfo not exported";
  }
  if (!script.productInfoWritesCode) {
    said += ", GetProductInfo writes no code";
  }
  return said;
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

  const ExpectedEdition expected = ExpectEdition(ReportedBy(script));
  const bool versionSix = script.versionQuerySucceeds &&
                          script.platformId == VER_PLATFORM_WIN32_NT &&
                          script.majorVersion == 6 && script.minorVersion == 0;
  const int expectedResult = expected.composed ? 1 : 0;
  Check(result == expectedResult, [&] {
    return Described(script) + ": result " + std::to_string(result) + ", expected " +
           std::to_string(expectedResult);
  });
  if (result == 0) {
    for (unsigned i = 0; i < EDITION_TEXT_CAPACITY; ++i) {
      Check(buffer[i] == kSentinel, [&] {
        return Described(script) + ": result 0, but cell " + std::to_string(i) +
               " of the buffer was written";
      });
    }
  } else {
    const void *end = std::memchr(buffer.get(), '\0', EDITION_TEXT_CAPACITY);
    Check(end != nullptr, [&] { return Described(script) + ": result 1, but no terminator"; });
    const std::string text(static_cast<const char *>(buffer.get()),
                           static_cast<const char *>(end));
    Check(text == expected.text, [&] {
      return Described(script) + ": text " + Quoted(text) + ", expected " + Quoted(expected.text);
    });
  }
  // Off 6.0 the version query is the only call.
  const std::size_t calls = RecordedCallCount();
  Check(versionSix ? calls >= 2 : calls == 1, [&] {
    return Described(script) + ": " + std::to_string(calls) + " platform calls, expected " +
           (versionSix ? "2 or more" : "1");
  });
  return 0;
}
