// The bounded text operations against tables of cases. Every destination
// sits between guard bytes and is pre-filled with a sentinel, so a case
// proves what a call wrote and, as much, what it left alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/unit/case_name.h"
#include "tests/unit/guarded_buffer.h"
#include "tests/unit/same_text.h"
#include "text/bounded_text.h"

namespace {

// No case expects this count, so a call that fails to store one is caught by the comparison.
constexpr std::uint32_t kUnsetCount = 0xDEADBEEF;

std::string Hex(TextResult result) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(result));
  return text;
}

// ---------------------------------------------------------------- copy

struct CopyCase {
  // Becomes part of the GoogleTest name through CaseName, so it must be unique in its table and
  // hold only letters, digits and underscores.
  const char *name;
  std::uint32_t capacity;    // cells at the destination
  std::uint32_t sourceLimit; // characters that may be taken from source
  const char *source;
  TextResult result;         // expected result code
  const char *text;          // expected destination text; null: none written
};
// Without this overload GoogleTest would print the case as raw bytes. It is found through the
// argument's type, so it must stay in the namespace of CopyCase.
void PrintTo(const CopyCase &c, std::ostream *out) { *out << c.name; }


// Longer than any text the edition builder copies.
const std::string k100(100, 'y');

// One cell is kept for the terminator, so capacity 4 holds three characters. "abcd" with limit 4
// still wants a fourth and reports truncation, while "abcdef" with limit 3 gets all it may take
// and succeeds with the same "abc". The table keeps pointers into k100, which must therefore be
// defined above it.
const CopyCase kCopyCases[] = {
    {"EmptySourceInOneCell", 1, MAX_BOUNDED_COUNT, "", S_OK, ""},
    {"OneCharacterInOneCell", 1, MAX_BOUNDED_COUNT, "a", TEXT_E_INSUFFICIENT_BUFFER, ""},
    {"FitsWithTerminator", 4, MAX_BOUNDED_COUNT, "abc", S_OK, "abc"},
    {"OneTooLongIsTruncated", 4, MAX_BOUNDED_COUNT, "abcd", TEXT_E_INSUFFICIENT_BUFFER, "abc"},
    {"LimitEqualToCapacityStillTruncates", 4, 4, "abcd", TEXT_E_INSUFFICIENT_BUFFER, "abc"},
    {"LimitStopsBeforeCapacity", 10, 3, "abcdef", S_OK, "abc"},
    {"LimitZeroGivesEmptyText", 10, 0, "abcdef", S_OK, ""},
    {"LimitOneBelowCapacity", 4, 3, "abcdef", S_OK, "abc"},
    {"CapacityBelowLimitTruncates", 3, 3, "abcdef", TEXT_E_INSUFFICIENT_BUFFER, "ab"},
    {"LongSourceInSmallCapacity", 2, MAX_BOUNDED_COUNT, "abcdefghij", TEXT_E_INSUFFICIENT_BUFFER, "a"},
    {"LongTextInALargeCapacity", 256, MAX_BOUNDED_COUNT, k100.c_str(), S_OK, k100.c_str()},
    {"ZeroCapacityWritesNothing", 0, MAX_BOUNDED_COUNT, "abc", E_INVALIDARG, nullptr},
};

class BoundedCopyTest : public testing::TestWithParam<CopyCase> {};

TEST_P(BoundedCopyTest, WritesOnlyTheBoundedText) {
  const CopyCase &c = GetParam();
  // copiedOut is optional, so each case runs twice, with a fresh buffer each time, to show that
  // the count changes neither the result nor the text.
  for (const bool wantCount : {true, false}) {
    SCOPED_TRACE(wantCount ? "with copiedOut" : "with null copiedOut");
    GuardedBuffer destination(c.capacity);
    std::uint32_t copied = kUnsetCount;

    const TextResult result = BoundedCopy(destination.cells(), c.capacity,
                                          wantCount ? &copied : nullptr,
                                          c.source, c.sourceLimit);

    EXPECT_EQ(Hex(result), Hex(c.result));
    EXPECT_TRUE(destination.GuardsIntact()) << "wrote outside the capacity";
    // A null text means that no cell may change, not even for a terminator, yet the count must
    // still be set to 0.
    if (c.text == nullptr) {
      EXPECT_TRUE(destination.UntouchedFrom(0));
      if (wantCount) {
        EXPECT_EQ(copied, 0u);
      }
      continue;
    }
    const std::size_t length = std::strlen(c.text);
    // Comparing length + 1 bytes includes the terminator. If the call left it out, the sentinel
    // would stand in its place and the texts would differ.
    EXPECT_PRED_FORMAT3(SameText,
                        std::string("BoundedCopy, ") + c.name +
                            (wantCount ? ", with copiedOut" : ", with null copiedOut"),
                        std::string(destination.cells(), length + 1),
                        std::string(c.text, length + 1));
    EXPECT_TRUE(destination.UntouchedFrom(length + 1))
        << "wrote past the terminator";
    if (wantCount) {
      EXPECT_EQ(copied, length);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BoundedCopyTest, testing::ValuesIn(kCopyCases),
                         CaseName());

// A source that the limit bounds need not be terminated: nothing past the
// limit is read. The source sits in an allocation of exactly its size, so
// an over-read shows under AddressSanitizer.
TEST(BoundedCopy, ReadsNoFurtherThanTheSourceLimit) {
  const std::unique_ptr<char[]> source(new char[3]{'x', 'y', 'z'});
  GuardedBuffer destination(8);
  std::uint32_t copied = kUnsetCount;
  EXPECT_EQ(BoundedCopy(destination.cells(), 8, &copied, source.get(), 3), S_OK);
  // Here cells() becomes a string by reading up to a zero byte, so the comparison also depends on
  // the terminator that BoundedCopy adds after the three characters.
  EXPECT_PRED_FORMAT3(SameText, "BoundedCopy, a source of exactly its limit",
                      destination.cells(), std::string(source.get(), 3));
  EXPECT_EQ(copied, 3u);
}

// -------------------------------------------------------------- length

// length characters and a terminator.
std::vector<char> TextOfLength(std::size_t length) {
  // The vector holds length + 1 bytes. TextOfLength(255) ends at index 255, the last one a limit
  // of 256 covers; TextOfLength(256) ends at index 256, one too far.
  std::vector<char> text(length, 'x');
  text.push_back('\0');
  return text;
}

struct LengthCase {
  const char *name;
  std::vector<char> text;    // exactly the readable bytes
  std::uint32_t limit;
  TextResult result;
  std::uint32_t length;      // expected length; 0 on failure
};
void PrintTo(const LengthCase &c, std::ostream *out) { *out << c.name; }


// The terminator must lie within the limit: "abc" with its terminator passes at limit 4, but three
// characters at limit 3 fail although no fourth byte is read. Limit 0 fails because it leaves no
// room to find one.
const LengthCase kLengthCases[] = {
    {"ShorterThanLimit", {'a', 'b', 'c', '\0'}, 4, S_OK, 3},
    {"TerminatorAtLimit", {'a', 'b', 'c'}, 3, E_INVALIDARG, 0},
    {"LimitZero", {}, 0, E_INVALIDARG, 0},
    {"EmptyTextLimitOne", {'\0'}, 1, S_OK, 0},
    {"NoTerminatorWithinLimit", {'a', 'b', 'c', 'd', 'e'}, 5, E_INVALIDARG, 0},
    {"StopsAtFirstTerminator", {'a', '\0', 'b', '\0'}, 4, S_OK, 1},
    {"LongestTextOfTheCapacity", TextOfLength(255), 256, S_OK, 255},
    {"OneTooLongForTheCapacity", TextOfLength(256), 256, E_INVALIDARG, 0},
};

class BoundedLengthTest : public testing::TestWithParam<LengthCase> {};

TEST_P(BoundedLengthTest, MeasuresWithinTheLimit) {
  const LengthCase &c = GetParam();
  // Exactly the case's bytes: reading one more is an overflow that
  // AddressSanitizer reports.
  const std::unique_ptr<char[]> text(new char[c.text.size()]);
  // An empty vector's data() may be null, which memcpy must not be given even for zero bytes.
  if (!c.text.empty()) {
    std::memcpy(text.get(), c.text.data(), c.text.size());
  }
  std::uint32_t length = kUnsetCount;

  EXPECT_EQ(Hex(BoundedLength(text.get(), c.limit, &length)), Hex(c.result));
  // Failure cases expect 0, not kUnsetCount, so the call must store a length even when it returns
  // an error.
  EXPECT_EQ(length, c.length);
  // The length pointer may be null, and the result code must be the same without it.
  EXPECT_EQ(Hex(BoundedLength(text.get(), c.limit, nullptr)), Hex(c.result));
}

INSTANTIATE_TEST_SUITE_P(Cases, BoundedLengthTest,
                         testing::ValuesIn(kLengthCases),
                         CaseName());

// -------------------------------------------------------------- append

struct AppendCase {
  const char *name;
  std::uint32_t capacity;
  // Must not be longer than capacity, or the setup itself would overwrite the guard bytes. A
  // terminator has to be added explicitly, because building a string from a literal stops at the
  // first zero.
  std::string before;       // the destination's first bytes; need not hold a terminator
  const char *source;
  TextResult result;
  const char *text;         // the expected text; null: destination unchanged
};
void PrintTo(const AppendCase &c, std::ostream *out) { *out << c.name; }


const std::string k255(255, 'x');

// Capacity counts the old text, the new text and one terminator. With capacity 8, "abc" leaves
// room for four characters, so "defg" fits exactly while "defgh" loses its h and reports
// truncation. A full destination also reports truncation, but one with no terminator is an invalid
// argument.
const AppendCase kAppendCases[] = {
    {"AfterATrailingBlank", 256, std::string("ab ") + '\0', "cd", S_OK, "ab cd"},
    {"ToEmptyText", 256, std::string(1, '\0'), "ab ", S_OK, "ab "},
    {"EmptySource", 8, std::string("abc") + '\0', "", S_OK, "abc"},
    {"ExactlyFillsTheCapacity", 8, std::string("abc") + '\0', "defg", S_OK, "abcdefg"},
    {"TruncatedAtTheCapacity", 8, std::string("abc") + '\0', "defgh",
     TEXT_E_INSUFFICIENT_BUFFER, "abcdefg"},
    {"FullDestinationKeepsItsText", 256, k255 + '\0', "a",
     TEXT_E_INSUFFICIENT_BUFFER, k255.c_str()},
    {"NoTerminatorWithinCapacity", 4, "abcd", "e", E_INVALIDARG, nullptr},
    {"ZeroCapacity", 0, "", "e", E_INVALIDARG, nullptr},
};

class BoundedAppendTest : public testing::TestWithParam<AppendCase> {};

TEST_P(BoundedAppendTest, AppendsWithinTheCapacity) {
  const AppendCase &c = GetParam();
  GuardedBuffer destination(c.capacity);
  // Cells after these bytes keep the sentinel, so the later checks can tell what the append wrote
  // from what the setup placed.
  std::memcpy(destination.cells(), c.before.data(), c.before.size());

  const TextResult result = BoundedAppend(destination.cells(), c.capacity, c.source);

  EXPECT_EQ(Hex(result), Hex(c.result));
  EXPECT_TRUE(destination.GuardsIntact()) << "wrote outside the capacity";
  // The destination must be unchanged in both parts: the bytes placed by the setup and the
  // sentinels after them.
  if (c.text == nullptr) {
    EXPECT_PRED_FORMAT3(SameText, std::string("BoundedAppend, ") + c.name + ", left unchanged",
                        std::string(destination.cells(), c.before.size()), c.before);
    EXPECT_TRUE(destination.UntouchedFrom(c.before.size()));
    return;
  }
  // Measured from the expected text, so a result that is too long fails at the terminator's
  // position, and anything written beyond it fails the sentinel check.
  const std::size_t length = std::strlen(c.text);
  EXPECT_PRED_FORMAT3(SameText, std::string("BoundedAppend, ") + c.name,
                      std::string(destination.cells(), length + 1),
                      std::string(c.text, length + 1));
  EXPECT_TRUE(destination.UntouchedFrom(length + 1)) << "wrote past the terminator";
}

INSTANTIATE_TEST_SUITE_P(Cases, BoundedAppendTest,
                         testing::ValuesIn(kAppendCases),
                         CaseName());

} // namespace
