// Reads a program's application manifest the way Windows reads it when it
// starts the program: as an activation context made from the program's
// manifest resource (CREATEPROCESS_MANIFEST_RESOURCE_ID), then asked for
// the execution level it requests. Prints one line:
//   "RunLevel=asInvoker UiAccess=0"   (or highestAvailable, requireAdministrator, unspecified)
// or says why the manifest could not be read.
//   manifest_probe PROGRAM.exe
#include <windows.h>

#include <stdio.h> // NOLINT(modernize-deprecated-headers)

namespace {

const char *RunLevelName(ACTCTX_REQUESTED_RUN_LEVEL level) {
  switch (level) {
  case ACTCTX_RUN_LEVEL_UNSPECIFIED:
    return "unspecified";
  case ACTCTX_RUN_LEVEL_AS_INVOKER:
    return "asInvoker";
  case ACTCTX_RUN_LEVEL_HIGHEST_AVAILABLE:
    return "highestAvailable";
  case ACTCTX_RUN_LEVEL_REQUIRE_ADMIN:
    return "requireAdministrator";
  default:
    return "unknown";
  }
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: manifest_probe PROGRAM.exe\n");
    return 2;
  }
  ACTCTXA request;
  ZeroMemory(&request, sizeof request);
  request.cbSize = sizeof request;
  request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  request.lpSource = argv[1];
  request.lpResourceName = MAKEINTRESOURCEA(1);
  HANDLE context = CreateActCtxA(&request);
  if (context == INVALID_HANDLE_VALUE) {
    printf("no manifest read: CreateActCtx failed with error %lu\n", GetLastError());
    return 0;
  }
  ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION runLevel;
  ZeroMemory(&runLevel, sizeof runLevel);
  SIZE_T written = 0;
  if (!QueryActCtxW(0, context, nullptr, RunlevelInformationInActivationContext,
                    &runLevel, sizeof runLevel, &written)) {
    printf("no run level read: QueryActCtxW failed with error %lu\n", GetLastError());
  } else {
    printf("RunLevel=%s UiAccess=%lu\n", RunLevelName(runLevel.RunLevel), runLevel.UiAccess);
  }
  ReleaseActCtx(context);
  return 0;
}
