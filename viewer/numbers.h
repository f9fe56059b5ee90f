// Numbers the viewer writes and reads: decimal text, the owner window named
// on the command line, and today's date from the clock.  None of them
// touches the viewer state.
#pragma once

#include <cstdint>
#include <string>

// Decimal digits of a number, "-" in front when it is negative.
std::string NumberToText(std::int32_t number);

// The owner window named by the at most five characters after an "@": an
// unsigned number, decimal, "$" hexadecimal or "%" binary, after optional
// blanks, tabs and "+"; anything else gives 0.  The low 16 bits are kept.
std::uint16_t ReadOwnerWindow(const std::string& digits);

// Today's date and weekday from one reading of the local clock.
void GetToday(std::uint16_t& year, std::uint16_t& month, std::uint16_t& day,
              std::uint16_t& weekday);
