#pragma once
// Test-only: GCO blocks of two runs compared entity by entity, every record field as the GCO
// field lists give them, for the round trips through NX. Header-only.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/slot_access.h"
#include "gco/tests/support/gco_read_fields.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/pcurve_inversion.h"

namespace gcocompare {

// Every live slot of a block (removed ones, id -1, are no entity), in block order by type.
inline std::map<int, std::vector<int>> live_by_type(const gco_block& b) {
  std::map<int, std::vector<int>> out;
  for (int i = 0; i < b.count; ++i)
    if (b.slots[i].header && b.slots[i].record && b.slots[i].id != -1) out[b.slots[i].header->type].push_back(i);
  return out;
}

// Whether got has every field of want: the same names, integers and texts exactly (those
// that hold slot ids only with ids), doubles within tol.
inline bool same_fields(int type, const void* want, const void* got, double tol, bool ids) {
  gcoread::fields a, b;
  if (!gcoread::record_fields(type, want, a) || !gcoread::record_fields(type, got, b)) return false;
  if (a.list.size() != b.list.size()) return false;
  for (size_t k = 0; k < a.list.size(); ++k) {
    const gcoread::field& x = a.list[k];
    const gcoread::field& y = b.list[k];
    if (x.name != y.name) return false;
    if (x.kind == 'd' && !(std::fabs(x.d - y.d) <= tol)) return false;
    if (x.kind == 's' && x.s != y.s) return false;
    if (x.kind == 'i' && ids && x.i != y.i) return false;
  }
  return true;
}

inline std::string fields_text(int type, const void* r) {
  gcoread::fields f;
  std::string s;
  if (!gcoread::record_fields(type, r, f)) return "?";
  for (const gcoread::field& x : f.list) {
    s += x.name + "=";
    char num[40];
    std::snprintf(num, sizeof num, "%.10g", x.d);
    s += x.kind == 'd' ? std::string(num) : x.kind == 's' ? x.s : std::to_string(x.i);
    s += " ";
  }
  return s;
}

// The slots of a block's open solids: their faces, the faces' surfaces, edges, edge curves
// and vertices.
inline std::set<int> open_solid_slots(gco_block& b) {
  std::set<int> out;
  std::map<int, std::vector<int>> kinds = live_by_type(b);
  for (int o : kinds[GCO_OSOLID]) {
    const gco::bsolid* sol = static_cast<const gco::bsolid*>(b.slots[o].record);
    for (int k = 0; k < bsolid_face_count(sol); ++k) {
      const gco::face* f = gco_record_of<gco::face>(&b, sol->faceid[k], GCO_FACE);
      if (!f) continue;
      out.insert({sol->faceid[k], f->surfid});
      for (int u = 0; u < face_edge_use_count(f); ++u) {
        const gco::edge* e = gco_record_of<gco::edge>(&b, f->edgeptr[u], GCO_EDGE);
        if (e) out.insert({f->edgeptr[u], e->curvid, e->vertid[0], e->vertid[1]});
      }
    }
  }
  return out;
}

// The model's geometry of b against a's, kind by kind and entity by entity in any order:
// every field of each point, curve, surface and plane, and of each solid, face, edge and
// vertex without the slot ids it holds. The entities of open solids have their listed
// conversion instead (docs/round-trips.md): as many of each kind, the same corners, and
// each edge curve of b within the kernel's precision of the edge curve of a between the
// same corners (a curve of another kind: the same fields). Doubles within tol. The count of
// those edges.
inline size_t expect_same_geometry(gco_block& a, gco_block& b, double tol = 1e-9) {
  const std::set<int> sheet_a = open_solid_slots(a), sheet_b = open_solid_slots(b);
  std::map<int, std::vector<int>> ka = live_by_type(a), kb = live_by_type(b);
  for (int type : {GCO_POINT, GCO_CONIC, GCO_STRING, GCO_PCURVE, GCO_PSURFACE, GCO_PLANE, GCO_VERTEX, GCO_EDGE,
                   GCO_FACE, GCO_BSOLID, GCO_OSOLID}) {
    std::vector<int> in_a, in_b, sheets_a, sheets_b;
    for (int i : ka[type]) (sheet_a.count(i) ? sheets_a : in_a).push_back(i);
    for (int i : kb[type]) (sheet_b.count(i) ? sheets_b : in_b).push_back(i);
    EXPECT_EQ(in_b.size(), in_a.size()) << "type " << type;
    EXPECT_EQ(sheets_b.size(), sheets_a.size()) << "type " << type << " in open solids";
    const bool ids = type < GCO_VERTEX || type > GCO_OSOLID;
    std::vector<bool> used(in_b.size(), false);
    for (int i : in_a) {
      bool found = false;
      for (size_t k = 0; k < in_b.size() && !found; ++k)
        if (!used[k] && same_fields(type, a.slots[i].record, b.slots[in_b[k]].record, tol, ids)) used[k] = found = true;
      EXPECT_TRUE(found) << "type " << type << " slot " << i << " not given back: " << fields_text(type, a.slots[i].record);
    }
    for (size_t k = 0; k < in_b.size(); ++k)
      EXPECT_TRUE(used[k]) << "type " << type << " slot " << in_b[k] << " new: " << fields_text(type, b.slots[in_b[k]].record);
  }
  // The open solids' edges, by their corners.
  auto corners_of = [](gco_block& blk, const gco::edge* e) {
    std::vector<std::vector<double>> c;
    for (int v : e->vertid) {
      const gco::vertex* vx = gco_record_of<gco::vertex>(&blk, v, GCO_VERTEX);
      if (vx) c.push_back({vx->org[0], vx->org[1], vx->org[2]});
    }
    return c;
  };
  auto near = [tol](const std::vector<std::vector<double>>& x, const std::vector<std::vector<double>>& y) {
    if (x.size() != 2 || y.size() != 2) return false;
    auto d = [](const std::vector<double>& p, const std::vector<double>& q) {
      return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
    };
    return (d(x[0], y[0]) < tol && d(x[1], y[1]) < tol) || (d(x[0], y[1]) < tol && d(x[1], y[0]) < tol);
  };
  size_t sheet_edges = 0;
  for (int eb : sheet_b) {
    const gco::edge* e = gco_record_of<gco::edge>(&b, eb, GCO_EDGE);
    if (!e) continue;
    gco::pcurve* cb = const_cast<gco::pcurve*>(gco_record_of<gco::pcurve>(&b, e->curvid, GCO_PCURVE));
    ++sheet_edges;
    if (!cb) {
      // A curve of another kind comes back as it was, but a line (a string of two points)
      // may run either way: it is its edge's two corners.
      const int t = gco_slot_type(&b, e->curvid);
      const auto* line = t == GCO_STRING ? static_cast<const gco::string*>(gco_slot_at(&b, e->curvid)->record) : nullptr;
      if (line && line->nsections == 1 && line->sections[0].npoints == 2) {
        const double* q = line->sections[0].points;
        EXPECT_TRUE(near({{q[0], q[1], q[2]}, {q[3], q[4], q[5]}}, corners_of(b, e))) << "edge " << eb;
        bool between = false;
        for (int ea : sheet_a) {
          const gco::edge* f = gco_record_of<gco::edge>(&a, ea, GCO_EDGE);
          between = between || (f && gco_slot_type(&a, f->curvid) == t && near(corners_of(a, f), corners_of(b, e)));
        }
        EXPECT_TRUE(between) << "edge " << eb << " of an open solid: no line of the first read between its corners";
        continue;
      }
      bool found = false;
      for (int ea : sheet_a) {
        const gco::edge* f = gco_record_of<gco::edge>(&a, ea, GCO_EDGE);
        found = found || (f && gco_slot_type(&a, f->curvid) == t && near(corners_of(a, f), corners_of(b, e)) &&
                          same_fields(t, gco_slot_at(&a, f->curvid)->record, gco_slot_at(&b, e->curvid)->record, tol, true));
      }
      EXPECT_TRUE(found) << "edge " << eb << " of an open solid: its curve of type " << t
                         << " is new: " << fields_text(t, gco_slot_at(&b, e->curvid)->record);
      continue;
    }
    std::vector<double> t, xyz(3 * 17);
    for (int k = 0; k < 17; ++k) t.push_back(k / 16.0);
    EXPECT_EQ(eval_pcurve_points(cb, 17, t.data(), 1, xyz.data()), 0);
    double best = 1e300;
    for (int ea : sheet_a) {
      const gco::edge* f = gco_record_of<gco::edge>(&a, ea, GCO_EDGE);
      if (!f || !near(corners_of(a, f), corners_of(b, e))) continue;
      gco::pcurve* ca = const_cast<gco::pcurve*>(gco_record_of<gco::pcurve>(&a, f->curvid, GCO_PCURVE));
      if (!ca) continue;
      double worst = 0;
      for (int k = 0; k < 17; ++k) {
        double foot[3], param = 0, dist = 1e300;
        if (pcurve_point_inversion(ca, &xyz[3 * k], 1e-9, foot, &param, &dist) != 0) dist = 1e300;
        worst = std::max(worst, dist);
      }
      best = std::min(best, worst);
    }
    EXPECT_LT(best, 1e-5) << "edge " << eb << " of an open solid: no edge of the first read between its corners";
  }
  return sheet_edges;
}

}  // namespace gcocompare
