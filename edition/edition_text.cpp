#include "edition/edition_text.h"

#include <cstring>

#include "edition/edition_table.h"
#include "edition/platform.h"
#include "text/bounded_text.h"

namespace {

constexpr char kWorkstationPrefix[] = "Windows Vista ";
constexpr char kServerPrefix[] = "Windows Server 2008 ";

// Asks the platform for the product code of version 6.0. GetProductInfo is
// looked up in kernel32 by name; when it is missing, or writes no code, the
// code stays 0, which has no edition text.
DWORD QueryProductCode() {
  DWORD productCode = 0;
  const HMODULE kernel32 = GetModuleHandleA("kernel32.dll");
  if (kernel32 == nullptr) {
    return productCode;
  }
  const FARPROC address = GetProcAddress(kernel32, "GetProductInfo");
  if (address == nullptr) {
    return productCode;
  }
  // Through a pointer to a function without parameters, which converts to
  // any function pointer type without a warning about the signature.
  const auto getProductInfo = reinterpret_cast<GetProductInfoFunction>(
      reinterpret_cast<void (*)()>(address));
  // Its result is not needed: a call that fails writes no code.
  (void)getProductInfo(6, 0, 0, 0, &productCode);
  return productCode;
}

} // namespace

int BuildEditionText(char *buffer) {
  OSVERSIONINFOEXA version;
  std::memset(&version, 0, sizeof version);
  version.dwOSVersionInfoSize = sizeof version;
  if (GetVersionExA(reinterpret_cast<OSVERSIONINFOA *>(&version)) == 0) {
    return 0;
  }
  if (version.dwPlatformId != VER_PLATFORM_WIN32_NT ||
      version.dwMajorVersion < 6) {
    return 0;
  }

  // Every write below fits the buffer (the longest text is 64 characters),
  // so the bounded operations' results are not consulted.
  (void)BoundedCopy(buffer, EDITION_TEXT_CAPACITY, nullptr, "",
                    MAX_BOUNDED_COUNT);
  if (version.dwMajorVersion != 6 || version.dwMinorVersion != 0) {
    return 1;
  }

  const char *prefix = version.wProductType == VER_NT_WORKSTATION
                           ? kWorkstationPrefix
                           : kServerPrefix;
  (void)BoundedAppend(buffer, EDITION_TEXT_CAPACITY, prefix);

  const char *editionText = EditionTextForProductCode(QueryProductCode());
  if (editionText != nullptr) {
    (void)BoundedAppend(buffer, EDITION_TEXT_CAPACITY, editionText);
  }
  return 1;
}
