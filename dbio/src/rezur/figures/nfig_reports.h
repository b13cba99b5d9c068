#pragma once
// NFIG and relation report files of a part read for a routed system, their expansion into
// one NFIG report, and the passes that read it.
//
// Files live in the temporary folder under fixed names: <base>.figReport (figure
// instances and their members), <base>.relReport (relations and their children),
// <base>.tmpReport1/2 (the NFIG report with relations inlined) and the expanded report,
// whose path the part reader chooses. The base name of a part path is the text after its
// last '/' or '\\', after a trailing "_pd" and the separator before it are cut.

#include <cstdio>
#include <string>
#include <vector>

#include "gco/block.h"

// Open while the entity loop reads a part for a routed system, null otherwise; a writer
// writes nothing to a null handle.
extern std::FILE* nfig_report_file;
extern std::FILE* relation_report_file;

// Base name of a part path by the rule above ("" for an empty path).
std::string nfig_part_base_name(const std::string& part_path);
// <temp folder>/<base><extension>.
std::string nfig_report_path(const std::string& base, const char* extension);
// 1 when name can name a report of its own: not empty, no '/' or '\\', not "." or "..".
int is_plain_report_name(const std::string& name);

// Clears both handles; with figures on (not 0) and a route kind set, creates the part's
// ".figReport" and ".relReport" and writes their first lines. A file that cannot be
// created leaves its handle null. Returns 0.
int open_nfig_reports(const char* part_path);
// With figures on, closes each open handle and clears it. Returns 0.
int close_nfig_reports();

// Builds the expanded report at report_path from the reports of the part named by
// part_path: relation members and nested figures' members inlined, blocks of figures
// already placed as nested left out; "# NO NFIGS FOUND\n" alone when the part has no NFIG
// report. Deletes the temporary reports, the reports of the figure parts named in it
// (plain names only) and, unless debug messages are on, the part's own reports.
// Returns 0, or -1 when a file to write could not be created (what was written stays).
int expand_nfig_report(const char* part_path, const char* report_path);

// Grouping flag 'g' and no attributes for the members of mapped figures; the HVAC check
// for NLINEs; then, with a route kind set and routed grouping off, the required assembly
// structure. Returns 0.
int remove_extref_duplicates(gco_block* block, const char* report_path);
// Removes the standalone extended geometry of every unmapped figure whose group exists
// and has members. Returns 0.
int cleanup_extended_nfig_geometry(gco_block* block, const char* report_path);

// Queries over an open report; each rewinds it first.
// [out] values: the distinct " MIPTR" values of the block of NFIG miptr (emptied first).
// Returns their number.
int collect_nfig_members(std::FILE* file, int miptr, std::vector<int>& values);
// [out] values: the distinct " CHILD MIPTR" values of relation miptr (emptied first).
// Returns their number.
int collect_relation_children(std::FILE* file, int miptr, std::vector<int>& values);
// [out] name: the figure name of NFIG miptr, quotes off, cut at a blank. 0, or -1 when
// not found (name untouched).
int find_nfig_name(std::FILE* file, int miptr, std::string& name);
// [in/out] list: empty on the first call, then filled from the file with every RELATION
// MIPTR and a closing -1; later calls only search it. 1 when miptr is a relation, else 0.
int is_relation_miptr(std::FILE* file, int miptr, std::vector<int>& list);
