// Reports what the platform tells a program about itself, and the text
// osedition must print there, for the Wine cases: to check that Wine
// answers as the Windows version it was told to, and to hold osedition to
// the expectation (tests/expected). Three lines:
//   "platformId major minor productType productCode"
// as GetVersionExA and GetProductInfo tell osedition, with productCode
// "none" when GetProductInfo is not exported, or the single word "failed"
// when the version query fails; then
//   "platformId major minor productType"
// as RtlGetVersion tells it, which reports the version itself even where
// GetVersionExA reports an older one (Windows 8.1 and later tell a program
// without a supportedOS list in its manifest that they are 6.2), or
// "failed"; then
//   "[TEXT]"
// the text osedition must print for the first line, in brackets, so that
// an empty text and a trailing blank show. It asks exactly as osedition
// asks (the extended record, and the product code of 6.0 with no service
// pack), but shares none of its code.
#include <windows.h>

#include <stdio.h> // NOLINT(modernize-deprecated-headers)
#include <string.h> // NOLINT(modernize-deprecated-headers)

#include "tests/expected/expected_edition.h"

namespace {

using GetProductInfoPointer = BOOL(WINAPI *)(DWORD, DWORD, DWORD, DWORD, PDWORD);
using RtlGetVersionPointer = LONG(WINAPI *)(OSVERSIONINFOW *);

template <typename Pointer> Pointer Resolve(const char *module, const char *name) {
  const FARPROC address = GetProcAddress(GetModuleHandleA(module), name);
  return reinterpret_cast<Pointer>(reinterpret_cast<void (*)()>(address));
}

// Prints the first line and returns what it reports.
ReportedSystem PrintWhatOseditionIsTold() {
  ReportedSystem told{false, 0, 0, 0, 0, false, 0};
  OSVERSIONINFOEXA version;
  memset(&version, 0, sizeof version);
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA *>(&version))) {
    printf("failed\n");
    return told;
  }
  told.versionRead = true;
  told.platformId = version.dwPlatformId;
  told.majorVersion = version.dwMajorVersion;
  told.minorVersion = version.dwMinorVersion;
  told.productType = version.wProductType;
  printf("%lu %lu %lu %u ", version.dwPlatformId, version.dwMajorVersion,
         version.dwMinorVersion, static_cast<unsigned>(version.wProductType));
  const auto getProductInfo =
      Resolve<GetProductInfoPointer>("kernel32.dll", "GetProductInfo");
  if (getProductInfo == nullptr) {
    printf("none\n");
    return told;
  }
  DWORD productCode = 0;
  (void)getProductInfo(6, 0, 0, 0, &productCode);
  told.productCodeRead = true;
  told.productCode = productCode;
  printf("%lu\n", productCode);
  return told;
}

void PrintTheVersionItself() {
  const auto rtlGetVersion = Resolve<RtlGetVersionPointer>("ntdll.dll", "RtlGetVersion");
  OSVERSIONINFOEXW version;
  memset(&version, 0, sizeof version);
  version.dwOSVersionInfoSize = sizeof version;
  if (rtlGetVersion == nullptr ||
      rtlGetVersion(reinterpret_cast<OSVERSIONINFOW *>(&version)) != 0) {
    printf("failed\n");
    return;
  }
  printf("%lu %lu %lu %u\n", version.dwPlatformId, version.dwMajorVersion,
         version.dwMinorVersion, static_cast<unsigned>(version.wProductType));
}

} // namespace

int main() {
  const ReportedSystem told = PrintWhatOseditionIsTold();
  PrintTheVersionItself();
  printf("[%s]\n", ExpectEdition(told).text.c_str());
  return 0;
}
