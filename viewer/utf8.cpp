#include "utf8.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

// Unicode characters of the Windows-1250 bytes 0x80..0xFF; 0 where the code
// page defines no character.
constexpr char16_t Upper[128] = {
    0x20AC, 0,      0x201A, 0,      0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0,      0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  // 88
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0,      0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // F8
};

// The byte of each character U+00A0..U+017F, 0 where the code page has none.
constexpr unsigned LatinFirst = 0xA0, LatinEnd = 0x180;
constexpr std::array<unsigned char, LatinEnd - LatinFirst> MakeLatin() {
  std::array<unsigned char, LatinEnd - LatinFirst> bytes{};
  for (unsigned k = 0; k < 128; ++k)
    if (Upper[k] >= LatinFirst && Upper[k] < LatinEnd)
      bytes[Upper[k] - LatinFirst] = static_cast<unsigned char>(0x80 + k);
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
      if (Upper[k] == c && c >= LatinEnd) return static_cast<char>(0x80 + k);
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
