// Check-data passes run at the end of a REZUR part: mass properties of solids and check
// points of surfaces and curves, stored as attributes so that a GCO file written later
// carries them.
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attribute_codes.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/facet_services.h"
#include "gco/file_writer.h"
#include "gco/records/detail.h"
#include "gco/typed_attributes.h"

namespace {

constexpr int32_t kMpropsCode = 80001;

bool is_checked_surface(int type) {
  return (type >= GCO_PSURFACE && type <= GCO_RSURFACE) || type == GCO_PLANE ||
         (type >= GCO_CYLINDER && type <= GCO_TORUS);
}

bool is_checked_curve(int type) {
  return type == GCO_CONIC || type == GCO_STRING || type == GCO_PCURVE;
}

int slot_type(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  return s && s->header ? (int)s->header->type : -1;
}

// The member ids of a detail that lie inside the block; members outside it are reported
// and passed over.
std::vector<int> detail_members(gco_block* block, int detail_id) {
  std::vector<int> ids;
  const gco_slot& s = block->slots[detail_id];
  const auto* d = static_cast<const gco::detail*>(s.record);
  if (!d || (d->rec_type != GCO_DETAIL && d->rec_type != GCO_GROUP)) {
    progress_error("Error - detail %d has no member record\n", detail_id);
    return ids;
  }
  if (d->num_ents > 0 && !d->ent_ids) {
    progress_error("Error - detail %d has no member list\n", detail_id);
    return ids;
  }
  for (int k = 0; k < d->num_ents; ++k) {
    const int m = d->ent_ids[k];
    if (!gco_slot_at(block, m)) {
      progress_error("Error - member %d of detail %d is not in the block\n", m, detail_id);
      continue;
    }
    ids.push_back(m);
  }
  return ids;
}

bool has_facet_points(gco_block* block, int id) {
  return has_attr_code(block, id, ATTR_CODE_FACET_POINT) == -2;
}

int count_facet_points(gco_block* block, int id) {
  int n = 0;
  for (int index = -1; find_next_attribute(block, id, ATTR_CODE_FACET_POINT, &index) == 0;) ++n;
  return n;
}

// A recomputation replaces the entity's check points: the facetting appends the new ones,
// and the old ones go only once new ones are there, so a failure keeps what there was.
void recompute_facet_points(gco_block* block, int id, int (*make)(gco_block*, int)) {
  const int before = count_facet_points(block, id);
  if (make(block, id) != 0 || count_facet_points(block, id) <= before) return;
  for (int k = 0; k < before; ++k) {
    int index = -1;
    if (find_attr_by_code(block, id, ATTR_CODE_FACET_POINT, &index) != 0 ||
        delete_attribute(block, id, index) != 0)
      return;
  }
}

}  // namespace

int add_solid_mass_properties(gco_block* block) {
  if (!block || !block->slots) return 0;
  const double saved_tol = brep_options.surface_facet_tol;
  raise_surface_facet_tol();
  if (ps_bridge_options.mprops_tol > 0.0) brep_options.surface_facet_tol = ps_bridge_options.mprops_tol;
  for (int i = 0; i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    // Open solids (type 27) are not measured.
    if (!s.header || s.id < 0 || s.header->type != GCO_BSOLID) continue;
    if (has_attr_code(block, i, kMpropsCode) == -2) continue;
    double mprops[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
    if (compute_solid_mass_properties(block, i, mprops) != 0) {
      progress_error("Error: Unable to calc mprops for solid gco %d\n", i);
      continue;
    }
    add_double_attribute_u(block, i, kMpropsCode, "MPROPS", 5, mprops);
  }
  brep_options.surface_facet_tol = saved_tol;
  return 0;
}

int add_surface_check_points(gco_block* block) {
  if (!brep_options.surf_check || !block || !block->slots) return 0;
  for (int i = 0; i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    if (!s.header) continue;
    const int type = s.header->type;
    if (is_checked_surface(type) && s.header->subordinate == 'n' && has_facet_points(block, i)) {
      recompute_facet_points(block, i, make_surface_check_points);
    } else if (type == GCO_FACE && has_facet_points(block, i)) {
      recompute_facet_points(block, i, make_face_check_points);
    } else if (type == GCO_DETAIL) {
      // Members count whatever their subordinate flag.
      for (int m : detail_members(block, i))
        if (is_checked_surface(slot_type(block, m)) && has_facet_points(block, m))
          recompute_facet_points(block, m, make_surface_check_points);
    }
  }
  return 0;
}

int add_curve_check_points(gco_block* block) {
  if (!block || !block->slots) return 0;
  for (int i = 0; i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    if (!s.header) continue;
    const int type = s.header->type;
    if (is_checked_curve(type) && s.header->subordinate == 'n') {
      make_curve_check_points(block, i);
    } else if (type == GCO_EDGE) {
      make_edge_check_points(block, i);
    } else if (type == GCO_DETAIL) {
      for (int m : detail_members(block, i))
        if (is_checked_curve(slot_type(block, m))) make_curve_check_points(block, m);
    }
  }
  return 0;
}
