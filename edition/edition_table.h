// The product codes that GetProductInfo reports and the edition texts
// they stand for.
#ifndef OSEDITION_EDITION_EDITION_TABLE_H
#define OSEDITION_EDITION_EDITION_TABLE_H

#include <cstdint>

// Returns the edition text of productCode, or null when the code has none.
const char *EditionTextForProductCode(std::uint32_t productCode);

#endif
