// How the tests show a text in a message: between double quotes, so that a
// trailing blank shows, and with a double quote, a backslash and every
// byte outside printable ASCII written as C writes them (\", \\, \x00), so
// that a terminator or a control character shows too.
#ifndef OSEDITION_TESTS_QUOTED_TEXT_H
#define OSEDITION_TESTS_QUOTED_TEXT_H

#include <cstdio>
#include <string>

inline std::string Quoted(const std::string &text) {
  std::string quoted = "\"";
  for (const char character : text) {
    const auto byte = static_cast<unsigned char>(character);
    if (byte == '"' || byte == '\\') {
      quoted += '\\';
      quoted += character;
    } else if (byte < 0x20 || byte > 0x7E) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(byte));
      quoted += escaped;
    } else {
      quoted += character;
    }
  }
  return quoted + "\"";
}

#endif
