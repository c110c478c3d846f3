// The text comparison of the unit tests: where the texts differ, a line
// that says FAIL, with the case and both texts, which make test shows at
// its end:
//   EXPECT_PRED_FORMAT3(SameText, context, text, expected);
#ifndef OSEDITION_TESTS_UNIT_SAME_TEXT_H
#define OSEDITION_TESTS_UNIT_SAME_TEXT_H

#include <gtest/gtest.h>

#include <string>

#include "tests/quoted_text.h"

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
