// The text comparison of the unit tests: where the texts differ, a line
// that says FAIL, with the case and both texts, which make test shows at
// its end:
//   EXPECT_PRED_FORMAT3(SameText, context, text, expected);
#ifndef OSEDITION_TESTS_UNIT_SAME_TEXT_H
#define OSEDITION_TESTS_UNIT_SAME_TEXT_H

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

// text between double quotes, with a double quote, a backslash and every
// byte outside printable ASCII written as C writes them (\", \\, \x00), so
// that a terminator, a control character and a trailing blank show.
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

// Success where text is expected; otherwise one line, "FAIL: CONTEXT: text
// "...", expected "..."". The expressions GoogleTest passes are not shown:
// the context says which case it is.
inline testing::AssertionResult SameText(const char * /*contextExpression*/,
                                         const char * /*textExpression*/,
                                         const char * /*expectedExpression*/,
                                         const std::string &context, const std::string &text,
                                         const std::string &expected) {
  if (text == expected) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "FAIL: " << context << ": text " << Quoted(text)
                                     << ", expected " << Quoted(expected);
}

#endif
