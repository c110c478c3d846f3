/*
 * Turns script text into a PlatformScript, and a PlatformScript into the ReportedSystem that
 * expected texts are computed from, so one script can drive both the platform's answers and the
 * expectation.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/scripted_platform/scripted_platform.h"

bool ReadPlatformScript(const char *text, PlatformScript *script) {
  if (std::strcmp(text, "fail") == 0) {
    script->versionQuerySucceeds = false;
    return true;
  }
  unsigned platformId = 0;
  unsigned major = 0;
  unsigned minor = 0;
  unsigned productType = 0;
  char productCode[16] = "";
  // Fifteen characters and their terminator exactly fill productCode.
  if (std::sscanf(text, "%u %u %u %u %15s", &platformId, &major, &minor,
                  &productType, productCode) != 5) {
    return false;
  }
  script->platformId = platformId;
  script->majorVersion = major;
  script->minorVersion = minor;
  script->productType = static_cast<BYTE>(productType);
  if (std::strcmp(productCode, "none") == 0) {
    script->productInfoWritesCode = false;
  } else {
    // Base 0 takes the radix from the prefix: 0x10 gives 16, 010 gives 8 and 10 gives 10.
    script->productCode = static_cast<DWORD>(std::strtoul(productCode, nullptr, 0));
  }
  return true;
}

ReportedSystem ReportedBy(const PlatformScript &script) {
  return {script.versionQuerySucceeds, script.platformId, script.majorVersion,
          script.minorVersion, script.productType,
          script.kernel32Loaded && script.productInfoExported &&
              script.productInfoWritesCode,
          script.productCode};
}
