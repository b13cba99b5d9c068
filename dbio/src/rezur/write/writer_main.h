#pragma once
// The writer main: one GCO block written as one REZUR part. It sets the writer's run state,
// opens the part, numbers drawings and views, writes the layer execute file, runs the entity
// loop (pass 1 geometry and solids, pass 2 dimensions and cross hatches), closes the part,
// creates `_pd.attr` and reports the outcome.

#include <cstdio>
#include <string>
#include <vector>

#include "framework/options.h"

struct gco_block;

namespace rezur_write {

// Writer options set by the program's option parser: the keywords' record itself
// (framework/options.h). Drawing entities are written while read_options.draft_mode is
// above 0.
using c4x_write_options_rec = ::rezur_write_options_rec;
extern c4x_write_options_rec& c4x_write_options;

// Run state of one writer-main call, reset at its start (with the shared globals
// c4x_precision, c4x_index_limit, wrc4x_sol, wrc4x_dim, datum_target and
// next_target_rel_addr) and freed when it returns.
struct c4x_writer_run {
  std::vector<int> gco_miptrs;  // C4X id written for each slot, -1 for none
  int miptr_log = 0;            // QVC_C4X_MIPTRS "ON": every record of a solid's parts is logged
  int entity_errors = 0;
  int converted = 0;
  int last_c4x_id = 0;
  std::vector<char> unstorable;  // 1 for a slot refused for a real it cannot store
};
extern c4x_writer_run c4x_run;
// Stands in the first entry of gco_miptrs while a scratch model (a primitive's B-rep) is
// written: its ids are not the part's, so no writer records them.
constexpr int kScratchMiptrsMarker = -123456;
// The COPS data file of the call (keyword cops_data), open while the entities are written;
// null when none is named or it could not be opened.
extern FILE* c4x_cops_file;

// Writes the block's first count slots as the part in the folder. 0 when the part files
// were written (also with entity errors), -1 when the part cannot be opened or set up or
// `_pd` cannot be written.
int wr_part_4x(const std::string& folder, gco_block* block, int count);

// The result banner: status 3 when the close failed, 1 without errors, else 0.
void c4x_report_result(const std::string& folder, int close_result, int error_total);

}  // namespace rezur_write
