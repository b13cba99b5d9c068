// Helpers for tests of figure reading: the current part and the NFIG and RELATION report
// handles are process-wide, so each test puts them back when it ends.

#pragma once

#include <cstdio>
#include <string>

#include "dbio/src/rezur/read/rezur_part_file.h"

namespace rezur_test {

// [in,out] opened: a part opened by the test, or null. No part is current afterwards; a
// part given is closed, freed and `*opened` set to null.
void close_current_part(rezur_part** opened);

// Closes the NFIG and RELATION report files when open and sets both handles to null.
void close_figure_reports();

// [in] f: an open, readable handle. Returns: everything written to it so far (flushed and
// rewound first; the position is left at the end).
std::string contents(std::FILE* f);

}  // namespace rezur_test
