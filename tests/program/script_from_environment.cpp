// Lets a test run the real program against the scripted platform: before
// main starts, the script is read from OSEDITION_TEST_PLATFORM, as
// "platformId major minor productType productCode", or "fail" for a version
// query that fails; a productCode of "none" makes GetProductInfo write no
// code. Without the variable the defaults (Vista Ultimate) hold.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/scripted_platform/scripted_platform.h"

namespace {

PlatformScript ScriptFromEnvironment() {
  PlatformScript script;
  const char *text = std::getenv("OSEDITION_TEST_PLATFORM");
  if (text == nullptr) {
    return script;
  }
  if (std::strcmp(text, "fail") == 0) {
    script.versionQuerySucceeds = false;
    return script;
  }
  unsigned platformId = 0;
  unsigned major = 0;
  unsigned minor = 0;
  unsigned productType = 0;
  char productCode[16] = "";
  if (std::sscanf(text, "%u %u %u %u %15s", &platformId, &major, &minor,
                  &productType, productCode) != 5) {
    std::fputs("OSEDITION_TEST_PLATFORM: expected five fields\n", stderr);
    std::exit(2);
  }
  script.platformId = platformId;
  script.majorVersion = major;
  script.minorVersion = minor;
  script.productType = static_cast<BYTE>(productType);
  if (std::strcmp(productCode, "none") == 0) {
    script.productInfoWritesCode = false;
  } else {
    script.productCode = static_cast<DWORD>(std::strtoul(productCode, nullptr, 0));
  }
  return script;
}

const bool scripted = (ScriptPlatform(ScriptFromEnvironment()), true);

} // namespace
