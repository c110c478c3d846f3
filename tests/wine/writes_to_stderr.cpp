// Linked beside osedition's own main and edition code, a line on stderr, as
// a program that could not read the edition might write it, before main:
// the program prints what osedition prints, and says one line more, on
// Windows alone. The Wine case must fail on it, naming stderr.
#include <stdio.h> // NOLINT(modernize-deprecated-headers)

namespace {

[[maybe_unused]] const int said =
    fputs("err:osedition: could not read the edition\n", stderr);

} // namespace
