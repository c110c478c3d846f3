// osedition: prints the edition of Windows Vista or Windows Server 2008 the
// program runs on, without a line terminator, and nothing on any other
// system. The exit status is 0 in every case.
// <stdio.h> rather than <cstdio>: on mingw-w64, libstdc++'s configuration
// header turns printf into mingw's own statically linked formatter, which
// would triple the program's size; the C run-time DLL's printf does the job.
#include <stdio.h> // NOLINT(modernize-deprecated-headers)

#include "edition/edition_text.h"

int main() {
  char buffer[EDITION_TEXT_CAPACITY];
  if (BuildEditionText(buffer) != 0) {
    // A failed write has no one to tell: scripts read the output, not a
    // status, so the result is deliberately ignored.
    (void)printf("%s", buffer);
  }
  return 0;
}
