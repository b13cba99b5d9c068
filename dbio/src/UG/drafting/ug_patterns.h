#pragma once
// External drawing parts placed as NX drafting patterns: a ditto of a detail without members
// whose EXT_REF_PART names the part, and the two small files that steer it (the mapping of a
// name to up to five pattern files with drawing positions, and the names whose placement
// transform is ignored).

#include <string>
#include <vector>

#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "platform/nxopen/uf_types.h"

// One pattern file to retrieve: its name without ".prt", its drawing position, and (once
// found) the file actually retrieved.
struct pattern_entry {
  std::string text;
  double x = 0.0;
  double y = 0.0;
  std::string file;
};

// The first line of the mapping file at `path` whose first word is `name` decides:
// "<name> <file1> <x1> <y1> <n> [<file> <x> <y>]..." gives min(n + 1, 5) files (n capped by
// the triples present), each at its position plus (t[0], t[1]); "<name> <file1> <x1> <y1>"
// file 1 so; "<name> <file1>" file 1 at (t[0], t[1]); fewer or broken fields none. Fields
// are parsed whole (a real must be a whole number token). [out] list. 0 when name was found
// with a file, 1 otherwise (also for a missing or unreadable file).
int read_pattern_map_file(const char* path, const double t[3], const char* name,
                          std::vector<pattern_entry>* list);

// When a line of the file at `path` starts with the word `name`, w becomes the identity and
// t (0, 0, 0). 0 when the file was read, 1 when it is missing or cannot be opened.
int read_pattern_transform_file(const char* path, const char* name, double w[9], double t[3]);

// Opens entry k's pattern part and puts a triangle marker, on `layer` and in `group`, at
// every note whose first line holds "<W" and later "@title>": at the note's origin moved by
// the entry's position, carrying the title. Closes the pattern part. The last NX status.
int link_pattern_note_texts(const std::vector<pattern_entry>& list, int k, int layer, tag_t group);

// The dispatch's writer for a ditto of a memberless detail with EXT_REF_PART: retrieves
// every pattern file of the name at the ditto's place and scale; 0 when all were retrieved,
// -1 otherwise, *tag the last one.
int write_drawing_pattern(const ug_entity_call& call, tag_t* tag);
