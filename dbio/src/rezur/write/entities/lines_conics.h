#pragma once
// GCO strings (type 3) and conics (type 2) as REZUR lines (3), strings (70), arcs (5) and
// conics (6). Every writer takes (gco id, block, slot count, out C4X id) and returns 0, or
// -1 with *c4x_id untouched; they write into c4x_current_part.

struct gco_block;

namespace rezur_write {

// A string of one section of exactly two points: dw_line_4x; any other: dw_string_4x.
int WR_string_4x(int gco_id, gco_block* block, int count, int* c4x_id);
// Kind 'a': dw_arc_4x; any other kind: dw_conic_4x.
int WR_conic_4x(int gco_id, gco_block* block, int count, int* c4x_id);

// The two points of the first section (type 3, matrix record 1).
int dw_line_4x(int gco_id, gco_block* block, int count, int* c4x_id);
// One point sub-record per section, in order (type 70, matrix record 1).
int dw_string_4x(int gco_id, gco_block* block, int count, int* c4x_id);
// Centre, radius and angles; the orientation's matrix record (found or appended), whose
// use count rises by one after the close (type 5).
int dw_arc_4x(int gco_id, gco_block* block, int count, int* c4x_id);
// Kind code (ellipse 2, hyperbola 3, parabola 4), angles, vertex, sizes (a parabola's
// second 0) and theta, with the orientation's matrix record as for arcs (type 6). -1
// before anything is written for another kind.
int dw_conic_4x(int gco_id, gco_block* block, int count, int* c4x_id);

}  // namespace rezur_write
