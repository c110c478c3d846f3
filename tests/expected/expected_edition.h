// The text osedition must print, composed from the product's documented
// rules and kept apart from its code: the one expectation that the unit
// tests, the fuzzer and the Wine cases (through the probe) hold the
// program to. Plain numbers in, so that it builds for the host and for
// Windows alike.
#ifndef OSEDITION_TESTS_EXPECTED_EXPECTED_EDITION_H
#define OSEDITION_TESTS_EXPECTED_EXPECTED_EDITION_H

#include <cstdint>
#include <string>

// A product code and the edition text it names, or null where it names
// none.
struct EditionCase {
  std::uint32_t productCode;
  const char *editionText;
};

// Every product code that names an edition, and the codes around them
// and beyond that name none. A code missing here names none either.
inline constexpr EditionCase kEditionCases[] = {
    {0, nullptr},
    {1, "Ultimate Edition"},
    {2, "Home Basic Edition"},
    {3, "Home Premium Edition"},
    {4, "Enterprise Edition"},
    {5, nullptr},
    {6, "Business Edition"},
    {7, "Standard Edition"},
    {8, "Datacenter Edition"},
    {9, "Small Business Server"},
    {10, "Enterprise Edition"},
    {11, "Starter Edition"},
    {12, "Datacenter Edition (core installation)"},
    {13, "Standard Edition (core installation)"},
    {14, "Enterprise Edition (core installation)"},
    {15, "Enterprise Edition for Itanium-based Systems"},
    {16, nullptr},
    {17, "Web Server Edition"},
    {18, "Cluster Server Edition"},
    {19, nullptr}, {20, nullptr}, {21, nullptr}, {22, nullptr},
    {23, nullptr}, {24, nullptr},
    {25, "Small Business Server Premium Edition"},
    {26, nullptr},
    {28, nullptr},             // what Wine reports for a workstation
    {0xABCDABCD, nullptr},     // PRODUCT_UNLICENSED
    {0xFFFFFFFF, nullptr},
};

// What a system tells osedition about itself.
struct ReportedSystem {
  bool versionRead;          // the version query succeeded
  std::uint32_t platformId;  // 2: NT
  std::uint32_t majorVersion;
  std::uint32_t minorVersion;
  std::uint8_t productType;  // 1: workstation
  bool productCodeRead;      // GetProductInfo was found and wrote a code
  std::uint32_t productCode;
};

// What osedition composes for such a system.
struct ExpectedEdition {
  bool composed;     // the builder returns 1: NT, version 6 or newer
  std::string text;  // what the program prints; empty when not composed
};

// The edition text of productCode in kEditionCases, or null when it names
// none.
const char *ExpectedEditionTextOf(std::uint32_t productCode);

// "Windows Vista " for a workstation (type 1); "Windows Server 2008 " for
// every other type, domain controllers, servers and unknown types alike.
const char *ExpectedFamilyPrefix(std::uint8_t productType);

// Nothing composed when the version cannot be read, the platform is not NT
// or the version is older than 6; the empty text for versions newer than
// 6.0; on 6.0 the family prefix, then the edition text of the product
// code, or the prefix alone when the code names none or was not read.
ExpectedEdition ExpectEdition(const ReportedSystem &system);

#endif
