#pragma once
// Data of one NX read that the listing, the part opening and the object readers share:
// switches set by the read's driver, the part structure list, the PMI occurrences met while
// listing and the process-wide listing position.

#include <string>
#include <vector>

#include "platform/nxopen/uf_types.h"

// One (part, reference set) of an assembly read.
struct ug_part_struc {
  std::string part_name;
  std::string refset_name;
  int gco_detail_id = -1;  // -1 none yet, -2 none to be made
  int body_tag = -1;       // -1 unclaimed
  int occ_tag = -1;
  int start_ngco = -1;
  int end_ngco = -1;
  std::vector<int> ditto_ids;  // the dittos made for the part's instances
};

// One part met by the structure-only read (per reference set when ref_set is on).
struct ug_struct_part {
  std::string part_name;
  std::string refset_name;  // empty when ref_set is off or the name is "None"
  int gco_detail_id = -1;   // -1 until the detail is made
  int occ_tag = 0;
  int parent_units = -1;    // NX units code of the assembly it was first met in
  int units = 0;            // NX units code of the part itself
  std::vector<int> ditto_ids;
};

// A (part, reference set) pair of the assembly, met first at `instance`.
struct ug_valid_refset {
  std::string refset_name;
  std::string part_name;
  tag_t instance = 0;
  int has_children = 0;
};

// An annotation occurrence and its prototype.
struct ug_pmi_occurrence {
  tag_t occurrence = 0;
  tag_t prototype = 0;
};

struct ug_read_state_rec {
  int debug = 0;       // QVL_DEBUG or the debug keyword
  int trace = 0;       // QVL_DEBUG 2: "DEBG : Begin/End" lines
  int in_session = 0;  // inside an interactive NX session
  int ditto = 0;       // occurrence rules of the listing
  double unit_factor = 1.0;  // 1 for a millimetre part, 25.4 for an inch part
  int lw_section_views = 0;  // 3D views holding a lightweight section view
  int default_object_colour = -1;    // customer default UG_objectColor, -1 none
  int default_creation_colour = -1;  // NX's default creation colour, -1 none
  int default_body_colour = -1;      // the read's default body colour, -1 none
  std::vector<ug_part_struc> part_struc;
  std::vector<ug_pmi_occurrence> pmi_occurrences;
  int listing_position = 1;  // table entry of the object listing, from 1
  int error_flag = 0;        // errors that make the completion code 1
  std::vector<ug_struct_part> struct_part;
  std::vector<ug_valid_refset> valid_refsets;  // children before their parents, top last
  std::string assy_script_file;  // the assembly script's path, set by the program
  int assy_script_batch = 1;     // 1 batch style ("call", "REM"), 0 shell style ("#")
  int convergent_body_count = 0;  // features of the read's bodies found convergent
  // The assembly of the read, as the root records it for the structure read.
  std::string input_part;   // the input part file as the read was asked for it
  tag_t root_part_occ = 0;  // the input part's root part occurrence, 0 none
};
extern ug_read_state_rec ug_read_state;

// Back to the defaults (the listing position included); the parameter expression cache, the
// mirror-set table and the per-object read's state (ug_gco_read) are emptied too.
void reset_ug_read_state();
// Lists the part structure list, record by record, on the debug printer.
void print_part_struc();

// Stroked drafting aids of the read: the tag the tabular-note and cutting-plane text strokers
// render through (NULL_TAG until the first aid with text is stroked), and the slot indices
// of the cutting-plane symbols stroked. Both emptied by reset_ug_read_state.
extern tag_t default_text_tag;
extern std::vector<int> cutting_plane_slots;

// What the read's root keeps for the whole read.
// The input part's path as the read names it (for the object, assembly and feature readers
// and the package staging); set before the model read.
extern std::string ug_input_part_name;
// xmin, ymin, zmin, xmax, ymax, zmax of the model; +100000 / -100000 until measured.
extern double ug_model_extents[6];
// The display part's work view found by the view set-up (empty and 0 when none).
extern std::string ug_work_view_name;
extern int ug_work_view_tag;

// Factor from the read part's units to the run's: 1/25.4 for a millimetre part in an inch
// run, 25.4 for an inch part in a millimetre run, else 1 (also for a part factor <= 0).
double ug_part_to_run_factor();
