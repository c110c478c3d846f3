// Reports what the platform tells a program about itself, for the Wine
// tests to derive the text osedition must print and to check that Wine
// answers as the Windows version it was told to. Two lines:
//   "platformId major minor productType productCode"
// as GetVersionExA and GetProductInfo tell osedition, with productCode
// "none" when GetProductInfo is not exported, or the single word "failed"
// when the version query fails; then
//   "platformId major minor"
// as RtlGetVersion tells it, which reports the version itself even where
// GetVersionExA reports an older one (Windows 8.1 and later tell a program
// without a supportedOS list in its manifest that they are 6.2), or
// "failed". It asks exactly as osedition asks (the extended record, and
// the product code of 6.0 with no service pack), but shares none of its
// code.
#include <windows.h>

#include <stdio.h> // NOLINT(modernize-deprecated-headers)
#include <string.h> // NOLINT(modernize-deprecated-headers)

namespace {

using GetProductInfoPointer = BOOL(WINAPI *)(DWORD, DWORD, DWORD, DWORD, PDWORD);
using RtlGetVersionPointer = LONG(WINAPI *)(OSVERSIONINFOW *);

template <typename Pointer> Pointer Resolve(const char *module, const char *name) {
  const FARPROC address = GetProcAddress(GetModuleHandleA(module), name);
  return reinterpret_cast<Pointer>(reinterpret_cast<void (*)()>(address));
}

void PrintWhatOseditionIsTold() {
  OSVERSIONINFOEXA version;
  memset(&version, 0, sizeof version);
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA *>(&version))) {
    printf("failed\n");
    return;
  }
  printf("%lu %lu %lu %u ", version.dwPlatformId, version.dwMajorVersion,
         version.dwMinorVersion, static_cast<unsigned>(version.wProductType));
  const auto getProductInfo =
      Resolve<GetProductInfoPointer>("kernel32.dll", "GetProductInfo");
  if (getProductInfo == nullptr) {
    printf("none\n");
    return;
  }
  DWORD productCode = 0;
  (void)getProductInfo(6, 0, 0, 0, &productCode);
  printf("%lu\n", productCode);
}

void PrintTheVersionItself() {
  const auto rtlGetVersion = Resolve<RtlGetVersionPointer>("ntdll.dll", "RtlGetVersion");
  OSVERSIONINFOW version;
  memset(&version, 0, sizeof version);
  version.dwOSVersionInfoSize = sizeof version;
  if (rtlGetVersion == nullptr || rtlGetVersion(&version) != 0) {
    printf("failed\n");
    return;
  }
  printf("%lu %lu %lu\n", version.dwPlatformId, version.dwMajorVersion,
         version.dwMinorVersion);
}

} // namespace

int main() {
  PrintWhatOseditionIsTold();
  PrintTheVersionItself();
  return 0;
}
