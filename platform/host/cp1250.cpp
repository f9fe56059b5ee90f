/*
 * Converts between code page 1250 bytes and UTF-8. Bytes below 0x80 stand for themselves, and the
 * rest map both ways through the 128-entry Cp1250High table.
 */
#include "cp1250.h"

#include "cp1250_table.h"

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

char32_t Cp1250Character(unsigned char byte) {
  if (byte < 0x80) return byte;
  const char16_t c = Cp1250High[byte - 0x80];
  // A zero entry marks a byte with no character, which becomes U+FFFD.
  return c != 0 ? c : 0xFFFD;
}

std::string Cp1250ToUtf8(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char b : bytes) AppendUtf8(out, Cp1250Character(b));
  return out;
}

std::string Utf8ToCp1250(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    // The length comes from the lead byte alone, and a sequence cut short at the end uses only the
    // bytes left. For C3 A9: 0xC3 & 0x1F = 0x03, and (0x03 << 6) | 0x29 = 0xE9.
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (int k = 1; k < length && i + k < text.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += length;
    char byte = '?';
    if (c < 0x80) {
      byte = static_cast<char>(c);
    } else {
      // A linear search of the table, so a character absent from it stays '?'.
      for (int k = 0; k < 128; ++k)
        if (Cp1250High[k] == c) byte = static_cast<char>(0x80 + k);
    }
    out += byte;
  }
  return out;
}
