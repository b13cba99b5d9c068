#pragma once
// View-dependent annotations moved onto their drawings before the drawing passes.
//
// An entity of realm 'v' has its owner number (realm_id) set to its view's number and its
// 2D geometry in the view's own frame. The move routines map that geometry into drawing
// coordinates with the view's placement and turn the entity into a drawing entity (realm
// 'd', realm_id the drawing's number). A view point p lands at
//   T + R(a) (sx p.x, sy p.y),   R(a) the rotation by +a,
// with the placement below. (The listings' map_view_point_to_drawing, for texts of another
// part of the system, rotates by -a: a different operation, kept apart.)
//
// The routines take a count of slots to search (the driver passes slot count + extra, the
// copies that prepare_view_annotations puts beyond the slot count); it is clamped to the
// block's capacity, and every id taken from a record is checked. Messages go to the error
// printer unless named otherwise.

#include "gco/block.h"
#include "gco/records/graphics.h"
#include "gco/records/text.h"
#include "gco/records/view.h"
#include "geometry/transforms/gco_transform.h"

// Where a view lies on its drawing, for one entity.
struct view_placement {
  double scale_x = 1.0;
  double scale_y = 1.0;
  double translation[2] = {0.0, 0.0};
  double angle = 0.0;  // radians
};

// The placement of view v for a text (for_text: both scales the view's x scale) or for a
// dimension or cross hatch (the view's x and y scales): draw_tr and draw_angle when
// draw_data is 1, else the model origin and angle 0.
view_placement view_placement_of(const gco::view& v, bool for_text);

// [out] out: the drawing point of view point (x, y). out may alias nothing else.
void view_point_to_drawing(const view_placement& p, double x, double y, double out[2]);
// Maps one point in place.
void point_to_drawing(const view_placement& p, gco::drafting_xy* point);
// Maps both end points of a line in place.
void line_to_drawing(const view_placement& p, gco::drafting_xy* start, gco::drafting_xy* end);
// Maps the centre; adds the placement angle (radians) to both angles; radius times the x
// scale.
void arc_to_drawing(const view_placement& p, gco::drafting_xy* centre, double* radius,
                    double* start_angle, double* end_angle);
// Adds the placement angle in degrees to an angle in degrees; 360 off a sum above 360.
void angle_deg_to_drawing(const view_placement& p, double* angle_deg);
// The text angle rule: t = placement angle + angle; t above 2 pi loses 2 pi; t within 0.01
// of pi becomes 0; then t within 0.01 of 3 pi / 2 becomes pi / 2.
double text_angle_on_drawing(const view_placement& p, double angle);
// A text's origin (x, y of origin[0..1]) and angle: the angle rule always.
void text_to_drawing(const view_placement& p, double origin[], double* angle);
// A dimension text's origin and angle: the angle rule only when the placement angle is not
// 0 (with angle 0 the text keeps its angle).
void text_anchor_to_drawing(const view_placement& p, double origin[], double* angle);

// A text (type 4) of realm 'v' onto its view's drawing. Returns 0 (also, unchanged, for a
// realm other than 'v'); -1 (entity unchanged) when the slot is not a text ("Error GCO
// object is not a text \n") or no view among the first count slots has its owner number
// ("Error locating text view \n"). A view whose drawing is not found ("Error in finding
// drawing for text\n") still moves the text, with drawing number -1.
int move_text_to_drawing(gco_block* block, int count, int gco_id);
// The same for a dimension (11) or dimension2 (37): -1 for another type ("Error in finding
// drawing for dimension\n"), or no view ("Error locating dimension view \n"); a missing
// drawing gives drawing number -1 as for texts.
int move_dim_to_drawing(gco_block* block, int count, int gco_id);
// The same for a cross hatch (38): its boundary graphics and hatch lines. -1 for another
// type ("Error GCO object is not a cross hatch \n") or no view ("Error locating cross hatch
// view \n"); a missing drawing gives drawing number -1.
int move_xhatch_to_drawing(gco_block* block, int count, int gco_id);

// What the driver lends the preparation: its error counter and limit (the pass rules) and
// its entity writer for the copies that are not annotations.
using view_annotation_writer = int (*)(const char* output_name, gco_block* block, int count,
                                       int gco_id, double scale, const gco_transform& T);
struct view_annotation_pass {
  int* write_error_count = nullptr;  // the driver's counter; null: failures are not counted
  int max_nerr = 50;
  view_annotation_writer write_entity = nullptr;  // null: such copies fail (-1)
};

// Before the drawing passes: (a) make_view_numbers_unique over the slots [0, end); its
// copies go into the slots from block->count on, the array first grown (to count + extra +
// 100 slots when too small); block->count is not raised, so later passes walk to count +
// extra. (b) Each copy: a text, dimension or cross hatch drawn by boundary graphics (graphics
// but no entity list) is moved onto its drawing; any other type goes to write_entity with
// the name, scale and T. (c) The slots [first, end) get the same three moves. Both runs
// follow the pass rules: a run stops once *write_error_count reaches max_nerr, a failure
// adds one to it when the next slot comes up, and a slot with a negative id or no header
// is skipped. [out] extra_count: the copies placed. Returns the status of the last step (0
// when none ran); -1 with nothing changed when the block cannot hold the copies.
int prepare_view_annotations(const char* output_name, int first, int end, double scale,
                             const gco_transform& T, int* extra_count, gco_block* block,
                             const view_annotation_pass& pass);

// The copies become slots of the block (count raised by extra), so that freeing the block
// frees them. The driver calls this once at its end. 0, or -1 when they do not fit.
int adopt_view_annotation_copies(gco_block* block, int extra);
