#pragma once
// Small builders for the block operation tests.
#include "gco/block.h"
#include "gco/records/string.h"

namespace blockops {
// Appends a deleted slot (id -999, nothing owned). Returns its GCO id.
int add_removed_slot(gco_block* block);
// A two-point string from (x0, y0, z0) to (x1, y1, z1).
gco::string* make_line(double x0, double y0, double z0, double x1, double y1, double z1);
// Appends a standalone point at (x, y, z); returns its id.
int add_point(gco_block* block, double x, double y, double z, char subordinate = 'n');
// Appends a detail with the given members (subordinate 'n') and the TAG text; returns its id.
int add_detail(gco_block* block, const int* members, int n, const char* tag);
// Appends a ditto of the detail at scale s with the identity matrix and translation t.
int add_ditto(gco_block* block, int detail, double s, double tx, double ty, double tz,
              char subordinate = 'n');
}  // namespace blockops
