/*
 * Computes volume, area and centre for a design or detail and keeps them as a mass-property
 * attribute. apply_detail_valprops_rd gathers the solids, switches to a temporary absolute work
 * coordinate system, has the values computed and then, for a detail that contains dittos, stores a
 * sum over the detail's members instead. That sum is a recursion between detail_props and
 * ditto_props: a detail adds up in its own frame, and a ditto maps the finished centre into its
 * parent's frame on the way back. The sum reads the attributes the solids already carry, so those
 * must be in place before it runs.
 */
#include "dbio/src/UG/RD_UG/attributes/ug_valprops_rd.h"

#include <new>
#include <set>
#include <vector>

#include "dbio/src/UG/RD_UG/attributes/ug_mprops_attrs.h"
#include "dbio/src/UG/RD_UG/attributes/ug_user_attrs.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/solids/ug_mass_props.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/typed_attributes.h"
#include "geometry/blocks/mass_properties.h"
#include "platform/nxopen/uf.h"

int ug_valprops_alloc_fault = 0;

namespace {

constexpr int kBodyRoom = 50;
const char* const kMemoryWarning = "Warning - Unable to process Val Props due to memory loss\n";

// Gives -1 for a slot that is absent or lacks a header or record, so a caller that has matched a
// type can use the record without a null check.
int type_of(gco_block* block, int gco_id) {
  gco_slot* s = gco_slot_at(block, gco_id);
  return s && s->header && s->record ? static_cast<signed char>(s->header->type) : -1;
}

// The test counter is counted down here: a value of 2 lets one call pass and makes the second
// throw, after which it stays at 0.
void reserve_bodies(std::vector<tag_t>* list) {
  if (ug_valprops_alloc_fault > 0 && --ug_valprops_alloc_fault == 0) throw std::bad_alloc();
  list->reserve(kBodyRoom);
}

// p M + T of a centre.
void map_point(const gco_transform& t, const double in[3], double out[3]) {
  for (int j = 0; j < 3; ++j)
    out[j] = in[0] * t.m[0][j] + in[1] * t.m[1][j] + in[2] * t.m[2][j] + t.t[j];
}

// Only the matrix is scaled; the translation is copied as it is. With an identity rotation, scale
// 2 and translation (10, 0, 0), the point (1, 0, 0) goes to (12, 0, 0).
gco_transform ditto_transform(const gco::ditto* d, double scale) {
  gco_transform t;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) t.m[i][j] = scale * d->transform[3 * i + j];
    t.t[i] = d->transform[9 + i];
  }
  return t;
}

void ditto_props(gco_block* block, int ditto_id, ug_props_rec* record, const gco_transform& v,
                 std::set<int>* path);

// Volumes and areas add directly, centres as volume-weighted moments. Volume 2 at x = 1 and volume
// 6 at x = 5 give the moment 2 + 30 = 32 and the centre 32 / 8 = 4. path holds the details that
// are open between the starting detail and this one.
void detail_props(gco_block* block, int detail_id, ug_props_rec* record, int mode,
                  const gco_transform& t, std::set<int>* path) {
  if (type_of(block, detail_id) != GCO_DETAIL) return;
  if (!path->insert(detail_id).second) {
    progress_error("Error - cyclic ditto of detail %d\n", detail_id);
    return;
  }
  const auto* d = static_cast<const gco::detail*>(gco_slot_at(block, detail_id)->record);
  double vol = 0.0, area = 0.0, moment[3] = {0, 0, 0};
  for (int k = 0; d->ent_ids && k < d->num_ents; ++k) {
    const int m = d->ent_ids[k];
    const int type = type_of(block, m);
    if (type == GCO_BSOLID) {
      int index = -1;
      // A solid whose five values cannot be found or read is logged and left out, and the sum goes
      // on with the next member.
      if (find_attr_by_code(block, m, MPROPS_ATTR_CODE, &index) != 0) {
        progress_debug("Error in finding attribute for solid %d\n", m);
        continue;
      }
      double p[5] = {0, 0, 0, 0, 0};
      int n = 5;
      if (get_attr_doubles(block, m, index, &n, p) != 0 || n != 5) {
        progress_debug("Error in getting properties for solid %d\n", m);
        continue;
      }
      progress_debug("          solid %d    %f, %f,  %f, %f, %f\n", m, p[0], p[1], p[2], p[3],
                     p[4]);
      vol += p[0];
      area += p[1];
      for (int j = 0; j < 3; ++j) moment[j] += p[0] * p[2 + j];
      // The mapped centre goes to the debug line only. The moment above takes the unmapped one,
      // which keeps the sum in this detail's frame.
      double c[3];
      map_point(t, p + 2, c);
      progress_debug(" transformed solid %d, (%d)    %f, %f,  %f, %f, %f\n", m,
                     gco_slot_at(block, m)->id, p[0], p[1], c[0], c[1], c[2]);
    } else if (type == GCO_DITTO && mode == 2) {
      // The result comes back already placed in this detail's frame, so its centre can be weighted
      // just like that of a solid.
      ug_props_rec one;
      ditto_props(block, m, &one, t, path);
      const double* p = one.v;
      progress_debug("     ditto %d   %f, %f,  %f, %f, %f\n", m, p[0], p[1], p[2], p[3], p[4]);
      const auto* r = static_cast<const gco::ditto*>(gco_slot_at(block, m)->record);
      const double* x = r->transform;
      progress_debug("     transform %f  %f  %f\n", x[0], x[1], x[2]);
      progress_debug("               %f  %f  %f\n", x[3], x[4], x[5]);
      progress_debug("               %f  %f  %f\n", x[6], x[7], x[8]);
      progress_debug("               %f  %f  %f\n", x[9], x[10], x[11]);
      vol += p[0];
      area += p[1];
      for (int j = 0; j < 3; ++j) moment[j] += p[0] * p[2 + j];
    }
  }
  // Taking the detail off the path lets two sibling dittos of one detail both count; only a detail
  // nested inside itself is refused.
  path->erase(detail_id);
  // What record held on entry joins as one more weighted member. This has to run before the volume
  // is added, since the old volume is the weight. If the total volume is not positive, the centre
  // stays as it was.
  for (int j = 0; j < 3; ++j) moment[j] += record->v[0] * record->v[2 + j];
  record->v[0] += vol;
  record->v[1] += area;
  if (record->v[0] > 0.0)
    for (int j = 0; j < 3; ++j) record->v[2 + j] = moment[j] / record->v[0];
}

void ditto_props(gco_block* block, int ditto_id, ug_props_rec* record, const gco_transform& v,
                 std::set<int>* path) {
  *record = ug_props_rec{};
  if (type_of(block, ditto_id) != GCO_DITTO) return;
  const auto* d = static_cast<const gco::ditto*>(gco_slot_at(block, ditto_id)->record);
  const gco_transform dt = ditto_transform(d, 1.0);
  // Points are row vectors, so the ditto's matrix stands left of the parent's and its translation
  // is sent through v. The chained transform serves the debug lines further down; the centre
  // itself is mapped one level at a time at the end.
  gco_transform c;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      c.m[i][j] = dt.m[i][0] * v.m[0][j] + dt.m[i][1] * v.m[1][j] + dt.m[i][2] * v.m[2][j];
  map_point(v, dt.t, c.t);
  ug_props_rec p;
  detail_props(block, d->detail_id, &p, 2, c, path);
  record->v[0] = p.v[0];
  record->v[1] = p.v[1];
  map_point(ditto_transform(d, d->scale), p.v + 2, record->v + 2);
}

}  // namespace

void sum_detail_props(gco_block* block, int detail_id, ug_props_rec* record, int mode,
                      const gco_transform& t) {
  std::set<int> path;
  detail_props(block, detail_id, record, mode, t, &path);
}

void compute_ditto_props(gco_block* block, int ditto_id, ug_props_rec* record, int /*mode*/,
                         const gco_transform& v) {
  std::set<int> path;
  ditto_props(block, ditto_id, record, v, &path);
}

int apply_detail_valprops_rd(tag_t part, gco_block* block, int gco_id, int n,
                             const tag_t* bodies) {
  progress_log.debug = 1;
  std::vector<tag_t> list;
  try {
    reserve_bodies(&list);
  } catch (const std::bad_alloc&) {
    run_status.read_warning = 1;
    progress_warn("%s", kMemoryWarning);
    return -1;
  }
  tag_t old_wcs = 0;
  report_uf_error("UF_CSYS_ask_wcs", UF_CSYS_ask_wcs(&old_wcs));
  if (ug_read_state.debug) {
    tag_t matrix = 0;
    double origin[3] = {0, 0, 0}, m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    report_uf_error("UF_CSYS_ask_csys_info", UF_CSYS_ask_csys_info(old_wcs, &matrix, origin));
    report_uf_error("UF_CSYS_ask_matrix_values", UF_CSYS_ask_matrix_values(matrix, m));
    progress_debug("INFO : Current Csys Org = %f %f %f\n", origin[0], origin[1], origin[2]);
    progress_debug("INFO : Current Csys Matrix = %f %f %f\n", m[0], m[1], m[2]);
    progress_debug("INFO :                       %f %f %f\n", m[3], m[4], m[5]);
    progress_debug("INFO :                       %f %f %f\n", m[6], m[7], m[8]);
  }
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const double zero[3] = {0, 0, 0};
  // The csys is built on the matrix and must be the current one before the solids are measured
  // below.
  tag_t matrix = 0, csys = 0;
  report_uf_error("UF_CSYS_create_matrix", UF_CSYS_create_matrix(identity, &matrix));
  report_uf_error("UF_CSYS_create_csys", UF_CSYS_create_csys(zero, matrix, &csys));
  report_uf_error("UF_CSYS_set_wcs", UF_CSYS_set_wcs(csys));

  int status = 0;
  // The list may outgrow its reserved room while it is filled, so a failed allocation is caught
  // here as well. There is no early return, because the old work coordinate system still has to be
  // put back.
  try {
    status = collect_part_solid_bodies_ug(part, &list, n, bodies);
  } catch (const std::bad_alloc&) {
    run_status.read_warning = 1;
    progress_warn("%s", kMemoryWarning);
    status = -1;
  }
  // Dropping hidden solids lowers this count and cannot shrink the vector, so count and not
  // list.size() is what holds from here on.
  int count = static_cast<int>(list.size());
  if (status == 0 && n == -1) drop_invisible_solids(part, &count, list.data(), n);
  if (status == 0 && count > 0) status = apply_mass_props(block, gco_id, count, list.data());

  // This part runs whatever the status above is and does not change it.
  const int type = type_of(block, gco_id);
  if (type == GCO_DESIGN) {
    progress_debug("apply_detail_valprops design %d  check properties\n", gco_id);
  } else if (type == GCO_DETAIL && gco_id > 0) {
    const auto* d = static_cast<const gco::detail*>(gco_slot_at(block, gco_id)->record);
    bool has_dittos = false;
    for (int k = 0; d->ent_ids && k < d->num_ents; ++k)
      if (type_of(block, d->ent_ids[k]) == GCO_DITTO) has_dittos = true;
    progress_debug("apply_detail_valprops detail %d  check properties\n", gco_id);
    ug_props_rec rec;
    sum_detail_props(block, gco_id, &rec, 2, gco_transform{});
    const double* p = rec.v;
    progress_debug("             %f, %f,  %f, %f, %f\n", p[0], p[1], p[2], p[3], p[4]);
    progress_debug("apply_detail_valprops detail %d  end\n", gco_id);
    // Without dittos the values from apply_mass_props stand. With them the sum over the members
    // overwrites the attribute, or creates it when there is none.
    if (has_dittos) {
      int index = -1;
      if (find_attr_by_code(block, gco_id, MPROPS_ATTR_CODE, &index) != 0) {
        add_double_attribute_u(block, gco_id, MPROPS_ATTR_CODE, "MPROPS", 5, p);
      } else {
        double old[5] = {0, 0, 0, 0, 0};
        int k = 5;
        get_attr_doubles(block, gco_id, index, &k, old);
        for (int j = 2; j < 5; ++j) progress_info("Reset props from %f to %f\n", old[j], p[j]);
        set_attribute_doubles(block, gco_id, index, 5, p);
      }
    }
  }

  // The old system becomes current again first, so that the csys being deleted is no longer the
  // work coordinate system.
  report_uf_error("UF_CSYS_set_wcs", UF_CSYS_set_wcs(old_wcs));
  report_uf_error("UF_OBJ_delete_object", UF_OBJ_delete_object(csys));
  progress_log.debug = 0;
  return status;
}
