// Bounded text operations: every write into a fixed-size character buffer
// goes through these, so a text that does not fit is truncated, never
// overflowed, and the destination always ends in a terminator.
#ifndef OSEDITION_TEXT_BOUNDED_TEXT_H
#define OSEDITION_TEXT_BOUNDED_TEXT_H

#include <cstdint>

// Result codes in the platform's HRESULT form: a failure is negative when
// read as a signed 32-bit integer, and callers test the sign alone. Windows
// builds take S_OK and E_INVALIDARG from the platform, which spells them as
// macros; elsewhere they are defined here with the same values.
#ifdef _WIN32
#include <windows.h>
using TextResult = HRESULT;
#else
using TextResult = std::int32_t;
constexpr TextResult S_OK = 0;
constexpr TextResult E_INVALIDARG = static_cast<TextResult>(0x80070057U);
#endif

// The destination filled before the terminator could be stored; the text was
// truncated by one character to make room for it (HRESULT of error 122).
constexpr TextResult TEXT_E_INSUFFICIENT_BUFFER =
    static_cast<TextResult>(0x8007007AU);

// A source limit that never stops a copy before the capacity or the
// source's own terminator does.
constexpr std::uint32_t MAX_BOUNDED_COUNT = 0x7FFFFFFFU;

// True for every failure code: failures are the negative results.
inline bool TextFailed(TextResult result) { return result < 0; }

// Copies at most sourceLimit characters of source into destination, which
// has capacity cells, and always terminates it when capacity is at least 1.
// Returns S_OK when the copy ended at source's terminator or at
// sourceLimit with a cell to spare; TEXT_E_INSUFFICIENT_BUFFER when the
// capacity ran out, in which case destination holds the first capacity - 1
// characters. A capacity of 0 writes nothing and returns E_INVALIDARG.
// When copiedOut is not null it receives the number of characters before
// the terminator written (0 when nothing was written).
TextResult BoundedCopy(char *destination, std::uint32_t capacity,
                       std::uint32_t *copiedOut, const char *source,
                       std::uint32_t sourceLimit);

// Measures text, examining at most limit characters. Returns S_OK when
// the terminator stands at an index below limit, else E_INVALIDARG.
// When lengthOut is not null it receives the length, or 0 on failure.
TextResult BoundedLength(const char *text, std::uint32_t limit,
                         std::uint32_t *lengthOut);

// Appends source to the terminated text in destination's first capacity
// cells. Returns E_INVALIDARG, writing nothing, when destination holds
// no terminator within capacity (or capacity is 0); otherwise the result of
// copying source after the text, truncated as BoundedCopy truncates, the
// characters before the append position untouched.
TextResult BoundedAppend(char *destination, std::uint32_t capacity,
                         const char *source);

#endif
