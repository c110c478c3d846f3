// A program, never run, whose code holds instructions of CPUs later than
// the Pentium: the instruction check must name each of them.
int main() {
  asm volatile("cmove %eax, %ecx\n\t"
               "popcnt %eax, %ecx\n\t"
               "fisttpl (%esp)\n\t"
               "movbe (%esp), %eax\n\t"
               "nopl 0(%eax)\n\t"
               "emms\n\t"
               "movd %eax, %mm0\n\t"
               "ud2");
  return 0;
}
