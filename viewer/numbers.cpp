/*
 * Turns signed numbers into decimal text, reads the owner window number in decimal, hexadecimal or
 * binary, and takes the date and weekday from the local clock. The reader needs its own digit
 * table so that any character outside the chosen base rejects the whole text.
 */
#include "numbers.h"

#include "os.h"

namespace {

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  // 99 is at least every base, so the caller rejects this character.
  return 99;
}

}  // namespace

std::string NumberToText(std::int32_t number) {
  // the magnitude as unsigned, which holds that of the most negative number
  const bool negative = number < 0;
  std::uint32_t magnitude = static_cast<std::uint32_t>(number);
  // Unsigned negation, so -2147483648 gives magnitude 2147483648 without overflow.
  if (negative) magnitude = 0u - magnitude;
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  return negative ? "-" + digits : digits;
}

std::uint16_t ReadOwnerWindow(const std::string& digits) {
  std::size_t i = 0;
  while (i < digits.size() && (digits[i] == ' ' || digits[i] == '\t')) ++i;
  if (i < digits.size() && digits[i] == '+') ++i;
  int base = 10;
  if (i < digits.size() && digits[i] == '$') {
    base = 16;
    ++i;
  } else if (i < digits.size() && digits[i] == '%') {
    base = 2;
    ++i;
  }
  if (i == digits.size()) return 0;  // no digit at all
  std::uint32_t value = 0;
  for (; i < digits.size(); ++i) {
    const int digit = DigitValue(digits[i]);
    // For example "$1G" or "%12" give 0: 'G' maps to 99, and '2' is not below 2.
    if (digit >= base) return 0;
    value = value * base + digit;
  }
  // For example "70000" gives 4464.
  return static_cast<std::uint16_t>(value % 65536);
}

void GetToday(std::uint16_t& year, std::uint16_t& month, std::uint16_t& day,
              std::uint16_t& weekday) {
  os::SystemTime now;
  os::GetLocalTime(now);
  year = now.wYear;
  month = now.wMonth;
  day = now.wDay;
  weekday = now.wDayOfWeek;
}
