/*
 * Splits a command line into arguments at spaces, tabs and carriage returns, keeping a run in
 * single or double quotes whole, then drops the first item and cuts each remaining argument to
 * MaxTextLength bytes.
 */
#include "command_line.h"

#include "path_text.h"

namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

std::vector<std::string> SplitArguments(const std::string& commandLine) {
  std::vector<std::string> items;
  const std::size_t n = commandLine.size();
  std::size_t i = 0;
  for (;;) {
    while (i < n && IsSeparator(commandLine[i])) ++i;
    if (i >= n) break;
    std::size_t begin, end;
    const char first = commandLine[i];
    if (first == '"' || first == '\'') {
      begin = i + 1;
      end = commandLine.find(first, begin);
      // An unclosed quote runs to the end: a "b c" 'd gives a, b c and d.
      if (end == std::string::npos) end = n;
      i = end < n ? end + 1 : n;
    } else {
      begin = i;
      end = begin;
      while (end < n && !IsSeparator(commandLine[end])) ++end;
      i = end;
    }
    items.push_back(commandLine.substr(begin, end - begin));
  }
  if (!items.empty()) items.erase(items.begin());
  for (std::string& item : items)
    if (item.size() > MaxTextLength) item.resize(MaxTextLength);
  return items;
}
