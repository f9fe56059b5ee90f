#include "utf8.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "cp1250_table.h"

namespace {

// The byte of each character U+00A0..U+017F, 0 where the code page has none.
constexpr unsigned LatinFirst = 0xA0, LatinEnd = 0x180;
constexpr std::array<unsigned char, LatinEnd - LatinFirst> MakeLatin() {
  std::array<unsigned char, LatinEnd - LatinFirst> bytes{};
  for (unsigned k = 0; k < 128; ++k)
    if (Cp1250High[k] >= LatinFirst && Cp1250High[k] < LatinEnd)
      bytes[Cp1250High[k] - LatinFirst] = static_cast<unsigned char>(0x80 + k);
  return bytes;
}
constexpr std::array<unsigned char, LatinEnd - LatinFirst> Latin = MakeLatin();

// The Windows-1250 byte of a character beyond ASCII, or "?".
char ByteOf(char32_t c) {
  if (c >= LatinFirst && c < LatinEnd) {
    const unsigned char byte = Latin[c - LatinFirst];
    return byte != 0 ? static_cast<char>(byte) : '?';
  }
  if (c <= 0xFFFF)  // the few others: punctuation, carons, the euro sign
    for (unsigned k = 0; k < 128; ++k)
      if (Cp1250High[k] == c && c >= LatinEnd) return static_cast<char>(0x80 + k);
  return '?';
}

// How a lead byte starts a sequence: its length (0 for no valid lead) and
// the range of the second byte, which rules out overlong forms, surrogates
// and characters beyond U+10FFFF.
struct Lead {
  unsigned length;
  unsigned char low, high;
};

Lead LeadOf(unsigned char b) {
  if (b < 0xC2) return {0, 0, 0};
  if (b < 0xE0) return {2, 0x80, 0xBF};
  if (b == 0xE0) return {3, 0xA0, 0xBF};
  if (b == 0xED) return {3, 0x80, 0x9F};
  if (b < 0xF0) return {3, 0x80, 0xBF};
  if (b == 0xF0) return {4, 0x90, 0xBF};
  if (b < 0xF4) return {4, 0x80, 0xBF};
  if (b == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

// Eight bytes at p all below 0x80.
bool EightAscii(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  return (word & 0x8080808080808080ULL) == 0;
}

}  // namespace

void CheckUtf8(Utf8Check& check, const char* p, const char* end) {
  while (check.valid && p < end) {
    if (check.pending == 0) {
      while (end - p >= 8 && EightAscii(p)) p += 8;
      if (p == end) break;
      const unsigned char b = static_cast<unsigned char>(*p++);
      if (b < 0x80) continue;
      const Lead lead = LeadOf(b);
      if (lead.length == 0) {
        check.valid = false;
        break;
      }
      check.beyondAscii = true;
      check.pending = lead.length - 1;
      check.low = lead.low;
      check.high = lead.high;
    } else {
      const unsigned char b = static_cast<unsigned char>(*p++);
      if (b < check.low || b > check.high) {
        check.valid = false;
        break;
      }
      --check.pending;
      check.low = 0x80;
      check.high = 0xBF;
    }
  }
}

void FinishUtf8Check(Utf8Check& check) {
  if (check.pending != 0) check.valid = false;  // the file ends inside a character
}

bool BeginsWithUtf8Mark(const char* begin, const char* end) {
  return end - begin >= 3 && std::memcmp(begin, "\xEF\xBB\xBF", 3) == 0;
}

std::size_t Utf8ToWindows1250(const char* begin, const char* end, bool last, char* out,
                              std::size_t& used) {
  const char* p = begin;
  char* o = out;
  while (p < end) {
    const unsigned char b = static_cast<unsigned char>(*p);
    if (b < 0x80) {
      *o++ = *p++;
      continue;
    }
    const Lead lead = LeadOf(b);
    unsigned length = 0;  // of a valid sequence at p
    if (lead.length != 0) {
      length = 1;
      unsigned char low = lead.low, high = lead.high;
      while (length < lead.length && p + length < end) {
        const unsigned char c = static_cast<unsigned char>(p[length]);
        if (c < low || c > high) break;
        low = 0x80;
        high = 0xBF;
        ++length;
      }
      if (length < lead.length) {
        if (p + length == end && !last) break;  // the rest comes with the next input
        length = 0;
      }
    }
    if (length == 0) {  // no character: the byte stays as it is
      *o++ = *p++;
      continue;
    }
    char32_t c = b & (0x7F >> length);
    for (unsigned k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(p[k]) & 0x3F);
    *o++ = ByteOf(c);
    p += length;
  }
  used = static_cast<std::size_t>(p - begin);
  return static_cast<std::size_t>(o - out);
}
