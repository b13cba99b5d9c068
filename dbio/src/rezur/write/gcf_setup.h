#pragma once
// Setting up the drawings and views of the part being written: which views each drawing
// gets and, in one sweep, the graphics index numbers of every drawing and view record.

#include "dbio/src/rezur/write/gcf_data.h"

struct gco_block;

namespace rezur_write {

// Most views a REZUR drawing holds; further views of a drawing are left out.
constexpr int kMaxViewsPerDrawing = 240;

// Builds the record from the first count slots of the block and makes it current (a
// record current before is freed). 0, or -1 when memory runs out (no record current then).
int setup_gcf_data_4x(gco_block* block, int count);
// Frees the current record; none is current afterwards.
void c4x_free_gcf_data();

}  // namespace rezur_write
