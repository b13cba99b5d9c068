#pragma once
// Angular dimensions: NX needs two straight objects and the right pair of their ends, so
// datums are made lines where needed and the end combinations are tried in turn, each
// created dimension checked against the GCO one.

#include "gco/block.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/uf_drafting.h"

// One end combination: tag and modifier for datum object 0, then for datum object 1.
struct datum_try {
  tag_t tag0 = NULL_TAG;
  int mod0 = 0;
  tag_t tag1 = NULL_TAG;
  int mod1 = 0;
};

// The eight tries of objects[0] and objects[1]: as given, swapped, then with one or both
// ends flipped (1 <-> 2, anything else -> 1).
void build_angular_datum_tries(datum_try tries[8], const nx_drf_object* objects);
// Try i into the two objects: tag and modifier of each; view tags and kinds stay.
void apply_datum_try(int i, const datum_try* tries, nx_drf_object* object0,
                     nx_drf_object* object1);
// Debug lines of a datum object.
void print_datum_object_ug(const nx_drf_object* object);

// With a dimension arc (first graphic of type 0, sub_type 1, radius not negative): the
// distance of origin (x, y) from its centre; with a leader and that distance off the radius
// by more than a tenth, origin moves along its ray to the mean of radius and distance. 
// Without an arc out_text_distance and origin stay.
void adjust_angular_text_origin(const gco::dimension2* dim, double origin[3],
                                double* out_text_distance);

// The NX angular dimension of dim between the datums of objects 0 and 1 (datum_ids: their
// GCO ids; drawing: the drawing's GCO id or -1): datums that are neither NX lines nor linear
// edges become blanked lines "ENT<tag>" through the first two points of their string or
// straightened pcurve; angle kind 2 above 180 degrees. The tries run until one passes its
// check; one failing the radius or arrow test is kept as a candidate when its measure is
// the smallest so far, and is deleted at the end unless QVL_IGNORE_ANGDIM_TOL (KWQ mode).
// 0 with out_tag, -1 (out_tag 0, no dimension left) otherwise.
int create_angular_dimension2_ug(gco_block* block, const gco::dimension2* dim, int drawing,
                                 int value_index, double origin[3], const nx_drf_text* text,
                                 const int* datum_ids, nx_drf_object* objects, tag_t* out_tag);
