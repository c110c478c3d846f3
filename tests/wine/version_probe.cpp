// Reports what the platform tells a program about itself, for the Wine
// tests to derive the text osedition must print: one line,
//   "platformId major minor productType productCode"
// with productCode "none" when GetProductInfo is not exported, or the single
// word "failed" when the version query fails. It asks exactly as osedition
// asks (the extended record, and the product code of 6.0 with no service
// pack), but shares none of its code.
#include <windows.h>

#include <stdio.h> // NOLINT(modernize-deprecated-headers)
#include <string.h> // NOLINT(modernize-deprecated-headers)

using GetProductInfoPointer = BOOL(WINAPI *)(DWORD, DWORD, DWORD, DWORD, PDWORD);

int main() {
  OSVERSIONINFOEXA version;
  memset(&version, 0, sizeof version);
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA *>(&version))) {
    printf("failed\n");
    return 0;
  }
  printf("%lu %lu %lu %u ", version.dwPlatformId, version.dwMajorVersion,
         version.dwMinorVersion, static_cast<unsigned>(version.wProductType));

  const FARPROC address =
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetProductInfo");
  if (address == nullptr) {
    printf("none\n");
    return 0;
  }
  DWORD productCode = 0;
  const auto getProductInfo = reinterpret_cast<GetProductInfoPointer>(
      reinterpret_cast<void (*)()>(address));
  (void)getProductInfo(6, 0, 0, 0, &productCode);
  printf("%lu\n", productCode);
  return 0;
}
