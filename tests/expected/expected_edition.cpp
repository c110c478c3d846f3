/*
 * Derives the expected text from plain numbers: ExpectEdition rules systems out in two stages,
 * then joins the family prefix to any text the table lookup finds.
 */
#include "tests/expected/expected_edition.h"

const char *ExpectedEditionTextOf(std::uint32_t productCode) {
  for (const EditionCase &row : kEditionCases) {
    if (row.productCode == productCode) {
      return row.editionText;
    }
  }
  return nullptr;
}

const char *ExpectedFamilyPrefix(std::uint8_t productType) {
  return productType == 1 ? "Windows Vista " : "Windows Server 2008 ";
}

ExpectedEdition ExpectEdition(const ReportedSystem &system) {
  ExpectedEdition expected{false, ""};
  if (!system.versionRead || system.platformId != 2 || system.majorVersion < 6) {
    return expected;
  }
  expected.composed = true;
  // Version 6.1 returns here as composed with empty text; 5.1 already returned above, not
  // composed.
  if (system.majorVersion != 6 || system.minorVersion != 0) {
    return expected;
  }
  expected.text = ExpectedFamilyPrefix(system.productType);
  // An unread code is not looked up, so a leftover 1 adds no "Ultimate Edition".
  const char *editionText =
      system.productCodeRead ? ExpectedEditionTextOf(system.productCode) : nullptr;
  // Appending a null pointer to a std::string is undefined.
  if (editionText != nullptr) {
    expected.text += editionText;
  }
  return expected;
}
