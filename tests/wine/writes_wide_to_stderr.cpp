// Linked beside osedition's own main and edition code, a line on stderr in
// UTF-16, as a wide-character program writes it, before main: the program
// prints what osedition prints, and says one line more, on Windows alone.
// The bytes hold NULs, which grep would take for a binary file's: the Wine
// case must still fail on it, naming stderr and showing the bytes.
#include <stdio.h> // NOLINT(modernize-deprecated-headers)

namespace {

const wchar_t kLine[] = L"osedition: a server edition\n";

[[maybe_unused]] const size_t written =
    fwrite(kLine, sizeof kLine[0], sizeof kLine / sizeof kLine[0] - 1, stderr);

} // namespace
