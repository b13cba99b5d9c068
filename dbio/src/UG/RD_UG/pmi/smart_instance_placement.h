#pragma once
// The placement half of a smart model instance's read: the extents of its text box in the
// annotation plane, an optional turn of the NX annotation into the first view that shows
// it, associativity, the text block's orientation and origin, and the leader drawn from the
// text to the attachment point. A 3 x 3 matrix is nine doubles by rows (X, Y, Z axes).

#include "gco/block.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/uf_types.h"

// What the content half hands over, and what the placement finds.
struct smart_instance_placement {
  tag_t tag = 0;
  int success = 0;              // the content half made a record
  int text_index = 0;           // the product text block
  double stubb_size = 0.0;
  double arrow_size = -1.0;
  int leader_orientation = -1;  // 1 from the left, 2 from the right, -1 not read
  int arrow_line_font = 0;      // 'Arrow Line 1 Font'
  int display_instance = 0;
  double matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // the annotation's, as the box was taken
  int box_read = 0;
  double box_corner[3] = {0, 0, 0};  // upper-left, model
  double box_length = 0.0;
  double box_height = 0.0;
  int extents_computed = 0;
  double extents[8] = {0, 0, 0, 0, 0, 0, 0, 0};  // lower-left, lower-right, upper-left, upper-right
  int arrow_read = 0;
  double arrow_point[3] = {0, 0, 0};  // model
  int reoriented = 0;
  double view_matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // the first view's
  double reorient_origin[3] = {0, 0, 0};                // the origin asked while turning
};

// [out] extents: the corners of a text box (upper-left corner in model coordinates, length,
// height) in the plane of matrix m, x and y. A non-zero angle (degrees) turns the box about
// its upper-left corner, which stays. 0, or -1 when the turn could not be made (the box is
// left unturned).
int smart_box_extents(const double m[9], const double upper_left[3], double length, double height,
                      double angle, double extents[8]);

// Takes each corner (in the plane of m at height z) back to model space and into the plane
// of v, then swaps the lower and upper pairs when lower-left lies above upper-left, and the
// left and right pairs when lower-left lies right of lower-right. 1 when a pair was
// swapped, else 0.
int reorient_smart_extents(double extents[8], const double m[9], const double v[9], double z);

// Placement of the record `d` (may be null) of slot `gco_id`: with p->success the display
// instance, extents, re-orientation (orient_pmi_in_view), associativity, arrow point, text
// orientation and the extents attribute; in every call the text origin. Always 0.
int place_smart_model_instance(smart_instance_placement* p, gco::dimension2* d, gco_block* block, int gco_id);

// The leader once the detail reader has run: only with an arrow point and no leader line
// in the record. Without extents the corner leader; with extents and no leader orientation
// the side of the arrow point; with an orientation none. 0, or -1 when a leader was due and
// could not be drawn.
int add_smart_instance_leader(smart_instance_placement* p, gco::dimension2* d, gco_block* block, int gco_id);
