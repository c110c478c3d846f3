// Linked beside osedition's own main and edition code, a call of a
// function that Windows XP lacks (GetTickCount64, from Windows Vista on),
// declared here as a careless change would declare it past the headers'
// floor: the program's imports are osedition's and that one, and the import
// check must fail on it, naming it.
#include <windows.h>

extern "C" WINBASEAPI ULONGLONG WINAPI GetTickCount64(VOID);

namespace {

[[maybe_unused]] const ULONGLONG startedAt = GetTickCount64();

} // namespace
