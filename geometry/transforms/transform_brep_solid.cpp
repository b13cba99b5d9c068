/*
 * Derives scale, rotation and determinant from M, then moves the solid; a refused scale returns
 * before the block is used.
 */
#include "geometry/transforms/transform_brep_solid.h"

#include "geometry/transforms/transform_dispatch.h"

int transform_brep_solid(gco_block* block, int /*id_count*/, const gco_transform& M, int gco_id) {
  gco_transform R;
  double s = 0.0, d = 0.0;
  if (derive_transform_values(M, &R, &s, &d) != 0) return -1;
  return transform_bsolid(block, gco_id, M, R, s, d);
}
