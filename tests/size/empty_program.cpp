// The floor a program of this toolchain cannot go below: it does nothing.
int main() { return 0; }
