#pragma once
// Solids through kestrow: a B-rep, facetted, primitive or CSG solid is written to a
// temporary GCO file, the kestrow program turns it into a Parasolid text file, kestrow's
// run log is copied into the run's own, and the Parasolid file is imported into the NX
// part. Files are named from a base name <folder>/qvcug<unique>_<pid> (folder
// QVC_TEMP_DIR, else /tmp): <base>.gco, <base>.xmt_txt or the split pieces
// <base>-01.xmt_txt, and a user processor's <base>_ge.xmt_txt.

#include <cstdio>
#include <string>
#include <vector>

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// The shared temporary GCO file of the facetted, primitive and CSG solids of one part
// (the base name, empty until the first such solid writes the whole block), and the paths
// last formed for the GCO and the Parasolid file.
extern std::string shared_solid_file_name;
extern std::string solid_gco_path;
extern std::string solid_ps_path;

// Writes one solid (types 26, 28, 29, 30) through kestrow. [out] out_tag: the first live
// imported body, 0 when none. Returns 0, or -1 on any failure; failures are reported in
// the run log and set run_status.write_status to 1, except a failed B-rep copy or B-rep
// GCO file write (reported, -1, status untouched). Temporary files of a B-rep solid are
// removed on every path unless QVC_NO_DEL_PS_FILES, QVC_RETAIN_GCO or DEBUG_FIX_SOLID
// keeps them. The Parasolid file is imported into the work part; its bodies are judged
// (B-rep, unless keep_all_bodies), tied back, healed, coloured, given the DENSITY, named
// from the TAG and listed. A missing split piece imports nothing and returns 0.
int wr_solid_ug(gco_block* block, int gco_id, int* out_tag);

// At the end of a part: deletes the files named by solid_gco_path and solid_ps_path when
// a shared file was made, and empties shared_solid_file_name.
void clear_shared_solid_file();

// kestrow's command line for one solid, from the run's options. kind_from_to: the solid's
// id for "from"/"to" (facetted, primitive and CSG solids), -1 for none.
std::vector<std::string> kestrow_arguments(const std::string& program, const std::string& gco_file,
                                           const std::string& base_name,
                                           const std::string& progress_file, int from_to_id);

// The path of kestrow371: $QVC_LOAD_LIB, else $QV_INST/bin, else the folder of the running
// program, with a '/' added when missing (messages through the run log as each is chosen).
std::string kestrow_program_path();
// kestrow's run log: QVC_PROG_FILE followed by "a6" ("/dev/null" unchanged), else the
// run log's own name with its last two characters replaced by "a6". [out] from_env: the
// value came from QVC_PROG_FILE.
std::string kestrow_progress_path(bool* from_env);

// What the copy of kestrow's run log found. Counts are -1 until read.
struct kestrow_log_summary {
  int bsolids = -1, successes = -1, failures = -1;
  int good_faces = -1, failed_faces = -1;
  bool file_created = false;  // "ParaSolids file created" (plain form)
  int suppressed = 0;         // "gco id " lines left out
};
// Copies kestrow's run log from `in` to `out` (the run's log file; null copies nothing)
// line by line (pieces of 255 characters): the first run of "gco id " lines is counted
// instead of copied (reported through progress_info at the line after it); in XML form the
// XML declaration is dropped and qv_progress becomes qv_progress_sub. With summary on, the
// solid processing summary (B-rep solids) and "ParaSolids file created" are read; a summary
// line too short for its columns leaves its numbers at -1. [out] result.
void copy_kestrow_log(FILE* in, FILE* out, bool xml, bool summary, bool brep,
                      kestrow_log_summary* result);

// Prints "%s number %d in KESTROW for solid conversion\n" with the text of kestrow's exit
// code through the error printer. Returns 0.
int report_kestrow_status(int code);

// One imported body as flag_superfluous_bodies_ug judged it.
struct body_keep_record {
  tag_t tag = 0;
  int type = 0;  // NX body type, 5601 solid
  int tiny = 0;
  int faces = 0;
  double area = 0.0;
  int keep = -1;  // -1 not judged, 0 delete, 1 keep
};
// Judges the `count` bodies of list `bodies`: a tiny body, or one whose area is below a
// thousandth of the largest, is to be deleted; a body whose area query failed is judged by
// tininess alone. [out] out: one record per list position.
// 0, or -1 for fewer than two bodies.
int flag_superfluous_bodies_ug(int count, nx_list_p bodies, std::vector<body_keep_record>* out);
