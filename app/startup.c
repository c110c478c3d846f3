/*
 * The Windows programs' own start-up, in place of the C run-time's
 * (crt2.o), whose loops use CMOV, which the oldest CPUs that Windows XP
 * runs on lack, and which prepares much that the program needs not: its
 * arguments, its environment, the console's modes. It keeps what a C++
 * program needs: static constructors run before main, exit flushes
 * standard output, and the process ends with main's status.
 */
#include <stdlib.h>

int main(void);

typedef void (*constructor)(void);
/* The linker lists the constructors between these: a first cell of -1,
   and a last one of 0. */
extern constructor __CTOR_LIST__[];

/* main calls __main first: it runs the constructors, last to first, as
   GCC's own __main does. */
void __main(void) {
  static int done;
  constructor *next = __CTOR_LIST__ + 1;
  if (done) {
    return;
  }
  done = 1;
  while (*next != 0) {
    ++next;
  }
  while (--next > __CTOR_LIST__) {
    (*next)();
  }
}

void __cdecl mainCRTStartup(void) { exit(main()); }
