/*
 * Repairs control brackets inside a text line and cuts one main line into two. The bracket repair
 * works on a copy and swaps it in after the length check, so a refused line keeps its text. The
 * split likewise does its allocations before it changes the source line.
 */
#include "dbio/src/rezur/text/bracket_controls.h"

#include <cmath>
#include <memory>
#include <new>
#include <string>

#include "framework/run_log.h"

namespace {

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The letter cuts of the first pass, on a copy.
std::string cut_control_letters(const std::string& in) {
  std::string s = in;
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == '[' && i + 1 < s.size() && is_letter(s[i + 1])) {
      // The search starts behind the first letter: "[H0.5W2]" stops at W and becomes "[H0.5][W2]",
      // while "[F9]" reaches its closing bracket and stays whole. "[ABC]" becomes "[A][BC]",
      // because scanning resumes at B.
      size_t j = i + 2;
      while (j < s.size() && s[j] != ']' && !is_letter(s[j])) ++j;
      if (j < s.size() && s[j] != ']') {
        s.insert(j, "][");
        // Scanning goes on at the letter, so its own bracket is not cut again.
        i = j + 2;
        continue;
      }
    }
    ++i;
  }
  return s;
}

}  // namespace

int normalise_bracket_controls(text_4x* line, int* length) {
  if (!line) return -1;
  std::string s = cut_control_letters(line->string);
  long open = 0, close = 0;
  for (char c : s) {
    if (c == '[') ++open;
    if (c == ']') ++close;
  }
  const bool at_end = open == close + 1, at_start = close == open + 1;
  // The two flags exclude each other, so at most one bracket is added. The size also counts the
  // "][" pairs already inserted in the copy.
  const size_t grown = s.size() + (at_end || at_start ? 1 : 0);
  if (grown > (size_t)TEXT_4X_MAX_CHARS) {
    // The text readers hold lines of at most 255 characters; a longer line is not made.
    progress_debug("INFO : control brackets not normalised, text would pass %d characters '%s'\n",
                   TEXT_4X_MAX_CHARS, line->string.c_str());
    if (length) *length = (int)line->string.size();
    return -1;
  }
  if (at_end) {
    progress_debug("INFO : inserting bracket at end '%s' => ", s.c_str());
    s.push_back(']');
    progress_debug("'%s'\n", s.c_str());
  } else if (at_start) {
    progress_debug("INFO : inserting bracket at start '%s' => ", s.c_str());
    s.insert(s.begin(), '[');
    progress_debug("'%s'\n", s.c_str());
  } else if (open != close) {
    progress_debug("INFO : Mis- matching square brackets in string '%s'\n", s.c_str());
  }
  line->string.swap(s);
  if (length) *length = (int)line->string.size();
  return 0;
}

int split_main_text_line(std::vector<text_4x*>* lines, int index, int position, double height,
                         double width, int char_count, double advance) {
  if (!lines || index < 0 || index >= (int)lines->size()) return -1;
  text_4x* line = (*lines)[index];
  if (!line || position < 0 || position > (int)line->string.size()) return -1;
  std::unique_ptr<text_4x> tail;
  try {
    tail.reset(new text_4x(*line));
    tail->string = line->string.substr((size_t)position);
    // `tail` still owns the new line here, so if the vector cannot grow the line is freed and the
    // list is unchanged.
    lines->insert(lines->begin() + index + 1, tail.get());
  } catch (const std::bad_alloc&) {
    return -1;
  }
  text_4x* made = tail.release();
  made->segment_type = line->segment_type == 2 ? 2 : 0;
  made->height = height;
  made->width = width;
  const double c = line->proportional == 0 ? char_count * line->width : advance;
  made->point[0] = line->point[0] + c * std::cos(line->angle);
  made->point[1] = line->point[1] + c * std::sin(line->angle);
  // Cutting comes last, since the new line's characters were copied from this string.
  line->string.resize((size_t)position);
  return 0;
}
