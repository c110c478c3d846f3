// Checks at compile time that GetProductInfoFunction, through which the
// builder calls GetProductInfo, has the type of the platform's own
// declaration. The builder must call the function as the platform declares
// it: with another calling convention (on 32-bit Windows, WINAPI is
// stdcall, where the callee pops its arguments) a call would leave the
// stack unbalanced without any other sign.
//
// The programs are compiled for Windows XP, whose headers do not declare
// GetProductInfo, a function of Windows Vista; this file alone reads the
// headers as Vista's, for that one declaration. decltype names it without
// using it, so GetProductInfo is still not imported, and nothing here is
// called or linked.
#undef _WIN32_WINNT
#undef WINVER
#define _WIN32_WINNT 0x0600
#define WINVER 0x0600

#include <type_traits>

#include "edition/platform.h"

static_assert(std::is_same<GetProductInfoFunction, decltype(&GetProductInfo)>::value,
              "GetProductInfoFunction must match the platform's GetProductInfo");
