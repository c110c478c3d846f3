// The platform where Windows is absent: it tells the truth, that this is
// not Windows, so the version query fails and the program prints nothing.
#include "edition/platform.h"

extern "C" {

BOOL WINAPI GetVersionExA(OSVERSIONINFOA * /*versionInformation*/) {
  return 0;
}

HMODULE WINAPI GetModuleHandleA(const char * /*moduleName*/) {
  return nullptr;
}

FARPROC WINAPI GetProcAddress(HMODULE /*module*/,
                              const char * /*procedureName*/) {
  return nullptr;
}

} // extern "C"
