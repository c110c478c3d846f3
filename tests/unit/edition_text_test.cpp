// The edition builder on the scripted platform: a decision table over what
// the platform reports, and the calls the builder makes to learn it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "edition/edition_text.h"
#include "tests/expected/expected_edition.h"
#include "tests/scripted_platform/scripted_platform.h"
#include "tests/unit/case_name.h"
#include "tests/unit/guarded_buffer.h"
#include "tests/unit/same_text.h"

// Where GoogleTest looks for it: beside the case's type, declared outside
// this file.
void PrintTo(const EditionCase &c, std::ostream *out) { *out << "code " << c.productCode; }

namespace {

// Runs the builder against script; text receives the buffer's text on
// result 1, after checking that nothing past its terminator was written,
// and the buffer is checked untouched on result 0.
int Build(const PlatformScript &script, std::string *text) {
  ScriptPlatform(script);
  // The buffer the program lends the builder.
  GuardedBuffer buffer(EDITION_TEXT_CAPACITY);
  const int result = BuildEditionText(buffer.cells());
  if (result == 0) {
    EXPECT_TRUE(buffer.UntouchedFrom(0)) << "result 0 but the buffer was written";
    return result;
  }
  const void *terminator = std::memchr(buffer.cells(), '\0', buffer.capacity());
  if (terminator == nullptr) {
    ADD_FAILURE() << "result 1 but no terminator in the buffer";
    return result;
  }
  text->assign(static_cast<const char *>(buffer.cells()), static_cast<const char *>(terminator));
  EXPECT_TRUE(buffer.UntouchedFrom(text->size() + 1)) << "wrote past the text";
  return result;
}

PlatformScript Reporting(DWORD platformId, DWORD major, DWORD minor,
                         BYTE productType, DWORD productCode) {
  PlatformScript script;
  script.platformId = platformId;
  script.majorVersion = major;
  script.minorVersion = minor;
  script.productType = productType;
  script.productCode = productCode;
  return script;
}

bool ProductInfoWasQueried() {
  for (std::size_t i = 0; i < RecordedCallCount(); ++i) {
    const PlatformCallKind kind = RecordedCall(i).kind;
    if (kind == PlatformCallKind::GetModuleHandle ||
        kind == PlatformCallKind::GetProcAddress ||
        kind == PlatformCallKind::GetProductInfo) {
      return true;
    }
  }
  return false;
}

// ------------------------------------------------- which systems answer

struct VersionCase {
  const char *name;
  DWORD platformId;
  DWORD major;
  DWORD minor;
  int result;          // 0: no text; 1: the empty text
};
void PrintTo(const VersionCase &c, std::ostream *out) { *out << c.name; }


// Systems other than 6.0; each reports a server product code that would
// otherwise give a text.
const VersionCase kVersionCases[] = {
    {"Win32s", 0, 6, 0, 0},
    {"Windows98", 1, 4, 10, 0},
    {"Windows9xReportingSix", 1, 6, 0, 0},
    {"WindowsCE", 3, 6, 0, 0},
    {"NT4", 2, 4, 0, 0},
    {"Windows2000", 2, 5, 0, 0},
    {"WindowsXP", 2, 5, 1, 0},
    {"Server2003", 2, 5, 2, 0},
    {"Windows7", 2, 6, 1, 1},
    {"Windows8_1", 2, 6, 3, 1},
    {"Seven", 2, 7, 0, 1},
    {"Windows10", 2, 10, 0, 1},
    {"LargestVersion", 2, 0xFFFFFFFF, 0xFFFFFFFF, 1},
};

class OtherSystemsTest : public testing::TestWithParam<VersionCase> {};

TEST_P(OtherSystemsTest, GetNoTextAndNoProductQuery) {
  const VersionCase &c = GetParam();
  std::string text = "unset";
  EXPECT_EQ(Build(Reporting(c.platformId, c.major, c.minor, VER_NT_SERVER, 8), &text),
            c.result);
  if (c.result == 1) {
    EXPECT_PRED_FORMAT3(SameText, c.name, text, "");
  }
  EXPECT_FALSE(ProductInfoWasQueried()) << "GetProductInfo resolved off 6.0";
  EXPECT_EQ(RecordedCallCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, OtherSystemsTest, testing::ValuesIn(kVersionCases),
                         CaseName());

TEST(EditionText, FailedVersionQueryGivesNoTextAndAsksNothingMore) {
  PlatformScript script;
  script.versionQuerySucceeds = false;
  std::string text;
  EXPECT_EQ(Build(script, &text), 0);
  EXPECT_EQ(RecordedCallCount(), 1u);
}

// ------------------------------------------- the texts of version 6.0

// The product types: the workstation, the server types and unknown ones.
const BYTE kProductTypes[] = {VER_NT_WORKSTATION, VER_NT_DOMAIN_CONTROLLER,
                              VER_NT_SERVER, 0, 0xFF};

// What osedition must compose on 6.0 for the type and code.
std::string ExpectedOnVersionSix(BYTE productType, DWORD productCode) {
  return ExpectEdition({true, VER_PLATFORM_WIN32_NT, 6, 0, productType, true, productCode}).text;
}

class VersionSixTest : public testing::TestWithParam<std::tuple<BYTE, EditionCase>> {};

TEST_P(VersionSixTest, PrefixThenEditionOfTheCode) {
  const BYTE productType = std::get<0>(GetParam());
  const EditionCase &edition = std::get<1>(GetParam());
  std::string text;
  EXPECT_EQ(Build(Reporting(2, 6, 0, productType, edition.productCode), &text), 1);
  EXPECT_PRED_FORMAT3(SameText,
                      "product type " + std::to_string(productType) + ", code " +
                          std::to_string(edition.productCode),
                      text, ExpectedOnVersionSix(productType, edition.productCode));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VersionSixTest,
    testing::Combine(testing::ValuesIn(kProductTypes), testing::ValuesIn(kEditionCases)),
    [](const auto &tested) {
      return "Type" + std::to_string(std::get<0>(tested.param)) + "Code" +
             std::to_string(std::get<1>(tested.param).productCode);
    });

// ---------------------------------------------------- the calls it makes

TEST(EditionText, AsksThePlatformInOrderWithFixedArguments) {
  const PlatformScript script;
  std::string text;
  ASSERT_EQ(Build(script, &text), 1);
  EXPECT_PRED_FORMAT3(SameText, "the script's defaults", text,
                      ExpectEdition(ReportedBy(script)).text);
  ASSERT_EQ(RecordedCallCount(), 4u);

  const PlatformCall &version = RecordedCall(0);
  EXPECT_EQ(version.kind, PlatformCallKind::GetVersionEx);
  EXPECT_EQ(version.recordSize, 156u);
  EXPECT_TRUE(version.recordOtherwiseZero) << "record not cleared before the query";

  const PlatformCall &module = RecordedCall(1);
  EXPECT_EQ(module.kind, PlatformCallKind::GetModuleHandle);
  EXPECT_PRED_FORMAT3(SameText, "the module asked for", module.name, "kernel32.dll");

  const PlatformCall &procedure = RecordedCall(2);
  EXPECT_EQ(procedure.kind, PlatformCallKind::GetProcAddress);
  EXPECT_PRED_FORMAT3(SameText, "the function asked for", procedure.name, "GetProductInfo");
  EXPECT_TRUE(procedure.moduleIsKernel32);

  // 6.0 with no service pack, whatever service pack the record reports.
  const PlatformCall &product = RecordedCall(3);
  EXPECT_EQ(product.kind, PlatformCallKind::GetProductInfo);
  EXPECT_EQ(std::vector<DWORD>(product.productArguments, product.productArguments + 4),
            (std::vector<DWORD>{6, 0, 0, 0}));
  EXPECT_TRUE(product.productCodeAddressSet);
}

struct MissingProductCase {
  const char *name;
  bool kernel32Loaded;
  bool productInfoExported;
  bool productInfoWritesCode;
  std::size_t calls;          // platform calls expected
};
void PrintTo(const MissingProductCase &c, std::ostream *out) { *out << c.name; }


// Whatever keeps the product code from arriving, the prefix stands alone.
const MissingProductCase kMissingProductCases[] = {
    {"Kernel32NotFound", false, true, true, 2},
    {"GetProductInfoNotExported", true, false, true, 3},
    {"GetProductInfoWritesNoCode", true, true, false, 4},
};

class MissingProductCodeTest : public testing::TestWithParam<MissingProductCase> {};

TEST_P(MissingProductCodeTest, LeavesThePrefixAlone) {
  const MissingProductCase &c = GetParam();
  PlatformScript script = Reporting(2, 6, 0, VER_NT_SERVER, 8);
  script.kernel32Loaded = c.kernel32Loaded;
  script.productInfoExported = c.productInfoExported;
  script.productInfoWritesCode = c.productInfoWritesCode;
  std::string text;
  EXPECT_EQ(Build(script, &text), 1);
  EXPECT_PRED_FORMAT3(SameText, c.name, text, ExpectEdition(ReportedBy(script)).text);
  EXPECT_EQ(RecordedCallCount(), c.calls);
}

INSTANTIATE_TEST_SUITE_P(Cases, MissingProductCodeTest,
                         testing::ValuesIn(kMissingProductCases),
                         CaseName());

} // namespace
