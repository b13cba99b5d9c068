#pragma once
// Small pieces the feature reference and trim searches share: checked access to a
// primitive's feature info, millimetre constants in model units, face ordering and the
// end-of-search list deletion.

#include <cmath>
#include <utility>
#include <vector>

#include "gco/block.h"
#include "gco/records/feature_info.h"
#include "gco/records/psol.h"
#include "platform/nxopen/uf_types.h"

namespace ugfeat {

// Millimetres in model units.
double mm(double v);
// The run's feature diagnostics switch.
bool diags();

// The psol of slot prim_id (null when the slot holds none) and the feature info at the head
// of its sub-record (null for kinds without one).
gco::psol* psol_at(gco_block* block, int prim_id);
gco::feature_info* feature_of(gco::psol* p);

// The header type of slot id when it holds a record, else -1.
int type_at(gco_block* block, int id);

// The references of a face search: the limit entities when there are any, else the faces.
void reference_ids(const gco::feature_info* f, int* n, const int32_t** ids);

// Entries ordered by distance, ascending, by exchange: k over all but the last, j after k,
// swapped when d_k > d_j (equal distances keep their order).
void exchange_sort(std::vector<std::pair<tag_t, double>>& v);

// The n faces of list `all`, each with the distance from its box centre to the nearest of
// `centres`, ordered by exchange_sort. 0, or the failing NX status (reported).
int faces_by_centre_distance(nx_list_p all, int n, const std::vector<std::vector<double>>& centres,
                             std::vector<std::pair<tag_t, double>>* out);

// A body, or the body of a feature (tag type 205). 0 with the body; -1 after "ERROR : solid
// tag %d is invalid for feature\n" for anything else; the failing NX status.
int solid_of(tag_t tag, tag_t* body);

// The smallest distance from `from` to the points of the intersections (freed here), or
// `none` when there is none.
double nearest_intersection(const double from[3], int n, nx_intersect_info* info, double none);

// Deletes the list when there is one; a failure is reported under `text` only.
void delete_list_reported(nx_list_p* list, const char* text);

inline double dist3(const double a[3], const double b[3]) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

}  // namespace ugfeat
