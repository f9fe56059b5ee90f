// Reminder files saved as UTF-8: recognising them, and their characters as
// Windows-1250 bytes.
#pragma once

#include <cstddef>

// Checks bytes for UTF-8, piece by piece as they are read.  A sequence may
// run across pieces; `Finish` after the last piece.
struct Utf8Check {
  bool valid = true;        // no byte so far breaks UTF-8
  bool beyondAscii = false; // a character beyond ASCII was found
  unsigned pending = 0;     // continuation bytes still expected
  unsigned char low = 0x80, high = 0xBF;  // range of the next continuation byte
};

void CheckUtf8(Utf8Check& check, const char* begin, const char* end);
void FinishUtf8Check(Utf8Check& check);

// The UTF-8 byte-order mark, EF BB BF.
bool BeginsWithUtf8Mark(const char* begin, const char* end);

// Turns UTF-8 bytes into Windows-1250 bytes, one byte a character: ASCII as
// it is, a character the code page lacks as "?", and each byte that begins
// no valid sequence as it is.  Writes at most as many bytes as it takes to
// `out`.  Stops before a sequence that the end of the input cuts short
// unless `last` says no more input follows; returns the bytes written and
// sets `used` to the bytes taken.
std::size_t Utf8ToWindows1250(const char* begin, const char* end, bool last, char* out,
                              std::size_t& used);
