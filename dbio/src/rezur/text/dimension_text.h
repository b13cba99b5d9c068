#pragma once
// The text strings of a REZUR dimension entity (sub-records 4800), each with the text
// parameters (4736) and block placements (4768) read before it, sorted into prefix, main
// and suffix lists. The dimension reader owns the work record and embeds this part of it.

#include <vector>

#include "dbio/src/rezur/text/text_4x.h"

// The text part of the dimension work record.
struct dimension_texts_4x {
  // Set by the dimension reader before the texts are read.
  int view_plane = 0;          // 1: origins and offsets are mapped through frame
  double depth = 0.0;          // the view depth that the frame's third column multiplies
  double frame[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // by rows
  // Filled by dr_dimension_text_4x; the lists own their entries.
  std::vector<text_4x*> prefix;
  std::vector<text_4x*> main;    // segment_type 0 or 2
  std::vector<text_4x*> suffix;
  double text_origin[2] = {0.0, 0.0};  // origin of the last 4736, mapped
};

// Reads the text sub-records of the open dimension record from its first sub-record up to
// the first 4832 (or the record's end), in two passes: one counts the non-empty strings of
// each list, the next stores them, never more than counted. Segment types: 0 and 2 main,
// 1 prefix, 3 suffix, others stored nowhere. A 4736 or 4768 that cannot be decoded is
// reported on the screen and its previous values stand; a 4800 that cannot be decoded is
// reported and passed over. [in/out] work: the three lists (emptied first) and the text
// origin. 0, or -1 for a null work record.
int dr_dimension_text_4x(dimension_texts_4x* work);

// Releases the three lists' entries and empties them.
void free_dimension_texts_4x(dimension_texts_4x* work);
