// Short-edge deletion.

#include "brep/check/short_edge.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "brep/check/topo_records.h"
#include "brep/check/topology_edit.h"
#include "brep/check/vertex_refit.h"
#include "framework/run_log.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"
#include "gco/records/srevolution.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/surface_simplify.h"

using topo::edge_at;
using topo::face_at;
using topo::solid_at;
using topo::vertex_at;

namespace {

// The sign of a value read from a file (-1, 0, 1): products of such values go through
// their signs, so that none overflows.
int sign_of(int v) { return (v > 0) - (v < 0); }

// Collapsed sides of the surface snapped exactly: a psurface's collapsed rows or columns
// to their mean point, a surface of revolution's generator end onto its axis.
void make_poles_exact(gco_block* block, int surf_id, double tol, bool fresh) {
  gco_slot* s = gco_slot_at(block, surf_id);
  if (!s || !s->record) return;
  const int type = topo::slot_type(s);
  if (type == GCO_PSURFACE && fresh) static_cast<gco::psurface*>(s->record)->closure_cache = 0;
  int uc = 0, vc = 0;
  double box[4] = {0, 0, 0, 0};
  // uc and vc above 0 report the directions with a collapsed side; when neither is, there is
  // nothing to snap.
  get_surface_range_tol(block, surf_id, tol, &uc, &vc, box);
  if (uc <= 0 && vc <= 0) return;
  if (type == GCO_PSURFACE) {
    collapse_psurface_sides(static_cast<gco::psurface*>(s->record), uc, vc);
  } else if (type == GCO_SREVOLUTION) {
    get_srev_range_tol(static_cast<gco::srevolution*>(s->record), tol, &uc, &vc, box);
  }
}

// Takes out one entry only. An edge that starts and ends at the same vertex can be listed there
// twice, which is why callers run this once per end.
void remove_first(gco::vertex* v, int edge_id) {
  if (!v || !v->edgelist) return;
  for (int i = 0; i < v->ncurves; ++i) {
    if (v->edgelist[i] != edge_id) continue;
    for (int k = i; k + 1 < v->ncurves; ++k) v->edgelist[k] = v->edgelist[k + 1];
    v->ncurves -= 1;
    return;
  }
}

// Takes the face out of its solid's list (first occurrence; its shell's count drops).
void unlist_face(gco_block* block, int solid_id, int face_id) {
  gco::bsolid* s = solid_at(block, solid_id);
  const int n = bsolid_face_count(s);
  if (n <= 0 || !s->faceid) return;
  int k = 0;
  for (int sh = 0; sh < s->nshells; ++sh) {
    // k runs through the flat list while sh follows the shell it is in. Closing the gap moves the
    // later shells' faces too, and the one lowered count keeps all offsets right: nfaces {2, 3}
    // less position 1 becomes {1, 3}, with the second shell now starting at 1.
    for (int j = 0; j < s->nfaces[sh]; ++j, ++k) {
      if (s->faceid[k] != face_id) continue;
      for (int i = k; i + 1 < n; ++i) s->faceid[i] = s->faceid[i + 1];
      s->faceid[n - 1] = 0;
      s->nfaces[sh] -= 1;
      return;
    }
  }
}

// A solid with several shells does not qualify, even if one of them is empty.
bool single_empty_shell(gco_block* block, int solid_id) {
  const gco::bsolid* s = solid_at(block, solid_id);
  return s && s->nshells == 1 && s->nfaces && s->nfaces[0] == 0;
}

}  // namespace

// Returns 1 for short, 0 for not short and -1 when the edge, a vertex or the curve cannot be had,
// so callers must compare with 1 rather than test for non-zero.
int is_short_edge(gco_block* block, int edge_id, double tol) {
  const gco::edge* e = edge_at(block, edge_id);
  if (!e) return -1;
  const gco::vertex* v0 = vertex_at(block, e->vertid[0]);
  const gco::vertex* v1 = vertex_at(block, e->vertid[1]);
  if (!v0 || !v1) return -1;
  // Close end vertices are necessary but not sufficient. A full circle of radius 1 has a chord of
  // 0, yet the polyline through its quarter points measures about 5.66, so the length below is
  // what decides.
  if (!(topo::dist3(v0->org, v1->org) < tol)) return 0;
  const double ts[3] = {0.25, 0.5, 0.75};
  double pts[9];
  if (eval_gco_curve(block, e->curvid, 3, ts, 1, pts) != 0) return -1;
  double len = topo::dist3(v0->org, pts) + topo::dist3(pts + 6, v1->org);
  len += topo::dist3(pts, pts + 3) + topo::dist3(pts + 3, pts + 6);
  return len < tol ? 1 : 0;
}

// Projects both end vertices onto the edge's curve and trims it to the parameters found. The
// parameters must increase from vertid[0] to vertid[1]; on a closed curve one of them is moved by
// a full period to get there.
int retrim_edge_curve(gco_block* block, int edge_id) {
  const gco::edge* e = edge_at(block, edge_id);
  if (!e) return -1;
  const gco::vertex* v0 = vertex_at(block, e->vertid[0]);
  const gco::vertex* v1 = vertex_at(block, e->vertid[1]);
  gco_slot* cs = gco_slot_at(block, e->curvid);
  if (!v0 || !v1 || !cs || !cs->record) return -1;
  double foot[3], t0 = 0.0, t1 = 0.0, d = 0.0;
  if (project_point_to_curve(block, e->curvid, v0->org, foot, &t0, &d) != 0) return -1;
  if (project_point_to_curve(block, e->curvid, v1->org, foot, &t1, &d) != 0) return -1;
  if (t0 > t1 - 1e-9) {
    auto* pc = topo::slot_type(cs) == GCO_PCURVE ? static_cast<gco::pcurve*>(cs->record) : nullptr;
    // The trim flag is lifted so that closure is judged on the whole curve and not on the trimmed
    // piece, and it is put back before any return.
    const int16_t trim = pc ? pc->trim_flag : 0;
    if (pc) pc->trim_flag = 0;
    int closed = 0;
    double cr[2] = {0.0, 0.0};
    const int rc = check_curve_closed(cs, &closed, cr);
    if (pc) pc->trim_flag = trim;
    if (rc == 0 && closed) {
      const double c0 = cr[0], c1 = cr[1], r = c1 - c0;
      // An edge that begins and ends at the curve's own seam needs no new trim. Over a range of 0
      // to 10, a t0 within 0.01 of either end counts as the seam.
      if (e->vertid[0] == e->vertid[1] &&
          (std::fabs(t0 - c0) < 0.001 * r || std::fabs(t0 - c1) < 0.001 * r))
        return 0;
      // Over a range of 0 to 10 with t0 = 8 and t1 = 3, t0 lies inside and t1 becomes 13. With t0
      // = 10 and t1 = 3 the start moves instead, to 0, and the span stays in range.
      if ((t0 - c0) * (c1 - t0) > 0.0)
        t1 += r;
      else if (c0 >= t0)
        t1 += r;
      else
        t0 -= r;
      // A span that crosses the seam cannot be expressed in the pcurve's own range, so the curve
      // is rebuilt to start at the first vertex.
      const bool outside = t0 < c0 - 1e-6 * r || t1 > c1 + 1e-6 * r;
      if (outside && pc) {
        gco::pcurve* fresh = nullptr;
        if (restart_closed_pcurve_at_point(pc, v0->org, &fresh) != 0) return -1;
        if (fresh) {
          double s = 0.0, en = 0.0;
          get_pcurve_extents(fresh, &s, &en);
          // The slot takes over the new curve once the old record is freed. Both parameters shift
          // by the same amount, which keeps the span's length: 8 to 13 becomes 0 to 5 when the new
          // curve starts at 0.
          free_pcurve(&pc);
          cs->record = fresh;
          t1 += s - t0;
          t0 = s;
        }
      }
    }
  }
  return set_curve_trim(block, e->curvid, t0, t1);
}

// Removes a face with at most one domain and two uses, all of whose edges are short, by drawing it
// together into one vertex. The tests on the face and its edges come before the first change; a -1
// after the vertex merge leaves the block partly edited.
int remove_collapsed_face(gco_block* block, int face_id, double tol) {
  gco::face* f = face_at(block, face_id);
  if (!f || face_edge_use_count(f) < 0) return -1;
  if (f->ndom > 1 || (f->ndom == 1 && f->nedges[0] > 2)) return -1;
  const int solid_id = f->solid;
  if (f->ndom <= 0) {
    progress_error("Error : face %d has no domain - removing\n", face_id);
  } else {
    const int n = f->nedges[0];
    int first_edge = -1;
    for (int i = 0; i < n; ++i) {
      const int u = f->edgeptr[i];
      if (u == 0) continue;
      // Empty entries are passed over, but a pole use or an edge that is not short stops the
      // removal.
      if (u < 0 || is_short_edge(block, u, tol) != 1) return -1;
      if (first_edge < 0) first_edge = u;
    }
    if (first_edge > 0) {
      const gco::edge* a = edge_at(block, first_edge);
      const int d_id = a->vertid[0];
      if (a->vertid[1] != d_id) {
        const gco::vertex* v0 = vertex_at(block, d_id);
        const gco::vertex* v1 = vertex_at(block, a->vertid[1]);
        if (!v0 || !v1) return -1;
        // The merge tolerance comes from the vertices' own distance plus a tenth, not from tol.
        // From here on d_id is the vertex that stands for the whole face.
        if (merge_vertices(block, d_id, a->vertid[1], 1.1 * topo::dist3(v0->org, v1->org)) != 0)
          return -1;
      }
      for (int i = 0; i < n; ++i) {
        const int x_id = f->edgeptr[i];
        gco::edge* x = edge_at(block, x_id);
        if (x_id <= 0 || !x) continue;
        bool marked = false;
        // The neighbour across the edge. An edge without exactly two faces has none, and an edge
        // with this face on both sides is treated the same way below.
        const int g_id = x->nface == 2 ? (x->faceid[0] == face_id ? x->faceid[1] : x->faceid[0])
                                       : -1;
        gco::face* g = g_id != face_id ? face_at(block, g_id) : nullptr;
        gco::vertex* dv = vertex_at(block, d_id);
        if (g && dv) {
          make_poles_exact(block, g->surfid, tol, false);
          int has_low = 0, has_high = 0;
          double low[3], high[3];
          topo::surface_pole_corners(block, g->surfid, tol, &has_low, low, &has_high, high);
          const double* corner = nullptr;
          // When the merged vertex sits at a pole of the neighbour, within 10 tol, the neighbour's
          // use is turned into a pole use; otherwise the use is simply dropped.
          if (has_low && topo::dist3(dv->org, low) <= 10.0 * tol)
            corner = low;
          else if (has_high && topo::dist3(dv->org, high) <= 10.0 * tol)
            corner = high;
          int dom = -1, pos = 0, lp = 0;
          if (corner && find_face_edge(g, x_id, &dom, &pos, &lp) == 0) {
            marked = true;
            // A loop that consisted of this use alone becomes a lone vertex, stored as the negated
            // vertex id. The vertex is then moved exactly onto the pole.
            if (g->nedges[dom] == 1)
              g->edgeptr[lp] = -d_id;
            else
              topo::make_pole_use(g, dom, lp);
            topo::copy3(corner, dv->org);
          } else if (!corner) {
            int emptied = -1;
            // The neighbour may use the edge more than once, so uses are removed until none is
            // found. The emptied domain is taken out only after the loop, because removing it
            // shifts the domains behind it.
            while (find_face_edge(g, x_id, &dom, &pos, &lp) == 0) {
              topo::remove_use(g, dom, lp, 0);
              if (g->nedges[dom] == 0) emptied = dom;
            }
            if (emptied >= 0 && g->nedges[emptied] == 0 && remove_face_domain(emptied, g) != 0)
              return -1;
            if (g->ndom == 0 && delete_face_from_solid(block, g_id) != 0) return -1;
          }
        }
        if (dv) {
          remove_vertex_edge(dv, x_id);
          // A vertex without edges goes too, unless the neighbour's pole use now refers to it.
          if (dv->ncurves == 0 && !marked) topo::clear_entity(block, d_id);
        }
        topo::clear_entity(block, x->curvid);
        topo::clear_entity(block, x_id);
      }
    }
  }
  // The face is looked up again because the merge and the neighbour edits above may have changed
  // records. It leaves the solid's list before its record is cleared.
  f = face_at(block, face_id);
  unlist_face(block, solid_id, face_id);
  if (f) topo::clear_entity(block, f->surfid);
  topo::clear_entity(block, face_id);
  if (single_empty_shell(block, solid_id)) topo::clear_entity(block, solid_id);
  return 0;
}

// Returns 0 when the edge is gone, -1 when it is refused or an edit fails, and -2 when it bounds a
// two-edge face whose other edge is short at tol while it is short only at 2 tol.
int delete_short_edge(gco_block* block, int edge_id, double tol) {
  if (!edge_at(block, edge_id)) return -1;
  if (is_short_edge(block, edge_id, 2.0 * tol) != 1) {
    // A bad trim can make a short edge look long, so the curve is trimmed to its vertices and
    // measured again. If trimming fails, only an edge whose range is empty or reversed is still
    // accepted.
    if (retrim_edge_curve(block, edge_id) == 0) {
      if (is_short_edge(block, edge_id, 2.0 * tol) != 1) return -1;
    } else {
      double range[2];
      if (get_edge_param_range(block, edge_id, range) != 0 || range[1] > range[0]) return -1;
    }
  }
  const gco::edge* e = edge_at(block, edge_id);
  // Faces with one or two uses come first, since merging the vertices would leave them without a
  // proper boundary. If the other use is a pole or a longer edge, the ordinary merge below goes
  // ahead.
  for (int k = 0; k < e->nface && k < 2; ++k) {
    const int fid = e->faceid[k];
    const gco::face* f = face_at(block, fid);
    if (!f || f->ndom != 1 || face_edge_use_count(f) < 0) continue;
    if (f->nedges[0] == 2) {
      const int other = f->edgeptr[0] != edge_id ? f->edgeptr[0] : f->edgeptr[1];
      if (other == 0) return remove_collapsed_face(block, fid, tol);
      if (other < 0) continue;
      const int rc = is_short_edge(block, other, tol);
      if (rc == -1) return -1;
      if (rc == 0) continue;
      if (is_short_edge(block, edge_id, tol) == 1) return remove_collapsed_face(block, fid, tol);
      // With tol 0.01, an edge of length 0.015 passes the entry test at 0.02, but beside a partner
      // of 0.005 it ends here.
      return -2;
    }
    if (f->nedges[0] == 1 && is_short_edge(block, edge_id, tol) == 1)
      return remove_collapsed_face(block, fid, tol);
  }
  const gco::vertex* v0 = vertex_at(block, e->vertid[0]);
  const gco::vertex* v1 = vertex_at(block, e->vertid[1]);
  if (!v0 || !v1) return -1;
  // The midpoint and the id of the second vertex are taken before the merge, after which the edge
  // and its first vertex can no longer be relied on.
  double mid[3];
  for (int a = 0; a < 3; ++a) mid[a] = 0.5 * (v0->org[a] + v1->org[a]);
  for (int k = 0; k < e->nface && k < 2; ++k) {
    const gco::face* f = face_at(block, e->faceid[k]);
    if (f) make_poles_exact(block, f->surfid, tol, true);
  }
  const int w_id = e->vertid[1];
  if (merge_edge_vertices(block, edge_id, e->vertid[0]) != 0) {
    progress_error("Error in deletion of short edge %d\n", edge_id);
    return -1;
  }
  gco::vertex* w = vertex_at(block, w_id);
  // The remaining vertex is fitted to its edges at a tenth of tol; if that fails it falls back to
  // the midpoint of the two old positions.
  if (w && refit_vertex_edges(block, w_id, 0.1 * tol) != 0) topo::copy3(mid, w->org);
  return 0;
}

namespace {

// Short for the scan: vertices closer than tol and the curve, at four steps over the edge's
// range, staying within tol of its start point.
bool scan_edge_short(gco_block* block, int edge_id, double tol) {
  const gco::edge* e = edge_at(block, edge_id);
  const gco::vertex* v0 = vertex_at(block, e->vertid[0]);
  const gco::vertex* v1 = vertex_at(block, e->vertid[1]);
  if (!v0 || !v1) return false;
  const double chord = topo::dist3(v0->org, v1->org);
  if (!(chord < tol)) return false;
  double range[2] = {0.0, 1.0};
  int normalised = 0;
  double step = 0.25;
  // Without a usable parameter range the samples are taken at 0, 0.25, 0.5 and 0.75 in normalised
  // parameters instead.
  if (get_edge_param_range(block, edge_id, range) != 0) {
    range[0] = 0.0;
    normalised = 1;
  } else {
    step = 0.25 * (range[1] - range[0]);
  }
  double start[3];
  if (eval_gco_curve(block, e->curvid, 1, &range[0], normalised, start) != 0) return true;
  // Stays at -1 if none of the three samples can be evaluated. The edge then counts as short on
  // its chord alone, as it does when the start point fails.
  double last = -1.0;
  for (int k = 1; k <= 3; ++k) {
    const double t = range[0] + k * step;
    double p[3];
    if (eval_gco_curve(block, e->curvid, 1, &t, normalised, p) != 0) continue;
    last = topo::dist3(p, start);
    if (last > tol) return false;
  }
  return last < tol;
}

// Distinct knots of a pcurve (its uniform range when it stores none).
std::vector<double> distinct_knots(const gco::pcurve* pc) {
  std::vector<double> k;
  const int n = pcurve_knot_count(pc->degree, pc->npoints);
  if (pc->knots && n > 0) {
    for (int i = 0; i < n; ++i)
      if (k.empty() || pc->knots[i] > k.back()) k.push_back(pc->knots[i]);
  } else {
    double s = 0.0, e = 0.0;
    get_pcurve_extents(pc, &s, &e);
    for (int i = 0; s + i <= e + 1e-12; ++i) k.push_back(s + i);
  }
  return k;
}

// Every sample of curve a lies within 1.01 tol of curve b, and one of them projects
// strictly inside b's narrowed range.
bool lies_on(gco_block* block, int a_id, int b_id, double tol) {
  gco_slot* as = gco_slot_at(block, a_id);
  if (!as || !as->record) return false;
  std::vector<double> knots;
  int g = 10;
  if (topo::slot_type(as) == GCO_PCURVE) {
    const auto* pc = static_cast<const gco::pcurve*>(as->record);
    knots = distinct_knots(pc);
    // Steps per knot span grow with the degree; curves of other types get ten steps over their
    // whole extent.
    g = pc->degree + 3;
  } else {
    double s = 0.0, e = 0.0;
    if (get_curve_extents(block, a_id, &s, &e) != 0) return false;
    knots = {s, e};
  }
  const size_t n = knots.size();
  if (n < 2 || g < 1) return false;
  std::vector<double> ts;
  // Sampling starts just inside the curve, and the first span's samples are shifted by a third of
  // a step. For knots {0, 1} and g = 10 they begin at 0.0001, 0.0334 and 0.1334.
  const double first = 0.9999 * knots[0] + 0.0001 * knots[1];
  ts.push_back(first);
  ts.push_back(first + (knots[1] - first) / (3.0 * g));
  double h = 0.0;
  for (size_t j = 1; j < n; ++j) {
    const double from = j == 1 ? first : knots[j - 1];
    const double base = j == 1 ? ts[1] : knots[j - 1];
    h = (knots[j] - from) / g;
    for (int m = 1; m < g; ++m) ts.push_back(base + m * h);
    ts.push_back(knots[j]);
  }
  // The end knot itself is replaced by a point two thirds of a step past the sample before it, so
  // that the exact end is not projected.
  ts.back() = ts[ts.size() - 2] + 0.666 * h;
  ts.push_back(0.9999 * knots[n - 1] + 0.0001 * knots[n - 2]);
  std::vector<double> pts(3 * ts.size());
  if (eval_gco_curve(block, a_id, (int)ts.size(), ts.data(), 0, pts.data()) != 0) return false;
  double lo = 0.0, hi = 0.0;
  if (get_curve_extents(block, b_id, &lo, &hi) != 0) return false;
  // Half a per cent is cut from each end of b, about 0.05 to 9.95 for a range of 0 to 10. A curve
  // that only touches b around an end projects outside this and is not taken as lying on it.
  const double a2 = lo + 0.005 * (hi - lo);
  const double b2 = hi - 0.005 * (hi - a2);
  bool inside = false;
  for (size_t i = 0; i < ts.size(); ++i) {
    double foot[3], t = 0.0, d = 0.0;
    if (project_point_to_curve_tol(block, b_id, &pts[3 * i], 1e-9, foot, &t, &d) != 0) return false;
    if (d > 1.01 * tol) return false;
    if (t > a2 && t < b2) inside = true;
  }
  return inside;
}

}  // namespace

// Returns 0 on every path, whether or not the face was removed, so a caller has to look at the
// block to learn the outcome.
int remove_thin_two_edge_face(gco_block* block, int solid_id, int face_id, double tol) {
  gco::face* g = face_at(block, face_id);
  gco::bsolid* s = solid_at(block, solid_id);
  if (!g || !s || face_edge_use_count(g) < 0 || g->ndom > 1 || g->ndom < 1 ||
      g->nedges[0] != 2)
    return 0;
  const int e1_id = g->edgeptr[0], e2_id = g->edgeptr[1];
  gco::edge* e1 = edge_at(block, e1_id);
  gco::edge* e2 = edge_at(block, e2_id);
  if (e1_id <= 0 || e2_id <= 0 || e1_id == e2_id || !e1 || !e2) return 0;
  // Both directions are needed: a short curve can lie wholly on a longer one that runs far beyond
  // it.
  if (!lies_on(block, e1->curvid, e2->curvid, tol) || !lies_on(block, e2->curvid, e1->curvid, tol))
    return 0;
  const int h_id = e1->faceid[0] == face_id ? e1->faceid[1] : e1->faceid[0];
  gco::face* h = e1->nface == 2 && h_id >= 0 && h_id != face_id ? face_at(block, h_id) : nullptr;
  if (!h) {
    // With no neighbour and no other face in the first shell, nothing can take over the edges, so
    // they go with their curves and any vertices left bare. The solid stays, with a count of 0.
    if (s->nshells < 1 || !s->nfaces || s->nfaces[0] < 2) {
      for (int id : {e1_id, e2_id}) {
        gco::edge* e = edge_at(block, id);
        for (int k = 0; k < 2; ++k) {
          gco::vertex* v = vertex_at(block, e->vertid[k]);
          if (!v) continue;
          remove_vertex_edge(v, id);
          if (v->ncurves == 0) topo::clear_entity(block, e->vertid[k]);
        }
        topo::clear_entity(block, e->curvid);
        topo::clear_entity(block, id);
      }
      const int surf = g->surfid;
      topo::clear_entity(block, face_id);
      topo::clear_entity(block, surf);
      if (s->nshells >= 1 && s->nfaces) s->nfaces[0] = 0;
      return 0;
    }
    // The surviving edge's remaining face moves to the first place, as a one-faced edge keeps its
    // face in faceid[0].
    if (e2->faceid[0] == face_id) e2->faceid[0] = e2->faceid[1];
    e2->faceid[1] = -1;
    e2->nface = 1;
    if (e2->faceid[0] == -1) {
      // Left without faces: the edge stays, unlisted at its vertices.
      e2->nface = 0;
      remove_first(vertex_at(block, e2->vertid[0]), e2_id);
      remove_first(vertex_at(block, e2->vertid[1]), e2_id);
    }
  } else {
    int dom = -1, pos = 0, lp = -1;
    if (find_face_edge(h, e1_id, &dom, &pos, &lp) != 0) return 0;
    const int n = face_edge_use_count(h);
    // Giving up here, before anything is changed, keeps the neighbour from using e2 twice.
    for (int i = 0; i < n; ++i)
      if (i != lp && h->edgeptr[i] == e2_id) return 0;
    h->edgeptr[lp] = e2_id;
    // If the thin face uses both edges forward, they run opposite ways between the same vertices.
    // A neighbour that used e1 with -1 must then use e2 with -(1 * 1 * -1) = +1 to keep its loop's
    // sense.
    h->direction[lp] = -(sign_of(g->direction[0]) * sign_of(g->direction[1]) * sign_of(h->direction[lp]));
    if (e2->faceid[0] == face_id)
      e2->faceid[0] = h_id;
    else if (e2->faceid[1] == face_id)
      e2->faceid[1] = h_id;
  }
  // The thin face's two edges share their end vertices, so e1 is unlisted at the ends of e2, one
  // entry per end.
  remove_first(vertex_at(block, e2->vertid[0]), e1_id);
  remove_first(vertex_at(block, e2->vertid[1]), e1_id);
  unlist_face(block, solid_id, face_id);
  const int surf = g->surfid;
  topo::clear_entity(block, e1->curvid);
  topo::clear_entity(block, e1_id);
  topo::clear_entity(block, surf);
  topo::clear_entity(block, face_id);
  return 0;
}

int delete_short_edges(gco_block* block, int solid_id, double tol) {
  if (!solid_at(block, solid_id)) return 0;
  int k = 0;    // position in the solid's face list
  int use = 0;  // list position of the use within the face
  while (true) {
    // Solid, face and edge are looked up anew on each turn, because the edits below can shift
    // lists or clear records.
    gco::bsolid* s = solid_at(block, solid_id);
    if (!s) return 0;
    const int nf = bsolid_face_count(s);
    if (nf < 0 || k >= nf) return 0;
    const int fid = s->faceid[k];
    gco::face* f = face_at(block, fid);
    const int nu = f ? face_edge_use_count(f) : -1;
    if (nu < 0 || use >= nu) {
      ++k;
      use = 0;
      continue;
    }
    const int eid = f->edgeptr[use];
    const gco::edge* e = eid > 0 ? edge_at(block, eid) : nullptr;
    // A shared edge is examined only from a use where direction times dirn is positive, which
    // avoids scanning it again from the opposite side. An edge with one face has no such partner
    // and is taken from any use.
    const bool examined = e && (sign_of(f->direction[use]) * sign_of(f->dirn) > 0 || e->nface == 1);
    if (!examined || !scan_edge_short(block, eid, tol)) {
      ++use;
      continue;
    }
    const int v_id = e->vertid[0], w_id = e->vertid[1];
    const gco::vertex* v = vertex_at(block, v_id);
    const gco::vertex* w0 = vertex_at(block, w_id);
    double mid[3] = {0, 0, 0};
    if (v && w0)
      for (int a = 0; a < 3; ++a) mid[a] = 0.5 * (v->org[a] + w0->org[a]);
    // The face ids are copied because the edge may not outlive the merge, and the count is held to
    // 0..2, the size of faceid.
    const std::vector<int> faces(e->faceid, e->faceid + std::min(2, std::max(0, e->nface)));
    if (merge_edge_vertices(block, eid, v_id) != 0) {
      progress_error("Error in deletion of short edge %d\n", eid);
      // Moving on after a failed merge is what keeps the loop from trying the same edge forever.
      ++use;
      continue;
    }
    gco::vertex* w = vertex_at(block, w_id);
    if (w && refit_vertex_edges(block, w_id, 0.1 * tol) != 0) topo::copy3(mid, w->org);
    for (int nfid : faces) {
      const gco::face* nface = face_at(block, nfid);
      // A three-edge face that lost this edge now has two uses and may have become a sliver.
      if (nface && nface->ndom == 1 && nface->nedges[0] == 2)
        remove_thin_two_edge_face(block, solid_id, nfid, tol);
    }
    // Keep the place: the current face where it now stands, the same use position again
    // when it lost a use, else the face that took its place from its first use.
    s = solid_at(block, solid_id);
    if (!s) return 0;
    const int nf2 = bsolid_face_count(s);
    int found = -1;
    for (int i = 0; i < nf2 && found < 0; ++i)
      if (s->faceid[i] == fid) found = i;
    if (found >= 0 && face_at(block, fid)) {
      k = found;
      // If a face of 4 uses drops to 3, the same position already holds the next use. If no use
      // was lost, the position must advance or the scan would not end.
      if (face_edge_use_count(face_at(block, fid)) >= nu) ++use;
    } else {
      use = 0;
    }
  }
}
