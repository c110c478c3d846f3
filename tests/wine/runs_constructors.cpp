// A static object whose constructor prints, in a program with the
// programs' own start-up (app/startup.c): the start-up must run it before
// main, as the C run-time's does, and flush what both print at exit.
#include <stdio.h> // NOLINT(modernize-deprecated-headers)

namespace {

struct Announced {
  Announced() { (void)printf("constructed, "); }
};
const Announced announced;

} // namespace

int main() {
  (void)printf("then main");
  return 0;
}
