#pragma once
// Volume, surface area and centroid of a B-rep solid from its facets: the divergence
// theorem summed over the triangles of its faces. The solid is copied and moved to lie
// about the origin while the sums are taken (large offsets would swamp the products), then
// the centroid is moved back. Lengths are in the block's units; the facets follow the run's
// surface facet tolerance. Messages go to the error printer.

#include <vector>

#include "gco/block.h"
#include "gco/facet_services.h"

// Stored as the MPROPS attribute in this order: volume, area, centroid x, y, z.
struct facet_mass_props {
  double volume = 0.0;
  double area = 0.0;
  double centroid[3] = {0.0, 0.0, 0.0};
};

// Mass properties of the B-rep or open solid solid_id, every face facetted with
// facet_brep_face on a copy of the solid (the block is only read). [out] *result. Returns
// 0; -1 (*result untouched) when the solid cannot be copied ("Error: Unable to copy given
// Solid to lgco_block\n"), memory runs out, a face cannot be facetted or gives no facets
// ("Error in processing face %d of solid %d\n"), or the facets enclose a volume not above
// 1e-12 of their bounding box's (no centroid then).
int facetted_mass_properties(gco_block* block, int solid_id, facet_mass_props* result);

// Sums over every facet of the records (the first three point indices of each facet's
// loop; facets with an index outside their record's points are passed over): volume, area
// and centroid. The volume's sign follows the facets' orientation; with zero volume the
// centroid is not a number. [out] *result. Returns 0.
int facet_mass_properties(const std::vector<face_facet_data>& records, facet_mass_props* result);

// [out] *f1 = w0 + w1 + w2, *f2 = w0 w0 + (w0 + w1) w1 + w2 f1: the sums of one coordinate
// of a triangle's corners that its volume and first-moment integrals need.
void mass_subexpressions(double w0, double w1, double w2, double* f1, double* f2);
