/*
 * Cuts the closed edge of a one-use face loop into two edges, on the curve, on the uv curves of
 * the faces that use it, and in the edge and vertex records. A split parameter is chosen by the
 * curve's type and evaluated to a model point, which is then turned into a parameter on each uv
 * curve. These steps and the checks of the uv splits come before any slot is reserved or curve
 * cut. The caller's top moves on only after a finished split.
 */
#include "brep/facet/facet_points.h"

#include <cmath>
#include <vector>

#include "brep/check/topo_records.h"
#include "brep/check/pole_seam_split.h"
#include "brep/check/topology_edit.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/surfaces/surface_eval.h"

namespace {

using topo::slot_type;

gco::face* face_at(gco_block* block, int id) {
  return topo::face_with_uses(block, id, true);
}

// Makes slots [top, top + n) part of the block, growing the array when it is full.
int reserve_slots(gco_block* block, int top, int n) {
  if (top < 0) return -1;
  const long long need = (long long)top + n;
  if (need > 0x7fffffff) return -1;
  if (need > block->capacity && grow_gco_block(block, (int)(need - block->capacity)) != 0)
    return -1;
  if (block->count < need) block->count = (int)need;
  for (int i = top; i < need; ++i)
    if (block->slots[i].record) return -1;
  return 0;
}

// The stored knot range of a uv curve: first and last stored knot (0, 1 without knots).
void knot_range(const gco::pcurve* pc, double* lo, double* hi) {
  const int m = pcurve_knot_count(pc->degree, pc->npoints);
  if (pc->knots && m > 0) {
    *lo = pc->knots[0];
    *hi = pc->knots[m - 1];
  } else {
    *lo = 0.0;
    *hi = 1.0;
  }
}

double dist3(const double* a, const double* b) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// The uv parameter of P on the use's uv curve: the projection, else the midpoint 0.5 when
// its image lies on P. -1 when neither holds.
int use_split_param(gco_block* block, int surface, gco::pcurve* pc, const double P[3],
                    double* t) {
  if (!pc) {
    *t = 0.5;
    return 0;
  }
  // A result of 0 means the projection found a parameter. Otherwise the point at 0.5 is taken to
  // the surface and accepted only within 1e-5 model units of P, so the midpoint is not used on
  // trust.
  double s = 0.0;
  if (eval_face_edge_points(block, surface, pc, P, &s) == 0) {
    *t = s;
    return 0;
  }
  const double half = 0.5;
  double uv[3] = {0.0, 0.0, 0.0};
  if (eval_pcurve_points(pc, 1, &half, 0, uv) != 0) return -1;
  double X[3];
  if (eval_surface_points(block, surface, 1, uv, X) != 0) return -1;
  if (dist3(X, P) >= 1e-5) return -1;
  *t = 0.5;
  return 0;
}

}  // namespace

int closed_curve_split_param(gco_block* block, int curve_id, double* t) {
  gco_slot* s = gco_slot_at(block, curve_id);
  if (!s || !s->record || !t) return -1;
  switch (slot_type(s)) {
    case GCO_CONIC: {
      const auto* c = static_cast<const gco::conic*>(s->record);
      *t = 0.5 * (c->start_angle + c->end_angle);
      return 0;
    }
    case GCO_STRING: {
      const auto* st = static_cast<const gco::string*>(s->record);
      if (st->nsections != 1 || !st->sections || st->sections[0].npoints != 2) return -1;
      *t = 0.5;
      return 0;
    }
    case GCO_PCURVE: {
      const auto* pc = static_cast<const gco::pcurve*>(s->record);
      if (pc->kind != 'n' || !pc->knots) return -1;
      const int m = pcurve_knot_count(pc->degree, pc->npoints);
      if (m < 2) return -1;
      double lo = pc->knots[0], hi = pc->knots[m - 1];
      if (pc->trim_flag == 1) {
        lo = pc->extents[0];
        hi = pc->extents[1];
      }
      if (!(hi > lo)) return -1;
      // Knots closer together than a billionth of the range count as one, which collapses repeated
      // end knots. lo and hi stand for the ends, and with trimming only the knots strictly between
      // the two extents remain as candidates.
      const double eps = 1e-9 * (hi - lo);
      std::vector<double> distinct{lo};
      for (int i = 0; i < m; ++i) {
        const double k = pc->knots[i];
        if (k > distinct.back() + eps && k < hi - eps) distinct.push_back(k);
      }
      distinct.push_back(hi);
      if (distinct.size() < 3) {
        *t = 0.5 * (distinct[0] + distinct[1]);
        return 0;
      }
      // The product is largest for the knot nearest the middle of the range. Knots 0, 1, 2, 3 give
      // 1 * 2 and 2 * 1; the test is strict, so the first of them, 1, is taken.
      double best = -1.0, at = lo;
      for (size_t i = 1; i + 1 < distinct.size(); ++i) {
        const double k = distinct[i], w = (k - lo) * (hi - k);
        if (w > best) {
          best = w;
          at = k;
        }
      }
      *t = at;
      return 0;
    }
    default:
      return -1;
  }
}

int split_closed_curve(gco_block* block, int curve_id, int new_id) {
  // An unsupported curve stops here, before split_curve is called.
  double t = 0.0;
  if (closed_curve_split_param(block, curve_id, &t) != 0) return -1;
  return split_curve(block, curve_id, new_id, t);
}

void clear_split_slots(gco_block* block, int first) {
  for (int id = first; id < first + 3; ++id) {
    gco_slot* s = gco_slot_at(block, id);
    if (!s) continue;
    free_gco_data(block->slots, id);
    s->record = nullptr;
    // Each of these is released only if present, so a slot that was filled just in part can be
    // cleared too.
    if (s->header) free_entity_header(&s->header);
    if (s->attrs) free_attributes(&s->attrs);
    if (s->rels) free_relations(&s->rels);
    s->id = GCO_SLOT_UNUSED;
  }
}

int split_single_edge_domain(gco_block* block, int face_id, int* top) {
  if (!block || !top) return -1;
  gco::face* f = face_at(block, face_id);
  if (!f) return -1;
  for (int d = 0; d < f->ndom; ++d) {
    int start = 0;
    // Recomputed for each domain, since a split earlier in the loop adds a use to the lists:
    // nedges {1, 4, 1} becomes {2, 4, 1}, and domain 2 then starts at 6, no longer at 5.
    for (int i = 0; i < d; ++i) start += f->nedges[i];
    if (f->nedges[d] != 1 || f->edgeptr[start] <= 0) continue;
    const int edge_id = f->edgeptr[start];
    auto* e = topo::edge_at(block, edge_id);
    if (!e) {
      progress_error("Error in curve division for single edge domain\n");
      return -1;
    }
    const int curve = e->curvid;
    double param = 0.0;
    if (closed_curve_split_param(block, curve, &param) != 0) {
      progress_error("Error in curve division for single edge domain\n");
      return -1;
    }
    // The split point from the whole curve, so that nothing is cut before every
    // parameter and split is known to work.
    double P[3];
    if (eval_gco_curve(block, curve, 1, &param, 0, P) != 0) {
      progress_error("Error in evaluation of single edge curve \n");
      return -1;
    }
    double t = 0.5;
    if (use_split_param(block, f->surfid, f->edgecurve[start], P, &t) != 0 ||
        check_face_edge_uv_split(block, face_id, start, t) != 0) {
      progress_error("Error in evaluation of single edge split point\n");
      return -1;
    }
    int other = -1, odom = -1, opos = -1, olist = -1;
    double t2 = 0.0;
    if (e->nface > 1) {
      // The edge's other face must be a different one: an edge that lists this face twice gives no
      // g and ends in the error below.
      other = e->faceid[0] == face_id ? e->faceid[1] : e->faceid[0];
      gco::face* g = other != face_id ? face_at(block, other) : nullptr;
      if (!g || find_face_edge(g, edge_id, &odom, &opos, &olist) != 0) {
        progress_error("Failure in splitting of single edge face\n");
        return -1;
      }
      gco::pcurve* pc2 = g->edgecurve[olist];
      if (pc2) {
        if (eval_face_edge_points(block, g->surfid, pc2, P, &t2) != 0) {
          progress_error("Error in evaluation of single edge split point\n");
          return -1;
        }
        double lo = 0.0, hi = 1.0;
        knot_range(pc2, &lo, &hi);
        // The projected parameter may lie outside the stored knots by up to one turn. With the
        // range 0 to 1, -0.25 becomes 0.75 and 1.25 becomes 0.25; a single shift is made.
        if (t2 < lo) t2 += hi - lo;
        else if (t2 > hi) t2 -= hi - lo;
      }
      if (check_face_edge_uv_split(block, other, olist, t2) != 0) {
        progress_error("Error in evaluation of single edge split point\n");
        return -1;
      }
    }
    // From here on the block changes; the steps below work with ids and the values settled above.
    const int T = *top;
    if (reserve_slots(block, T, 3) != 0 || split_curve(block, curve, T, param) != 0) {
      progress_error("Error in curve division for single edge domain\n");
      return -1;
    }
    if (split_face_edge_uv(block, face_id, d, start, t, T + 1) != 0) {
      progress_error("Failure in splitting of face single edge\n");
      return -1;  // settled above: only memory can fail here
    }
    if (other >= 0 && split_face_edge_uv(block, other, odom, olist, t2, T + 1) != 0) {
      progress_error("Failure in splitting of single edge face\n");
      return -1;
    }
    if (create_split_edge(block, edge_id, T, P, T + 1, T + 2) != 0) {
      progress_error("Failure in splitting of face single edge\n");
      return -1;
    }
    *top = T + 3;
    // Fetched again because the split changed the face's use lists, which the next domain reads.
    f = face_at(block, face_id);
    if (!f) return -1;
  }
  return 0;
}
