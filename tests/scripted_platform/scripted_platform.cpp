/*
 * Answers four Windows calls from one script and one call log held at file scope. ScriptPlatform
 * sets the answers and restarts the log; each entry point then records its call before it consults
 * the script, so refused calls are logged too. GetModuleHandleA hands out a token's address, and
 * GetProcAddress yields ScriptedGetProductInfo only for that handle.
 */
#include "tests/scripted_platform/scripted_platform.h"

#include <cstring>

namespace {

PlatformScript currentScript;
PlatformCall recordedCalls[kMaxRecordedCalls];
std::size_t recordedCallCount = 0;

// An address that stands for kernel32's module handle.
char kernel32Token;

// The count rises even when the log is full: a ninth call makes it 9 and returns null, so callers
// must check before they fill the entry.
PlatformCall *Record(PlatformCallKind kind) {
  const std::size_t index = recordedCallCount++;
  if (index >= kMaxRecordedCalls) {
    return nullptr;
  }
  PlatformCall *call = &recordedCalls[index];
  // ScriptPlatform resets only the count, so an entry may still hold fields from an earlier
  // script.
  std::memset(call, 0, sizeof *call);
  call->kind = kind;
  return call;
}

void RecordName(PlatformCall *call, const char *name) {
  if (call != nullptr && name != nullptr) {
    // strncpy adds no terminator to a name of 31 characters or more; the last byte is still 0 from
    // the clearing in Record.
    std::strncpy(call->name, name, sizeof call->name - 1);
  }
}

// Checks bytes 4 to 155 of the 156-byte record, skipping the size field the caller must fill.
bool AllZeroAfterSize(const OSVERSIONINFOEXA *record) {
  const auto *bytes = reinterpret_cast<const unsigned char *>(record);
  for (std::size_t i = sizeof record->dwOSVersionInfoSize; i < sizeof *record;
       ++i) {
    if (bytes[i] != 0) {
      return false;
    }
  }
  return true;
}

BOOL WINAPI ScriptedGetProductInfo(DWORD osMajorVersion, DWORD osMinorVersion,
                                   DWORD servicePackMajor,
                                   DWORD servicePackMinor,
                                   PDWORD productType) {
  PlatformCall *call = Record(PlatformCallKind::GetProductInfo);
  if (call != nullptr) {
    call->productArguments[0] = osMajorVersion;
    call->productArguments[1] = osMinorVersion;
    call->productArguments[2] = servicePackMajor;
    call->productArguments[3] = servicePackMinor;
    call->productCodeAddressSet = productType != nullptr;
  }
  // Neither refusal writes through productType, so the caller's variable keeps its value.
  if (!currentScript.productInfoWritesCode || productType == nullptr) {
    return 0;
  }
  *productType = currentScript.productCode;
  return 1;
}

} // namespace

void ScriptPlatform(const PlatformScript &script) {
  currentScript = script;
  recordedCallCount = 0;
}

std::size_t RecordedCallCount() { return recordedCallCount; }

// index must be below both the call count and kMaxRecordedCalls, as the count can exceed the
// entries kept.
const PlatformCall &RecordedCall(std::size_t index) {
  return recordedCalls[index];
}

extern "C" {

// The caller must pass a whole OSVERSIONINFOEXA, since the zero check reads, and success fills,
// fields beyond the shorter type.
BOOL WINAPI GetVersionExA(OSVERSIONINFOA *versionInformation) {
  auto *record = reinterpret_cast<OSVERSIONINFOEXA *>(versionInformation);
  PlatformCall *call = Record(PlatformCallKind::GetVersionEx);
  // This must come before the answers are stored, or the zero check would see them.
  if (call != nullptr) {
    call->recordSize = record->dwOSVersionInfoSize;
    call->recordOtherwiseZero = AllZeroAfterSize(record);
  }
  if (!currentScript.versionQuerySucceeds) {
    return 0;
  }
  record->dwMajorVersion = currentScript.majorVersion;
  record->dwMinorVersion = currentScript.minorVersion;
  record->dwPlatformId = currentScript.platformId;
  record->wProductType = currentScript.productType;
  // Fields the builder must not use, filled as a real system fills them.
  record->dwBuildNumber = 6002;
  std::strcpy(record->szCSDVersion, "Service Pack 2");
  record->wServicePackMajor = 2;
  record->wServicePackMinor = 1;
  record->wSuiteMask = 0x0100;
  return 1;
}

HMODULE WINAPI GetModuleHandleA(const char *moduleName) {
  RecordName(Record(PlatformCallKind::GetModuleHandle), moduleName);
  if (!currentScript.kernel32Loaded) {
    return nullptr;
  }
  return reinterpret_cast<HMODULE>(&kernel32Token);
}

FARPROC WINAPI GetProcAddress(HMODULE module, const char *procedureName) {
  PlatformCall *call = Record(PlatformCallKind::GetProcAddress);
  RecordName(call, procedureName);
  if (call != nullptr) {
    call->moduleIsKernel32 =
        module == reinterpret_cast<HMODULE>(&kernel32Token);
  }
  // Like the real one, it knows only the names its module exports.
  const bool known = module == reinterpret_cast<HMODULE>(&kernel32Token) &&
                     procedureName != nullptr &&
                     std::strcmp(procedureName, "GetProductInfo") == 0;
  if (!known || !currentScript.productInfoExported) {
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(
      reinterpret_cast<void (*)()>(&ScriptedGetProductInfo));
}

} // extern "C"
