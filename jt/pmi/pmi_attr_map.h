#pragma once
// The PMI attribute map: the run-wide list of (TAG, user-attribute name) pairs read from the
// attribute map file, which turns the notes whose TAG it lists into user attributes of the
// part. loadPMIAttrMap, findPMIAttrMapEntry and writeNoteAsUserAttributes are declared
// with the kind writers (pmi_kind_writers.h).
//
// The file: one "TAG;NAME" entry a line (TAG up to the first ';', NAME the rest of the line
// without its line feed; no trimming, no escapes), '#' first for a comment. It is read in
// pieces of at most kPMIAttrMapReadSize characters, each piece taken as one line; the list
// keeps at most kPMIAttrMapMaxEntries entries, so memory stays bounded whatever the file.

#include <string>

class JtkString;

constexpr int kPMIAttrMapReadSize = 1022;
constexpr int kPMIAttrMapMaxEntries = 32767;

struct pmi_attr_map_entry {
  std::string tag;
  std::string name;
};

// The entry at position, or null.
const pmi_attr_map_entry* pmiAttrMapEntry(int position);
int pmiAttrMapCount();
// Drops the list and the kept map file path (a new run, tests).
void resetPMIAttrMap();

// Parses one line as read (with its line feed), numbered from 0, and appends its entry:
// 1 when valid, else 0; each outcome is a plain run-log line. A line shorter than three
// characters as read has "not enough text"; the line feed is then removed.
int parsePMIAttrMapLine(const char* line, int line_number);

// Status 0/3: the given / QV_INST path exists; 1/4: it does not; 2: no path and QV_INST
// unset; 5: the file could not be opened for reading (or is no regular file); 6 loaded; 7
// valid and invalid lines; 8 no valid lines. Writes the status text between dash lines to
// the run log and to the screen; every status but 6 adds one to the run's write warnings.
void reportPMIAttrMapStatus(int status, const char* path, int lines_read, int valid_lines);

// [in/out] text: when utf8 holds a greater-than-or-equal (U+2265) or less-than-or-equal
// (U+2264) sign, rebuilt from its code points with each such sign as ">=" or "<="; left as
// it was otherwise. 0.
int fixComparisonSigns(const char* utf8, JtkString& text);
