#pragma once
// Line reading for the stroke-font files: a line longer than its limit keeps its first
// characters and the rest is dropped, so an over-long line never becomes a second line.

#include <cstdio>
#include <string>

// Reads the next line of f without its line end ('\n'; a '\r' before it is dropped too).
// [out] line: at most max characters; cut: 1 when characters were dropped. Returns 1 for a
// line, 0 at end of file with nothing read.
inline int read_bounded_line(FILE* f, int max, std::string* line, int* cut) {
  line->clear();
  *cut = 0;
  int c = std::getc(f);
  if (c == EOF) return 0;
  while (c != EOF && c != '\n') {
    if (static_cast<int>(line->size()) < max)
      line->push_back(static_cast<char>(c));
    else if (c != '\r')
      *cut = 1;
    c = std::getc(f);
  }
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return 1;
}
