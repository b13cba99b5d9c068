#pragma once
// Run-wide state of the NX write leg: the counters of its passes, the settings the writer
// driver reads at its start, and what opening the target part leaves for later steps. One
// thread; the driver resets it at its start, tests with reset_ug_write_state().

#include <string>
#include <vector>

// A part file the run made: its target name and, when a file of that name was there
// before the run, the name beside it that file is kept under until the run ends; or the
// temporary beside the target the part is written under (`work`), renamed over the target
// when the run ends (`earlier`: a file of the target's name was there before the run).
struct ug_made_part_file {
  std::string target;
  std::string kept;
  std::string work;
  bool earlier = false;
};

struct ug_write_state_rec {
  // Pass counters. write_error_count is compared with run_options.max_nerr by every pass;
  // pass_written_count counts the NX objects created (process_entity adds one each).
  int write_error_count = 0;
  int pass_written_count = 0;
  int sub_part_write_failed = 0;
  // The output name without a trailing ".prt": the top-level part, which the outcome
  // report compares with the part it reports on.
  std::string top_part_name;
  double units_per_metre = 1000.0;
  // Projection angle: the QV_DEF_PROJ_ANGLE setting (0 take the seed's), and the angle of
  // the first drawing of a seed whose drawings were deleted (0 none).
  int proj_angle_setting = 1;
  int seed_proj_angle = 0;
  // Replacement for characters a note cannot hold (QV_DEFAULT_CHAR).
  char default_char = '$';
  // kwq drawing origin (QV_SET_DRAW_ORIGIN).
  double draw_origin[2] = {0.0, 0.0};
  // kwq dimension colours: assorted-part, associative, point-associative (NX colours).
  int dim_colours[3] = {2, 6, 9};
  // The modelling distance tolerance the target part had when it was opened.
  double saved_distance_tolerance = 0.0;
  // Set by the 3D view writer when it made the auxiliary view "Dummy".
  int dummy_view_created = 0;
  // The block's aux (the kind of source it was read from), for the note and font writers.
  int block_source = 0;
  // Tables by layer 0-256 of the mapping files (empty when not loaded): new layer, NX
  // line width and NX line font (-1: none).
  // kwq: a valid attribute list (QVCDATAPROP) was loaded.
  int valid_attr_list_loaded = 0;
  // Which origin the text writers take for a block of text; the sketch dimension writer
  // sets 5 and leaves it so for the rest of the run.
  int block_origin_code = 0;
  // QVL_DEBUG was set when the driver started.
  int diagnostics = 0;
  // The search path of find_part_in_search_path_ug, built on its first use in the run.
  int search_paths_built = 0;
  std::vector<std::string> search_paths;
  // The font width table mode ended the run at a dimension2: 1 table made, 2 failed.
  int font_table_run = 0;
  // The part files this run made (ug_output_files.h), in the order they were opened.
  std::vector<ug_made_part_file> made_part_files;
};
extern ug_write_state_rec ug_write_state;

// Back to the start values (tests; the driver resets the fields it owns itself).
void reset_ug_write_state();

// 1 when QVL_DEBUG is set (any value), else 0.
int ug_diagnostics_on();
// The run's unit factor, 1 when it is not above 0.
double ug_units_factor();
