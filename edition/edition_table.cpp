#include "edition/edition_table.h"

namespace {

struct EditionRow {
  std::uint32_t productCode; // the platform's PRODUCT_* value
  const char *editionText;   // appended after the family prefix
};

// The row is chosen by the code alone, whatever the family prefix; codes 4
// and 10 both read "Enterprise Edition".
constexpr EditionRow kEditionTable[] = {
    {1, "Ultimate Edition"},             // PRODUCT_ULTIMATE
    {2, "Home Basic Edition"},           // PRODUCT_HOME_BASIC
    {3, "Home Premium Edition"},         // PRODUCT_HOME_PREMIUM
    {4, "Enterprise Edition"},           // PRODUCT_ENTERPRISE
    {6, "Business Edition"},             // PRODUCT_BUSINESS
    {7, "Standard Edition"},             // PRODUCT_STANDARD_SERVER
    {8, "Datacenter Edition"},           // PRODUCT_DATACENTER_SERVER
    {9, "Small Business Server"},        // PRODUCT_SMALLBUSINESS_SERVER
    {10, "Enterprise Edition"},          // PRODUCT_ENTERPRISE_SERVER
    {11, "Starter Edition"},             // PRODUCT_STARTER
    {12, "Datacenter Edition (core installation)"}, // ..._DATACENTER_SERVER_CORE
    {13, "Standard Edition (core installation)"},   // ..._STANDARD_SERVER_CORE
    {14, "Enterprise Edition (core installation)"}, // ..._ENTERPRISE_SERVER_CORE
    {15, "Enterprise Edition for Itanium-based Systems"}, // ..._SERVER_IA64
    {17, "Web Server Edition"},                    // PRODUCT_WEB_SERVER
    {18, "Cluster Server Edition"},                // PRODUCT_CLUSTER_SERVER
    {25, "Small Business Server Premium Edition"}, // ..._SMALLBUSINESS_SERVER_PREMIUM
};

} // namespace

// Looks the code up in the table; one place decides every edition text.
const char *EditionTextForProductCode(std::uint32_t productCode) {
  for (const EditionRow &row : kEditionTable) {
    // cppcheck-suppress useStlAlgorithm ; a plain loop over 17 rows reads best
    if (row.productCode == productCode) {
      return row.editionText;
    }
  }
  return nullptr;
}
