// The platform operations the edition builder calls. Windows builds take
// them from kernel32 through the platform's own headers; elsewhere they are
// declared here with the same shapes and supplied at link time by the
// stand-in platform (the host program) or by a scripted double (tests).
#ifndef OSEDITION_EDITION_PLATFORM_H
#define OSEDITION_EDITION_PLATFORM_H

#include <cstddef>

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdint>

#define WINAPI

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using BOOL = int;
using CHAR = char;
using PDWORD = DWORD *;
using HMODULE = struct ModuleHandle *;
using FARPROC = std::intptr_t (*)();

constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
constexpr BYTE VER_NT_WORKSTATION = 1;
constexpr BYTE VER_NT_DOMAIN_CONTROLLER = 2;
constexpr BYTE VER_NT_SERVER = 3;

// The extended version record, laid out as the platform lays it out.
struct OSVERSIONINFOEXA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
};

// As on Windows, the query takes the basic record's type and learns from
// dwOSVersionInfoSize that it was handed the extended record.
struct OSVERSIONINFOA;

extern "C" {
BOOL WINAPI GetVersionExA(OSVERSIONINFOA *versionInformation);
HMODULE WINAPI GetModuleHandleA(const char *moduleName);
FARPROC WINAPI GetProcAddress(HMODULE module, const char *procedureName);
}
#endif

// The builder reads exactly these fields; their places are the platform's.
static_assert(sizeof(OSVERSIONINFOEXA) == 156, "version record size");
static_assert(offsetof(OSVERSIONINFOEXA, dwMajorVersion) == 4, "major");
static_assert(offsetof(OSVERSIONINFOEXA, dwMinorVersion) == 8, "minor");
static_assert(offsetof(OSVERSIONINFOEXA, dwPlatformId) == 16, "platform");
static_assert(offsetof(OSVERSIONINFOEXA, wProductType) == 154, "type");

// GetProductInfo exists from version 6.0 on only, so it is resolved by name
// at run time through GetProcAddress rather than imported.
using GetProductInfoFunction = BOOL(WINAPI *)(DWORD osMajorVersion,
                                              DWORD osMinorVersion,
                                              DWORD servicePackMajor,
                                              DWORD servicePackMinor,
                                              PDWORD returnedProductCode);

// On Windows, edition/product_info_check.cpp checks this type against the
// platform's own declaration of GetProductInfo.

#endif
