/*
 * Gives feature code guarded access to a primitive's record, ranks faces by distance, finds the
 * body behind a tag and cleans up NX lists. The ranking asks NX for each face's bounding box,
 * measures from the box centre with dist3 and orders the pairs with exchange_sort. Failing NX
 * calls are mostly reported through report_uf_error and handed back as the status. No state is
 * kept here; only the run and write options are read.
 */
#include "dbio/src/UG/features/feature_common.h"

#include <algorithm>

#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/slot_access.h"
#include "platform/nxopen/uf_bodies.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_session.h"

namespace ugfeat {

// With a factor of 25.4, 2.54 becomes 0.1. A zero or negative factor leaves the value as it is,
// which also avoids a division by zero.
double mm(double v) {
  const double f = run_options.units_factor;
  return f > 0.0 ? v / f : v;
}

bool diags() { return write_options.feat_diags != 0; }

gco::psol* psol_at(gco_block* block, int prim_id) {
  return gco_record_of<gco::psol>(block, prim_id, GCO_PSOL);
}

gco::feature_info* feature_of(gco::psol* p) {
  // Kinds 10, 14 and 15 must be turned away before the cast below, which would read their first
  // bytes as a pointer.
  if (!p || !p->prim || p->kind == 10 || p->kind == 14 || p->kind == 15) return nullptr;
  // Every sub-record holds its feature info first.
  return *static_cast<gco::feature_info**>(p->prim);
}

int type_at(gco_block* block, int id) { return gco_slot_type(block, id); }

void reference_ids(const gco::feature_info* f, int* n, const int32_t** ids) {
  *n = 0;
  *ids = nullptr;
  if (!f) return;
  // A positive count with a null array falls through to the base faces. The ids returned still
  // belong to the record.
  if (f->n_faces >= 1 && f->face_ids) {
    *n = f->n_faces;
    *ids = f->face_ids;
  } else if (f->n_base_faces >= 1 && f->base_face_ids) {
    *n = f->n_base_faces;
    *ids = f->base_face_ids;
  }
}

void exchange_sort(std::vector<std::pair<tag_t, double>>& v) {
  const size_t n = v.size();
  // 3, 1, 2 becomes 1, 3, 2 and then 1, 2, 3. Writing k + 1 < n instead of k < n - 1 keeps an
  // empty vector from wrapping the unsigned size.
  for (size_t k = 0; k + 1 < n; ++k)
    for (size_t j = k + 1; j < n; ++j)
      if (v[k].second > v[j].second) std::swap(v[k], v[j]);
}

int faces_by_centre_distance(nx_list_p all, int n, const std::vector<std::vector<double>>& centres,
                             std::vector<std::pair<tag_t, double>>* out) {
  out->clear();
  for (int i = 0; i < n; ++i) {
    tag_t face = 0;
    if (int s = UF_MODL_ask_list_item(all, i, &face)) return report_uf_error("Failure to ask body face type list item", s);
    double box[6];
    if (int s = UF_MODL_ask_bounding_box(face, box)) return report_uf_error("Failure to ask body face bounding box", s);
    const double c[3] = {(box[0] + box[3]) / 2, (box[1] + box[4]) / 2, (box[2] + box[5]) / 2};
    // Without centres every face keeps 1e20.
    double best = 1e20;
    for (const auto& r : centres) best = std::min(best, dist3(c, r.data()));
    out->emplace_back(face, best);
  }
  exchange_sort(*out);
  return 0;
}

int solid_of(tag_t tag, tag_t* body) {
  *body = 0;
  int type = 0, subtype = 0;
  // A failed type query ends in the same error as a tag of the wrong type.
  if (UF_OBJ_ask_type_and_subtype(tag, &type, &subtype) == 0) {
    if (type == UF_feature_type) {
      tag_t b = 0;
      if (int s = UF_MODL_ask_feat_body(tag, &b)) return report_uf_error("Failure to ask feature body", s);
      *body = b;
      return 0;
    }
    if (type == UF_solid_type && subtype == UF_solid_body_subtype) {
      *body = tag;
      return 0;
    }
  }
  progress_error("ERROR : solid tag %d is invalid for feature\n", static_cast<int>(tag));
  return -1;
}

double nearest_intersection(const double from[3], int n, nx_intersect_info* info, double none) {
  // none is also an upper limit: with none = 5, a point at distance 7 still gives 5.
  double best = none;
  for (int i = 0; info && i < n; ++i) {
    const double d = dist3(from, info[i].point);
    if (d < best) best = d;
  }
  if (info) UF_free(info);
  return best;
}

void delete_list_reported(nx_list_p* list, const char* text) {
  if (!*list) return;
  // The pointer is cleared even after a failure, so calling this again on the same list does
  // nothing.
  report_uf_error(text, UF_MODL_delete_list(list));
  *list = nullptr;
}

}  // namespace ugfeat
