#include "dbio/src/UG/RD_UG/attributes/ug_mprops_attrs.h"

#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "dbio/src/UG/RD_UG/attributes/ug_valprops_rd.h"
#include "dbio/src/UG/solids/ug_mass_props.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/typed_attributes.h"
#include "geometry/blocks/mass_properties.h"
#include "platform/nxopen/uf.h"

int ug_ditto_valprops_alloc_fault = 0;

namespace {

constexpr int kSolidList = 50;
constexpr double kNearZero = 1e-11;
constexpr double kCentreTol = 0.001;

bool debugging() { return std::getenv("QVL_DEBUG") != nullptr; }

int type_of(gco_block* block, int gco_id) {
  gco_slot* s = gco_slot_at(block, gco_id);
  return s && s->header && s->record ? s->header->type : -1;
}

int add_mprops(gco_block* block, int gco_id, const double v[5]) {
  return add_double_attribute_u(block, gco_id, MPROPS_ATTR_CODE, "MPROPS", 5, v);
}

// The mass values of one computation.
int ask_mass(const tag_t* bodies, int n, int units, double accuracy, double out[47]) {
  const double acc[11] = {accuracy, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  double stats[13];
  return UF_MODL_ask_mass_props_3d(bodies, n, 1, units, 0.0, 1, acc, out, stats);
}

bool any_above(const double v[47]) {
  for (int k = 0; k < 5; ++k)
    if (v[k] > kNearZero) return true;
  return false;
}

// A detail member B-rep solid of NX tag `body` with its MPROPS. 0 with v, else -1.
int member_mprops(gco_block* block, int detail_id, tag_t body, double v[5]) {
  if (type_of(block, detail_id) != GCO_DETAIL) return -1;
  const auto* d = static_cast<const gco::detail*>(block->slots[detail_id].record);
  for (int k = 0; d->ent_ids && k < d->num_ents; ++k) {
    const int m = d->ent_ids[k];
    if (type_of(block, m) == GCO_BSOLID && block->slots[m].id == static_cast<int>(body) &&
        get_solid_mprops(block, m, v) == 0)
      return 0;
  }
  return -1;
}

}  // namespace

int add_csg_mprops(tag_t body, int first, int limit, gco_block* block,
                   const Feature_process_list* list) {
  const Feature_process_list* e = list;
  while (e && std::abs(e->body_tag) != std::abs(static_cast<int>(body))) e = e->next;
  if (!e) return 0;
  const double* m = e->mass_props;
  if (!std::isfinite(m[0]) || !std::isfinite(m[1])) {
    progress_debug("<FEAT> - mprops for solid %d not known: no mass property attributes added\n",
                   static_cast<int>(body));
    return 0;
  }
  if (debugging()) {
    progress_debug("<FEAT> - mprops for solid %d\n", static_cast<int>(body));
    progress_debug("<FEAT> - vol = %f, area = %f\n", m[0], m[1]);
    progress_debug("<FEAT> - CofG = %f %f %f\n", m[2], m[3], m[4]);
  }
  int last = -1;
  for (int i = std::max(first, 0); i < limit; ++i)
    if (type_of(block, i) == GCO_CSOL) last = i;
  if (last < 0) {
    progress_debug("<FEAT> - Error - No CSGSOL found in gco range (%d - %d)\n", first, limit);
    progress_debug("<FEAT> -   No mass property attributes added\n");
    return 0;
  }
  add_mprops(block, last, m);
  return 0;
}

int drop_invisible_solids(tag_t part, int* count, tag_t* bodies, int selector) {
  if (selector != -1 || !count || !bodies) return 0;
  tag_t view = 0;
  report_uf_error("UF_VIEW_ask_work_view", UF_VIEW_ask_work_view(&view));
  int visible = 0;
  tag_t* objects = nullptr;
  report_uf_error("UF_VIEW_ask_visible_objects", UF_VIEW_ask_visible_objects(view, &visible, &objects));
  progress_debug("Number visible %d  Number clipped %d\n", visible, 0);
  int kept = 0;
  for (int i = 0; i < *count; ++i) {
    tag_t owner = 0;
    UF_OBJ_ask_owning_part(bodies[i], &owner);
    bool shown = owner != part;
    for (int k = 0; !shown && objects && k < visible; ++k) shown = objects[k] == bodies[i];
    if (shown)
      bodies[kept++] = bodies[i];
    else
      progress_info("Solid %d removed from mass props calc list : not visible in work view\n",
                    static_cast<int>(bodies[i]));
  }
  UF_free(objects);
  *count = kept;
  return 0;
}

int apply_mass_props(gco_block* block, int gco_id, int n, const tag_t* bodies) {
  progress_info("Apply mass props\n");
  const bool inches = std::abs(run_options.units_factor - 25.4) < 0.1;
  const int units = inches ? 1 : 4;
  const double s = inches ? 1.0 : 1000.0, s2 = s * s, s3 = s2 * s;
  double mp[47];
  int status = ask_mass(bodies, n, units, 1.0, mp);
  if (status != 0) return status;
  double group[5] = {mp[1] * s3, mp[0] * s2, mp[3] * s, mp[4] * s, mp[5] * s};
  progress_debug("For gco id %d, with %d solids, %f, %f,    %f, %f, %f\n", gco_id, n, group[0],
                 group[1], group[2], group[3], group[4]);
  double accuracy = 1.0, total_v = 0.0, total_a = 0.0, weighted[3] = {0, 0, 0};
  bool unmeasured = false;
  for (int i = 0; i < n; ++i) {
    status = ask_mass(&bodies[i], 1, units, accuracy, mp);
    if (status != 0) {
      progress_debug("     solid %d, error %d\n", i, status);
      continue;
    }
    double area = mp[0], volume = mp[1], centre[3] = {mp[3], mp[4], mp[5]};
    if (!any_above(mp)) {
      double retry[47];
      status = ask_mass(&bodies[i], 1, units, 0.95, retry);
      if (status == 0 && any_above(retry)) {
        area = retry[0];
        volume = retry[1];
        for (int k = 0; k < 3; ++k) centre[k] = retry[3 + k];
        accuracy = 0.95;
        progress_debug("Reduced accuracy values\n");
      } else {
        progress_debug("Reduced accuracy value calc failed");
        accuracy = 1.0;
        double own[5];
        if (member_mprops(block, gco_id, bodies[i], own) == 0) {
          volume = own[0] / s3;
          area = own[1] / s2;
          for (int k = 0; k < 3; ++k) centre[k] = own[2 + k] / s;
          progress_debug(" : reset from solid properties");
        } else {
          unmeasured = true;
        }
        progress_debug("\n");
      }
    }
    const double v = volume * s3, a = area * s2;
    const double c[3] = {centre[0] * s, centre[1] * s, centre[2] * s};
    progress_debug("     solid %d,  %10d     %f, %f,    %f, %f, %f\n", i,
                   static_cast<int>(bodies[i]), v, a, c[0], c[1], c[2]);
    total_v += v;
    total_a += a;
    for (int k = 0; k < 3; ++k) weighted[k] += v * c[k];
  }
  if (total_v > 0.0 && n > 1) {
    const double ic[3] = {weighted[0] / total_v, weighted[1] / total_v, weighted[2] / total_v};
    progress_debug("     all solids individual     %f, %f,    %f, %f, %f\n", total_v, total_a,
                   ic[0], ic[1], ic[2]);
    progress_debug("     all solids as group       %f, %f,    %f, %f, %f\n", group[0], group[1],
                   group[2], group[3], group[4]);
    bool apart = false;
    double d2 = 0.0;
    for (int k = 0; k < 3; ++k) {
      const double d = ic[k] - group[2 + k];
      if (std::abs(d) > kCentreTol) apart = true;
      d2 += d * d;
    }
    if (apart && !unmeasured) {
      progress_info(" replace solids as group because err = %f\n", std::sqrt(d2));
      group[0] = total_v;
      group[1] = total_a;
      for (int k = 0; k < 3; ++k) group[2 + k] = ic[k];
    }
  }
  add_mprops(block, gco_id, group);
  return status;
}

int apply_ditto_valprops_rd(tag_t occ, gco_block* block, int ditto_id) {
  std::vector<tag_t> solids;
  try {
    if (ug_ditto_valprops_alloc_fault > 0 && --ug_ditto_valprops_alloc_fault == 0)
      throw std::bad_alloc();
    solids.reserve(kSolidList);
  } catch (const std::bad_alloc&) {
    progress_warn("Warning - Unable to process Val Props due to memory loss\n");
    run_status.read_warning = 1;
    return -1;
  }
  collect_solid_bodies_ug(occ, &solids);
  int status = 0;
  if (!solids.empty())
    status = apply_mass_props(block, ditto_id, static_cast<int>(solids.size()), solids.data());
  progress_debug("apply_ditto_valprops ditto %d  check properties\n", ditto_id);
  ug_props_rec rec;
  compute_ditto_props(block, ditto_id, &rec, 1, gco_transform{});
  const double* p = rec.v;
  progress_debug("             %f, %f,  %f, %f, %f\n", p[0], p[1], p[2], p[3], p[4]);
  progress_debug("apply_ditto_valprops ditto %d  end\n", ditto_id);
  return status;
}
