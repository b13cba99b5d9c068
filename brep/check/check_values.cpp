// Check-result attribute writers.

#include "brep/check/check_values.h"

#include <algorithm>

#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/vertex.h"
#include "gco/typed_attributes.h"
#include "geometry/curves/curve_projection.h"

namespace {

template <class T>
T* record_of(gco_block* block, int id, int type) {
  gco_slot* s = gco_slot_at(block, id);
  if (!s || !s->header || s->header->type != type || !s->record) return nullptr;
  return static_cast<T*>(s->record);
}

}  // namespace

const char* check_attr_name(int code) {
  switch (code) {
    case CHECK_EDGE_TOL: return "EDGE_TOL";
    case CHECK_VERTEX_TOL: return "VERTEX_TOL";
    case CHECK_FACE_EDGE_TOL: return "FACE_EDGE_TOL";
    case CHECK_VERTEX_CURVE_TOL: return "VERTEX_CURVE_TOL";
    case CHECK_EDGE_CURVE_LENGTH: return "EDGE_CURVE_LENGTH";
    case CHECK_FACE_EDGE_ANGLES: return "FACE_EDGE_ANGLES";
    case CHECK_FACE_SLIVER_WIDTH: return "FACE_SLIVER_WIDTH";
    case CHECK_FACE_EDGE_EDGE_WIDTH: return "FACE_EDGE_EDGE_WIDTH";
    case CHECK_FACE_SELF_INTERSECT: return "FACE_SELF_INTERSECT";
    case CHECK_FACE_MIN_WIDTH: return "FACE_MIN_WIDTH";
    case CHECK_FACE_SPLIT_DOMAINS: return "FACE_SPLIT_DOMAINS";
    case CHECK_EDGE_TYPE_AND_FORM: return "EDGE_TYPE_AND_FORM";
    default: return "";
  }
}

int attach_check_doubles(gco_block* block, int id, int code, int n, const double* values) {
  if (!gco_slot_at(block, id)) return -1;
  return add_double_attribute_u(block, id, code, check_attr_name(code), n, values) == 0 ? 0 : -1;
}

int attach_edge_tol(gco_block* block, edge_data* entry) {
  const double g = std::max(std::max(entry->gap1, 0.0), entry->gap2);
  if (g > entry->face_gap) entry->face_gap = g;
  const double v = 1.02 * g;
  return attach_check_doubles(block, entry->edge, CHECK_EDGE_TOL, 1, &v);
}

int attach_face_edge_tol(gco_block* block, const edge_data& entry) {
  gco::edge* e = record_of<gco::edge>(block, entry.edge, GCO_EDGE);
  if (!e) return -1;
  if (e->nface <= 1) return 0;
  const double v = 1.02 * entry.face_gap;
  return attach_check_doubles(block, entry.edge, CHECK_FACE_EDGE_TOL, 1, &v);
}

void vertex_tol_value(gco_block* block, const std::vector<vertex_data>& vertices, int index,
                      const std::vector<edge_data>& edges, double* value) {
  double v = 0.0;
  const vertex_data& vd = vertices[index];
  gco::vertex* vr = record_of<gco::vertex>(block, vd.vertex, GCO_VERTEX);
  for (int k = 0; k < vd.nsurf && k < (int)vd.gaps.size(); ++k) {
    v = std::max(v, vd.gaps[k]);
    const int e = k < (int)vd.edges.size() ? vd.edges[k] : -1;
    if (e < 0 || e >= (int)edges.size()) {
      progress_debug("ERROR : vertex_data[%d].edges[%d] = %d\n", index, k, e);
      continue;
    }
    gco::edge* er = record_of<gco::edge>(block, edges[e].edge, GCO_EDGE);
    gco_slot* cs = er ? gco_slot_at(block, er->curvid) : nullptr;
    if (!vr || !cs || !cs->header || !cs->record) continue;
    double foot[3], t = 0, dist = 0;
    if (project_point_curve_data(cs->record, cs->header->type, vr->org,
                                 1e-6 / run_options.units_factor, foot, &t, &dist) == 0)
      v = std::max(v, dist);
  }
  *value = 1.02 * v;
}

int attach_vertex_tol(gco_block* block, const std::vector<vertex_data>& vertices, int index,
                      const std::vector<edge_data>& edges) {
  if (index < 0 || index >= (int)vertices.size()) return -1;
  double v = 0.0;
  vertex_tol_value(block, vertices, index, edges, &v);
  return attach_check_doubles(block, vertices[index].vertex, CHECK_VERTEX_TOL, 1, &v);
}
