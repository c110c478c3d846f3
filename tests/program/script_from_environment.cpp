// Lets a test run the real program against the scripted platform: before
// main starts, the script is read from OSEDITION_TEST_PLATFORM, as
// "platformId major minor productType productCode", or "fail" for a version
// query that fails. Without the variable the defaults (Vista Ultimate) hold.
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
  unsigned productCode = 0;
  if (std::sscanf(text, "%u %u %u %u %u", &platformId, &major, &minor,
                  &productType, &productCode) != 5) {
    std::fputs("OSEDITION_TEST_PLATFORM: expected five numbers\n", stderr);
    std::exit(2);
  }
  script.platformId = platformId;
  script.majorVersion = major;
  script.minorVersion = minor;
  script.productType = static_cast<BYTE>(productType);
  script.productCode = productCode;
  return script;
}

const bool scripted = (ScriptPlatform(ScriptFromEnvironment()), true);

} // namespace
