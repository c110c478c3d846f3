// A scripted stand-in for the platform operations, linked in place of
// kernel32: it answers as a script says and records every call it receives
// with its arguments, so a test can check what the builder asked and when.
#ifndef OSEDITION_TESTS_SCRIPTED_PLATFORM_H
#define OSEDITION_TESTS_SCRIPTED_PLATFORM_H

#include <cstddef>

#include "edition/platform.h"
#include "tests/expected/expected_edition.h"

// What the scripted platform answers. The defaults describe Windows Vista
// Ultimate Edition.
struct PlatformScript {
  bool versionQuerySucceeds = true;
  DWORD platformId = VER_PLATFORM_WIN32_NT;
  DWORD majorVersion = 6;
  DWORD minorVersion = 0;
  BYTE productType = VER_NT_WORKSTATION;
  bool kernel32Loaded = true;          // GetModuleHandleA finds kernel32.dll
  bool productInfoExported = true;     // GetProcAddress finds GetProductInfo
  bool productInfoWritesCode = true;   // GetProductInfo stores productCode
  DWORD productCode = 1;               // PRODUCT_ULTIMATE
};

enum class PlatformCallKind { GetVersionEx, GetModuleHandle, GetProcAddress, GetProductInfo };

// One call as the platform saw it. Only the fields of its kind are set.
struct PlatformCall {
  PlatformCallKind kind;
  DWORD recordSize;             // GetVersionEx: dwOSVersionInfoSize
  bool recordOtherwiseZero;     // GetVersionEx: every other byte was 0
  char name[32];                // module or procedure name, truncated
  bool moduleIsKernel32;        // GetProcAddress: handle came from us
  DWORD productArguments[4];    // GetProductInfo: its first four arguments
  bool productCodeAddressSet;   // GetProductInfo: last argument not null
};

constexpr std::size_t kMaxRecordedCalls = 8;

// Replaces the script and forgets the calls recorded so far.
void ScriptPlatform(const PlatformScript &script);

// The calls received since the last ScriptPlatform, in order; at most
// kMaxRecordedCalls are kept, RecordedCallCount counts them all.
std::size_t RecordedCallCount();
const PlatformCall &RecordedCall(std::size_t index);

// Reads a script written as "platformId major minor productType
// productCode", or "fail" for a version query that fails; a productCode of
// "none" makes GetProductInfo write no code. Returns false, with script
// left as it was, for any other text.
bool ReadPlatformScript(const char *text, PlatformScript *script);

// What a platform answering as script reports to the builder, in the terms
// of the expected text (tests/expected): the product code counts as read
// only where kernel32, GetProductInfo and the code it writes are all there.
ReportedSystem ReportedBy(const PlatformScript &script);

#endif
