// Lets a test run the real program against the scripted platform: before
// main starts, the script is read from OSEDITION_TEST_PLATFORM, as
// ReadPlatformScript reads it. Without the variable the defaults (Vista
// Ultimate) hold.
#include <cstdio>
#include <cstdlib>

#include "tests/scripted_platform/scripted_platform.h"

namespace {

PlatformScript ScriptFromEnvironment() {
  PlatformScript script;
  const char *text = std::getenv("OSEDITION_TEST_PLATFORM");
  if (text != nullptr && !ReadPlatformScript(text, &script)) {
    std::fputs("OSEDITION_TEST_PLATFORM: expected five fields, or fail\n", stderr);
    std::exit(2);
  }
  return script;
}

const bool scripted = (ScriptPlatform(ScriptFromEnvironment()), true);

} // namespace
