#pragma once
// Run options: one process-wide record each, filled by parse_options before the
// progress file exists and read directly by every later stage.

#include <string>

struct run_options_rec {
  std::string mask_file_name;   // mask / -mF
  int first_gco_id = -1;        // from
  int last_gco_id = -1;         // to
  double units_factor = 1.0;    // millimetres per model unit (units / unit)
  double scale_factor = 1000.0; // scale
  std::string equipment_id;     // equip_id: copy of the input name
  std::string env_file_name;    // env_file
  bool search_path_set = false; // search_path (unset until given)
  std::string search_path;
  int quiet = 0;                // quiet 1, verbose 0
  int viewer = 0;               // viewer
  int max_nerr = 50;
  int print_mask = 0;           // print_mask 1, print_mask_layer 2
  int alt_messages = 1;         // alt_messages_off 0
  bool alt_messages_dir_set = false;
  std::string alt_messages_dir;
  int level0_messages = 1;      // no_level0_msg 0
  int entity_messages = 1;      // ent_messages / no_ent_messages
  int c4x_debug = 0;            // c4x_debug 10
  int dev_debug = 0;            // dev_debug / print_routine
  int analyse = 0;
  double analyse_tol = -1.0;
  int collapse_level = -1;
  bool collapse_file_set = false;
  std::string collapse_file;
  int validate = 0;
  double check_tol = -1.0;
  double line_tol = -1.0;
};
extern run_options_rec run_options;

// Read-leg options. assembly_kind: 2 binary assembly, 1 text assembly, 0 part, -1 none.
struct read_options_rec {
  int assembly_kind = -1;
};
extern read_options_rec read_options;

// Write-leg options (only the fields the GCO writer's check-data passes read so far).
struct write_options_rec {
  int mprops_code = 0;       // mprops 11295, mprops_off 0
  double mprops_tol = -1.0;  // mprops_tol
};
extern write_options_rec write_options;

// B-rep options (only the fields the GCO writer and its check-data passes read so far).
struct brep_options_rec {
  int surf_check = 0;               // surf_check
  double surface_facet_tol = -1.0;  // soltol / sol_tol / facet_tol
};
extern brep_options_rec brep_options;

// Parses the command line into the option records. Returns 1 when argc < 3 (usage line
// printed, nothing reset, mask_file_name untouched), else 0 whatever errors were met.
int parse_options(int argc, char** argv, std::string& mask_file_name);

// Resets every option record and the log switches to their defaults (tests).
void reset_options();

// The kind of a REZUR input name: 2 binary assembly (_db), 1 text assembly (_ps),
// 0 part (_pd), -1 none or missing. Inspects the file system only.
int get_rezur_input_kind(const char* name);
