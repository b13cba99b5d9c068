#pragma once
// Hatch entities (REZUR type 31): a GCO cross hatch with its spacing, angle, lines and, when
// every boundary entity is in the block and written, the links both ways to them; and the
// hatch pattern of a dimension2 (dim_type 17), spacing and angle taken from its lines.

struct gco_block;

namespace rezur_write {

// Spacing and angle of a cross hatch of no offset from its lines (four doubles each): the
// first line longer than 1e-4 gives the angle, its neighbour's distance the spacing (10
// for one line); no such line: 10 and 1.570795.
void xhatch_spacing_4x(int nlines, const double* lines, double* spacing, double* angle);

// [out] *c4x_id (0 when nothing was written). 0 or -1; a record with neither lines nor
// boundary entities and a pattern that gives no direction or spacing are refused silently.
int dw_xhatch_4x(int gco_id, gco_block* block, int count, int* c4x_id);
int WR_xhatch_4x(int gco_id, gco_block* block, int count, int* c4x_id);
int dw_pattern2_4x(int gco_id, gco_block* block, int count, int* c4x_id);

}  // namespace rezur_write
