// Reads a program's version resource the way Explorer's Properties and
// PowerShell's VersionInfo read it, through the platform's version API, and
// prints one "Name=value" line per field:
//   version_info_probe PROGRAM.exe
// From the fixed part: FileVersionNumber and ProductVersionNumber, its four
// numbers each; FileFlags, the flags its mask lets through; FileOS and
// FileType. Then Translation, the first language and code page that
// VarFileInfo names, and the texts of the string table of that language
// and code page, which is the one Explorer shows. Prints "no version
// resource" when there is none.
#include <windows.h>

#include <stdio.h> // NOLINT(modernize-deprecated-headers)

namespace {

const char *const kStringNames[] = {
    "FileDescription", "FileVersion",    "InternalName", "LegalCopyright",
    "OriginalFilename", "ProductName",   "ProductVersion",
};

void PrintNumbers(const char *name, DWORD mostSignificant, DWORD leastSignificant) {
  printf("%s=%lu.%lu.%lu.%lu\n", name, static_cast<unsigned long>(HIWORD(mostSignificant)),
         static_cast<unsigned long>(LOWORD(mostSignificant)),
         static_cast<unsigned long>(HIWORD(leastSignificant)),
         static_cast<unsigned long>(LOWORD(leastSignificant)));
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: version_info_probe PROGRAM.exe\n");
    return 2;
  }
  static char data[65536];
  const DWORD size = GetFileVersionInfoSizeA(argv[1], nullptr);
  if (size == 0 || size > sizeof data ||
      !GetFileVersionInfoA(argv[1], 0, size, data)) {
    printf("no version resource\n");
    return 0;
  }

  void *value = nullptr;
  UINT length = 0;
  if (VerQueryValueA(data, "\\", &value, &length) && length >= sizeof(VS_FIXEDFILEINFO)) {
    const auto *fixed = static_cast<const VS_FIXEDFILEINFO *>(value);
    PrintNumbers("FileVersionNumber", fixed->dwFileVersionMS, fixed->dwFileVersionLS);
    PrintNumbers("ProductVersionNumber", fixed->dwProductVersionMS, fixed->dwProductVersionLS);
    printf("FileFlags=0x%lX\n", fixed->dwFileFlags & fixed->dwFileFlagsMask);
    printf("FileOS=0x%08lX\n", fixed->dwFileOS);
    printf("FileType=%lu\n", fixed->dwFileType);
  } else {
    printf("no fixed part\n");
  }
  // Each entry: a language and a code page, 16 bits each.
  if (!VerQueryValueA(data, "\\VarFileInfo\\Translation", &value, &length) || length < 4) {
    printf("no Translation\n");
    return 0;
  }
  const auto *translation = static_cast<const WORD *>(value);
  printf("Translation=%04X%04X\n", translation[0], translation[1]);
  for (const char *name : kStringNames) {
    char path[128];
    snprintf(path, sizeof path, "\\StringFileInfo\\%04X%04X\\%s", translation[0],
             translation[1], name);
    if (VerQueryValueA(data, path, &value, &length)) {
      printf("%s=%s\n", name, static_cast<const char *>(value));
    } else {
      printf("%s is missing\n", name);
    }
  }
  return 0;
}
