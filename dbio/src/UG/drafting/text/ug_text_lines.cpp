// Bounded line reading for the text font files.

#include "dbio/src/UG/drafting/text/ug_text_lines.h"

bool read_text_file_line(FILE* file, std::string* line, size_t limit) {
  line->clear();
  int ch = std::fgetc(file);
  if (ch == EOF) return false;
  for (; ch != EOF && ch != '\n'; ch = std::fgetc(file))
    if (line->size() < limit) line->push_back(static_cast<char>(ch));
  return true;
}
