// Prints what osedition must print, from the tests' own expectation
// (ExpectEdition) alone, for the checks that are scripts:
//   expected_texts
//     every code of kEditionCases on a workstation (product type 1) and on
//     a server (type 3) of version 6.0, a line "SYSTEM<tab>CODE<tab>TEXT"
//     each, SYSTEM being workstation or server; then, for each system, a
//     line "SYSTEM<tab>other<tab>TEXT" with the text of a code that names
//     no edition;
//   expected_texts SCRIPT
//     the text for a scripted platform answering as SCRIPT (as
//     ReadPlatformScript reads it), without a line end.
// Exits 2, saying why, on any other arguments, and 1 where stdout could
// not take the texts.
#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/expected/expected_edition.h"
#include "tests/scripted_platform/scripted_platform.h"

namespace {

struct System {
  const char *name;
  std::uint8_t productType;
};

const System kSystems[] = {{"workstation", 1}, {"server", 3}};

// The text osedition must print on version 6.0 of NT, for the product
// type and the product code.
std::string TextOnVersionSix(std::uint8_t productType, std::uint32_t productCode) {
  return ExpectEdition({true, 2, 6, 0, productType, true, productCode}).text;
}

// Prints the lines of every code, then of the codes that name no edition,
// whose text the first such code of kEditionCases stands for.
void PrintEveryCode() {
  for (const System &system : kSystems) {
    const EditionCase *namingNone = nullptr;
    for (const EditionCase &row : kEditionCases) {
      std::printf("%s\t%lu\t%s\n", system.name, static_cast<unsigned long>(row.productCode),
                  TextOnVersionSix(system.productType, row.productCode).c_str());
      if (row.editionText == nullptr && namingNone == nullptr) {
        namingNone = &row;
      }
    }
    if (namingNone != nullptr) {
      std::printf("%s\tother\t%s\n", system.name,
                  TextOnVersionSix(system.productType, namingNone->productCode).c_str());
    }
  }
}

} // namespace

// Exits 1 where stdout could not take every text: a check that read part
// of them would check against less than the whole.
int main(int argc, char **argv) {
  if (argc == 1) {
    PrintEveryCode();
  } else {
    PlatformScript script;
    if (argc != 2 || !ReadPlatformScript(argv[1], &script)) {
      // Where stderr is gone, the status still says it.
      (void)std::fputs(
          "usage: expected_texts [\"platformId major minor productType productCode\" | fail]\n",
          stderr);
      return 2;
    }
    (void)std::fputs(ExpectEdition(ReportedBy(script)).text.c_str(), stdout);
  }
  return std::fflush(stdout) != 0 || std::ferror(stdout) != 0 ? 1 : 0;
}
