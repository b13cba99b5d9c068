#pragma once
// The notes of a saved part as the note writers' tests read them back: name, origin, rows,
// text mode and preference snapshot of every drafting note (D kind 17), in the file's order.

#include <string>
#include <vector>

struct saved_note {
  int pid = 0;
  std::string name;
  int colour = 0;
  double origin[3] = {0, 0, 0};
  std::vector<std::string> rows;
  int text_mode = 0;
  std::vector<int> mpi;     // the snapshot's 100 integers
  std::vector<double> mpr;  // and 70 reals
  bool view_dependent = false;
};

// Saves the work part and reads its notes from file `path`. Empty when the file is not valid.
std::vector<saved_note> saved_notes(const std::string& path);
// The code points of a UTF-8 text (a malformed byte counts as itself).
std::vector<int> utf8_code_points(const std::string& s);
