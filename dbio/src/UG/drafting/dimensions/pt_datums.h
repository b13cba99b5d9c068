#pragma once
// Datum objects made for a point-associative dimension: NX points or short lines created
// where the drawing dimension shows its ends (extension-line feet, arrow tips, drawing
// positions, curve parameters of its datums), each named "ENT<tag>", blanked and marked
// QV_BLANKED. Objects of a member view are model objects mapped from the drawing through
// that view; objects of the sheet itself are made on the sheet.
//
// Every creator takes the block and its slot count, the GCO id of the dimension's drawing
// (opened by the caller), the working dimension record, the view list of the drawing
// (get_drawing_views_ug: one GCO view id per NX member view, -1 for none) and its length,
// the caller's kPtDatumObjects drafting objects and the filled count. It fills objects from
// *filled on, never past the array, and stores the new count only when it succeeds. It
// returns the status of its last NX step (0 on success) or -1 after its message; objects and
// NX objects made before a failure stay.

#include "gco/block.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/uf_drafting.h"

constexpr int kPtDatumObjects = 3;

// ---- steps the creators share ----

// The tag of the drawing's sheet view "<NAME>@0" (name upper-cased). 0, or -1 after the
// error lines (also for a slot that holds no drawing).
int pt_sheet_view_ug(gco_block* block, int count, int drawing_id, tag_t* sheet_view);

// A blanked model point (line: from p to q) made in model display, then drawing display
// and the drawing of drawing_id current again; `creator` names the caller in the uc6494
// error line. When made, *object gets its tag with association 1, modifier 1 (index: the
// object's place, for the line's debug line). [out] *made: the new tag or NULL_TAG. The
// status of getting the drawing back.
int pt_model_point_ug(gco_block* block, int drawing_id, const double p[3], const char* creator,
                      nx_drf_object* object, tag_t* made);
int pt_model_line_ug(gco_block* block, int drawing_id, const double p[3], const double q[3],
                     const char* creator, int index, nx_drf_object* object, tag_t* made);

// The gco id of the first slot whose id is the datum's he_id, -1 when none (or he_id -1).
int pt_datum_entity(gco_block* block, int count, const gco::dim_datum* datum);

// How a creator reads a datum's position on its entity.
struct pt_position_rules {
  bool vertex = false;        // a vertex gives its coordinates
  bool edge_curve = true;     // an edge stands for its curve
  bool raw_retry = true;      // a failed normalised evaluation above 1 is retried raw
};
// [out] out: the point of entity at parameter p (-1 the origin: a conic's centre, the start
// of other curves; else normalised 0..1), in the entity's own space. A point gives its
// coordinates. 0, or -1 after "<DIM_INFO> - Error - Unable to eval_gco_curve at param
// point '%f'".
int pt_datum_position(gco_block* block, int count, int entity, double p,
                      const pt_position_rules& rules, double out[3]);

// p := its model point through the GCO view of slot view_id (draw_to_model_point). 0, or -1
// with an error line for a slot that holds no view or a view of scale 0.
int pt_draw_to_model(gco_block* block, int count, int view_id, double p[3]);

// True when (x, y) lies strictly inside the extents of the GCO view of slot view_id.
bool pt_in_view(gco_block* block, int count, int view_id, double x, double y);

// ---- datum records ----

// The drawing position of a datum whose he_id is -1: x the dim_point word and y the picture
// word, each read as a 32-bit float.
void datum_dwg_pos(const gco::dim_datum* datum, double pos[2]);
// 1 when he_id is -1 and either word, read as an integer, lies in -1..2; else 0.
int datum_dwg_pos_unset(const gco::dim_datum* datum);
// The curve parameter of a dim_point outside -1..2 (the word read as a 32-bit float).
double datum_param(const gco::dim_datum* datum);

// ---- creators ----

// [out] n_ext: extension lines (graphics of type 1, sub_type 0); n_arrows: arrows (term
// symbols of type 1). 0.
int count_ext_lines_and_arrows(const gco::dimension2* dim, int* n_ext, int* n_arrows);

// The GCO id of the candidate view with the smallest extents diagonal (the first of equal
// ones), -1 for none.
int select_smallest_view(gco_block* block, const int* candidates, int ncandidates);

// Points at the starts of the two extension lines (swapped first with the pt_assoc option
// when the ends lie closer than the starts), else at the two arrows, in the member view that
// holds both; a dimension with a curve parameter goes to create_datum_param_points, one
// with no fitting view to create_draw_view_datum_points. Changes the record only by that
// swap.
int create_datum_points(gco_block* block, int count, int drawing_id, gco::dimension2* dim,
                        const int* views, int nviews, nx_drf_object* objects, int* filled);

// Objects at the datums' drawing positions, ends, entities and curve parameters, in the
// views of the dimension's picture and of the datums' pictures; a datum left without a view
// is placed on the sheet view. Datums other than tangent points and points are passed over.
int create_datum_param_points(gco_block* block, int count, int drawing_id,
                              gco::dimension2* dim, const int* views, int nviews,
                              nx_drf_object* objects, int* filled);

// The same on the sheet view only, without display switches.
int create_draw_view_datum_points(gco_block* block, int count, tag_t sheet_view_tag,
                                  const gco::dimension2* dim, nx_drf_object* objects,
                                  int* filled);

// Two lines, each from a start s to 0.9 s + 0.1 t: along the two extension lines (n_ext 2),
// else from the dimension arc's centre towards its two arrows; in the member view holding
// the first start found, or on the sheet without member views.
int create_datum_lines(gco_block* block, int drawing_id, const gco::dimension2* dim,
                       const int* views, int nviews, int n_ext, nx_drf_object* objects,
                       int* filled);
int create_draw_view_datum_lines(tag_t sheet_view_tag, const gco::dimension2* dim, int n_ext,
                                 nx_drf_object* objects, int* filled);

// A line (datum 2, a line) and then a point (the first of datums 0 and 1 on another entity)
// for a perpendicular dimension of three datums.
int create_datums_for_perp_dim(gco_block* block, int count, int drawing_id,
                               const gco::dimension2* dim, const int* views, int nviews,
                               nx_drf_object* objects, int* filled);

// Objects for the datums of an ordinate dimension in the member view of its picture number.
int create_datums_for_ordinate_dim(gco_block* block, int count, int drawing_id,
                                   const gco::dimension2* dim, const int* views, int nviews,
                                   nx_drf_object* objects, int* filled);
