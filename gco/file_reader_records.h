#pragma once
// Per-type record readers of the GCO file: what follows a slot's common parts, type by
// type, mirroring the writer's table. One row per type code in gco/file_reader_table.cpp;
// the readers of a family live in file_reader_<family>.cpp.
//
// Every reader takes the read's state and the place for the record (the slot's record
// pointer, or a local one for a record nested in another) and returns 0 with the new
// record in *place, or non-zero. Values are read in file order and handed to the type's
// create routine once; a failed value read reports where it failed (file_decoding.h) and
// the reader adds its type's creation message where the format keeps one. What a reader
// leaves in *place on failure is always safe for the type's free routine.

#include "gco/block.h"
#include "gco/file_decoding.h"
#include "gco/records/dimension.h"

namespace gco {
struct cont_def;
struct cont_dom;
struct cont_sol;
struct feature_info;
struct fillet_edge;
struct fillet_point;
struct graphics;
}  // namespace gco

using gco_record_reader = int (*)(gco_file_reader* r, void** place);

// What the entity loop does after a type's record.
enum gco_read_step {
  GCO_STEP_NONE = 0,
  GCO_STEP_BREP,      // a record with complet set makes the entity an open solid (27)
  GCO_STEP_DESIGN,    // CAD_SOURCE, for the first design entity
  GCO_STEP_FSOL,      // note that a facetted solid was read
  GCO_STEP_GROUP,     // type code 45 and NUM_ALLOC
  GCO_STEP_MATERIAL,  // material dump in debug mode
};

struct gco_read_row {
  const char* word;          // type word of the read messages; null: unrecognised type
  gco_record_reader read;    // null: nothing to read (type 0) or not built yet
  gco_read_step step;
};

// The row of a type code; null for codes that are not entity types of the file (5, 12,
// 17-21, 43 and codes outside 0-48).
const gco_read_row* find_gco_read_row(int type);

// Curves (file_reader_curves.cpp).
int read_point_record(gco_file_reader* r, void** place);
int read_conic_record(gco_file_reader* r, void** place);
int read_string_record(gco_file_reader* r, void** place);
int read_pcurve_record(gco_file_reader* r, void** place);
int read_comp_crv_record(gco_file_reader* r, void** place);

// Surfaces (file_reader_surfaces.cpp). The generator curve of the swept surfaces: format,
// curve type (1 point, 2 conic, 3 string, 6 pcurve, 7 psurface) and that curve's record.
int read_psurface_record(gco_file_reader* r, void** place);
int read_gco_generator(gco_file_reader* r, void** place);
int read_tcylinder_record(gco_file_reader* r, void** place);
int read_srevolution_record(gco_file_reader* r, void** place);
int read_rsurface_record(gco_file_reader* r, void** place);
// A failed value still makes the plane from what was read; the read's failure is returned.
int read_plane_record(gco_file_reader* r, void** place);
int read_cylinder_record(gco_file_reader* r, void** place);
int read_cone_record(gco_file_reader* r, void** place);
int read_sphere_record(gco_file_reader* r, void** place);
int read_torus_record(gco_file_reader* r, void** place);

// Topology and structure (file_reader_brep.cpp). A brep of no shells and a ditto of a
// negative detail id give no record and success.
int read_vertex_record(gco_file_reader* r, void** place);
int read_edge_record(gco_file_reader* r, void** place);
int read_face_record(gco_file_reader* r, void** place);
int read_brep_record(gco_file_reader* r, void** place);
int read_detail_record(gco_file_reader* r, void** place);
int read_ditto_record(gco_file_reader* r, void** place);

// Primitive and CSG solids (file_reader_solids.cpp), with the shared structures; each
// structure reader gives 0 with the new structure in *out, or non-zero with its message.
int read_psol_record(gco_file_reader* r, void** place);
int read_csol_record(gco_file_reader* r, void** place);
int read_feature_info(gco_file_reader* r, gco::feature_info** out);
int read_cont_def(gco_file_reader* r, gco::cont_def** out);
int read_cont_sol(gco_file_reader* r, gco::cont_sol** out);
int read_cont_dom(gco_file_reader* r, gco::cont_dom** out);
int read_fillet_edge(gco_file_reader* r, gco::fillet_edge** out);
int read_fillet_point(gco_file_reader* r, gco::fillet_point** out);

// Drafting (file_reader_drafting.cpp, file_reader_dimension.cpp). The text block of a
// text or of an older dimension into *place; one graphic element into g (the caller's).
int read_gco_text_block(gco_file_reader* r, void** place);
int read_text_record(gco_file_reader* r, void** place);
int read_dim2_graphic(gco_file_reader* r, gco::graphics* g);
int read_dimension2_record(gco_file_reader* r, void** place);
int read_xhatch_record(gco_file_reader* r, void** place);
int read_dimension_record(gco_file_reader* r, void** place);

// The scalar values of an older dimension that create_dimension's mode 2700 takes.
struct dimension_values {
  int32_t dim_type = 0;
  int32_t sub_type = 0;
  gco::dimension_appearance appearance;
  int32_t picture_number = 0;
  int32_t nvals = 0;
  double value_factor = 0.0;
  int32_t ndimline = 0;
  int32_t nextline = 0;
  int32_t ndimarc = 0;
  int32_t ndatum = 0;
  double dim_angle = 0.0;
  double proj_angle = 0.0;
  char associative = 0;
};
// The older dimension record (type 11). Mode -1: the defaults for nvals values (value
// factor 1, zero values, appearance 0 'y' 'n' 'n' 'n' 1 3 's' '.' 'y' "+-" 'n' "MM" "IN" 1
// 'y' 1.5 5.0, associative 'y'); mode 0: everything zero, a zero appearance. Every text
// list is allocated empty (4 x nvals entries each, 10 free texts). Other modes: GCO error
// 2 "create_dimension", null; no memory: GCO error 6, null.
gco::dimension* create_dimension(int mode, int nvals = 0);
// Mode 2700: the values given, value arrays of nvals zeros, the given numbers of dimension
// lines (flags 'y' 'y' 'y'), extension lines ('y' 'n' 'n'), arcs ('y' 'y' 'y') and datums,
// all at zero, for the caller to fill. Other modes as the form above.
gco::dimension* create_dimension(int mode, const dimension_values& values);

// Views and header (file_reader_views.cpp). A model view written without a record (-1)
// gives no record and success.
int read_design_record(gco_file_reader* r, void** place);
int read_drawing_record(gco_file_reader* r, void** place);
int read_view_record(gco_file_reader* r, void** place);
int read_espace_record(gco_file_reader* r, void** place);
int read_view_3d_record(gco_file_reader* r, void** place);

// History and material (file_reader_history.cpp). A material written without a record
// (-1) gives no record and success; an absent property stays a null entry.
int get_cst(gco_file_reader* r, void** place);
int read_constraint_record(gco_file_reader* r, void** place);
int read_sketch_record(gco_file_reader* r, void** place);
int read_expression_record(gco_file_reader* r, void** place);
int read_material_record(gco_file_reader* r, void** place);

// Facetted solids (file_reader_facets.cpp).
int read_fsol_record(gco_file_reader* r, void** place);
int read_fsol2_record(gco_file_reader* r, void** place);

// The polygon-to-triangle pass over facetted solids (file_reader_facets.cpp).
void convert_fsol_polygons(gco_block* block, int count);
// Forgets the run-wide notes of the pass (the first triangulation and the first plain
// fsol are reported once per run); for tests.
void reset_fsol_polygon_notes();
// [out] code: the last read-leg code (attribute 30313) of the first design entity.
// 0, or -1 when there is none.
int get_gco_read_leg_code(gco_slot* slots, int count, int* code);
