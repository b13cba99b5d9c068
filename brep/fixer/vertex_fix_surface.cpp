// Vertex fixes on one or two surfaces and the walk along an open solid's boundary.

#include "brep/fixer/vertex_fix_surface.h"

#include <cmath>

#include "brep/check/sewing_debug.h"
#include "brep/check/vertex_refit.h"
#include "brep/fixer/edge_intersection.h"
#include "brep/fixer/vertex_fix_support.h"
#include "framework/run_log.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "gco/slot_access.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_intersect.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"
#include "geometry/surfaces/iso_curves.h"

namespace {

// Moves vertices onto their one or two surfaces and makes the attached curves follow. The boundary
// walk places a vertex, then for each listed edge remakes the curve along an iso-line or pulls its
// end, and only then goes on to the edge's far vertex. A ctype of 4 in the shared vertex table
// marks a vertex as placed, which both stops a second visit and tells its neighbours that the edge
// between them is settled. Positions are written straight into the gco vertex records, so a walk
// that fails part way keeps the moves already made.
constexpr double kPi = 3.14159265358979323846;

void set3(double* to, const double* from) {
  to[0] = from[0];
  to[1] = from[1];
  to[2] = from[2];
}

// Compares axis by axis, not by distance: a shift of 0.9 tol on each axis is about 1.56 tol long
// and still returns false.
bool moved_more(const double* a, const double* b, double tol) {
  for (int k = 0; k < 3; ++k)
    if (std::fabs(a[k] - b[k]) > tol) return true;
  return false;
}

gco::edge* edge_record(gco_block* block, int edge_id) {
  return gco_record_of<gco::edge>(block, edge_id, GCO_EDGE);
}

// A one-face edge of the vertex, with its far vertex and its kind: 0 not along an
// iso-line, 1 along one, 2 along one with the far end already placed.
struct boundary_edge {
  int entry = -1;  // edge_data index
  int far = -1;    // vertex_data index
  int kind = 0;
};

// Remakes the curve of one-face edge e along the iso-line of its surface through the
// vertex at index vi. 0, or the walk's code.
int remake_along_iso(gco_block* block, std::vector<vertex_data>& vertices,
                     std::vector<edge_data>& edges, const boundary_edge& be, int vi) {
  const edge_data& e = edges[be.entry];
  gco::edge* er = edge_record(block, e.edge);
  gco::vertex* V = fix_vertex_record(block, vertices[vi].vertex);
  gco::vertex* W = (be.far >= 0 && be.far < (int)vertices.size())
                       ? fix_vertex_record(block, vertices[be.far].vertex)
                       : nullptr;
  // Code -7 stands for trouble at the near vertex, -8 for trouble at the far one or in getting the
  // iso curve.
  if (!er || !V) return -7;
  if (!W) return -8;
  int S = e.surf1;
  double r[9], uvV[2], uvW[2];
  if (fix_project(block, S, V->org, 1e-8, 1, r, uvV) != 0) return -7;
  if (fix_project(block, S, W->org, 1e-8, 1, r, uvW) != 0) return -8;
  int dir;
  double value, pV, pW;
  // The form picks which surface parameter stays fixed. With V at (0.2, 0.7) and W at (0.2, 0.9),
  // form 1 gives dir 1, value 0.2 and a curve running from 0.7 to 0.9; form 3 would fix 0.7 and
  // run along the first parameter. The fixed value is taken from V alone, so V decides which
  // iso-line is used.
  if (e.form1 == 1 || e.form1 == 2 || e.form1 == 5) {
    dir = 1;
    value = uvV[0];
    pV = uvV[1];
    pW = uvW[1];
  } else if (e.form1 == 3 || e.form1 == 4 || e.form1 == 6) {
    dir = 2;
    value = uvV[1];
    pV = uvV[0];
    pW = uvW[0];
  } else {
    return 0;
  }
  int type = 0;
  void* curve = nullptr;
  // The new curve is fetched before the old one is freed, so a failure here leaves the edge with
  // its old curve.
  if (get_surface_iso_curve(block, S, dir, value, 0, &type, &curve) != 0 || !curve) return -8;
  gco_slot* cs = gco_slot_at(block, er->curvid);
  if (!cs || !cs->header) {
    // No slot to take the curve: hand it back through a scratch slot of its type.
    gco_slot scratch;
    entity_header h;
    h.type = type;
    scratch.header = &h;
    scratch.record = curve;
    free_gco_data(&scratch, 0);
    return -8;
  }
  bool v_is_start = er->vertid[0] == vertices[vi].vertex;
  bool w_is_start = er->vertid[0] == vertices[be.far].vertex;
  if (type == GCO_CONIC) {
    gco::conic* nc = static_cast<gco::conic*>(curve);
    gco::conic* oc = cs->header->type == GCO_CONIC && cs->record
                         ? static_cast<gco::conic*>(cs->record)
                         : nullptr;
    if (oc && (oc->type == 'a' || oc->type == 'e')) {
      double z[3] = {0, 0, 1}, o[3], c0[3], c1[3], nz[3], oz[3];
      mat3_mult_vec_axes(z, &nc->orient[0][0], o, c0, c1, nz);
      mat3_mult_vec_axes(z, &oc->orient[0][0], o, c0, c1, oz);
      // An iso curve may turn the opposite way to the arc it replaces. Reversing it negates its
      // angles, so both end parameters change sign with it: 0.5 and 1.2 become -0.5 and -1.2.
      if (vec_dot(nz, oz) < 0.0) {
        reverse_conic(&nc);
        curve = nc;
        pV = -pV;
        pW = -pW;
      }
      // The end angle must lie above the start angle or the trim would take the other part of the
      // circle. With V as start at 5.0 and W at 1.0, pW becomes about 7.28 and the arc passes
      // through the zero angle.
      if (v_is_start && pV > pW) pW += 2.0 * kPi;
      if (!v_is_start && pW > pV) pV += 2.0 * kPi;
    }
  } else if (type == GCO_STRING) {
    gco::string* s = static_cast<gco::string*>(curve);
    double foot[3], d;
    // Surface parameters do not serve as positions along a string, so both ends are inverted on
    // the string itself; if either inversion fails, the range 0 to 1 is used.
    if (string_point_inversion(s, V->org, foot, &pV, &d) != 0 ||
        string_point_inversion(s, W->org, foot, &pW, &d) != 0) {
      pV = 0.0;
      pW = 1.0;
    }
  }
  // The new curve takes over the old one's slot, so the edge's curvid stays valid.
  free_gco_data(block->slots, er->curvid);
  cs->header->type = type;
  cs->record = curve;
  double lo = pV < pW ? pV : pW, hi = pV < pW ? pW : pV;
  if (set_curve_trim(block, er->curvid, lo, hi) != 0) return -9;
  // The trim needs ascending limits, so the curve now starts at the lower one. If the edge's start
  // vertex sits at the upper limit the curve is turned round: with V as start, pV 3 and pW 1, the
  // trimmed curve starts at W and is reversed.
  if ((pV > pW && v_is_start) || (pV <= pW && w_is_start)) reverse_curve(cs);
  return 0;
}

// Pulls the end of one-face edge e at the vertex onto the vertex's position. 0 or -10.
int pull_curve_end(gco_block* block, const std::vector<vertex_data>& vertices,
                   const std::vector<edge_data>& edges, const boundary_edge& be, int vi,
                   double fix_tol) {
  const edge_data& e = edges[be.entry];
  gco::edge* er = edge_record(block, e.edge);
  gco::vertex* V = fix_vertex_record(block, vertices[vi].vertex);
  // A missing record or curve counts as nothing to do, so the walk goes on; -10 comes only from a
  // failed pcurve trim.
  if (!er || !V) return 0;
  gco_slot* cs = gco_slot_at(block, er->curvid);
  if (!cs || !cs->header || !cs->record) return 0;
  bool v_is_start = er->vertid[0] == vertices[vi].vertex;
  if (cs->header->type == GCO_STRING) {
    gco::string* s = static_cast<gco::string*>(cs->record);
    double foot[3], param = 0.0, d = 0.0;
    if (s->nsections < 1 || string_point_inversion(s, V->org, foot, &param, &d) != 0) return 0;
    // The end nearer by parameter: of a two-point string its first or second point, of a
    // longer one its first or last.
    int nseg = 0;
    // Segments are counted inside sections, not across the gaps between them. Sections of 3 and 2
    // points give 2 + 1 = 3, so a parameter below 1.5 selects the first point.
    for (int k = 0; k < s->nsections; ++k)
      if (s->sections[k].npoints > 1) nseg += s->sections[k].npoints - 1;
    if (param < 0.5 * (nseg > 0 ? nseg : 1)) {
      if (s->sections[0].npoints >= 1) set3(s->sections[0].points, V->org);
    } else {
      gco::string_section& last = s->sections[s->nsections - 1];
      if (last.npoints >= 2) set3(last.points + 3 * (last.npoints - 1), V->org);
    }
    return 0;
  }
  if (cs->header->type == GCO_PCURVE) {
    gco::pcurve* pc = static_cast<gco::pcurve*>(cs->record);
    // The trim takes the pointer by address and may replace the record, so it is stored back in
    // the slot; the pole count is read afterwards, when the end poles are those of the trimmed
    // curve.
    if (trim_pcurve_to_extents(&pc) != 0) return -10;
    cs->record = pc;
    int np = pc->npoints;
    if (np < 1 || !pc->points) return 0;
    int end = v_is_start ? 0 : np - 1, step = v_is_start ? 1 : -1;
    double* cp = pc->points + 4 * end;
    double D[3];
    // Poles are held relative to origin, four doubles apiece. The offset is saved before the loop
    // because the loop moves this very pole.
    for (int k = 0; k < 3; ++k) D[k] = V->org[k] - pc->origin[k] - cp[k];
    // The move fades by half from pole to pole: with degree 3 and an offset of 0.08, three poles
    // shift by 0.08, 0.04 and 0.02. At most np - 1 poles are touched, so the pole at the other end
    // stays put.
    int n = np > pc->degree ? pc->degree : np - 1;
    double f = 1.0;
    for (int i = 0, idx = end; i < n && idx >= 0 && idx < np; ++i, idx += step, f *= 0.5)
      for (int k = 0; k < 3; ++k) pc->points[4 * idx + k] += f * D[k];
    free_pcurve_data(&pc->cache);
    if (read_work_gap(e.gap1) < fix_tol && read_work_gap(e.gap2) < fix_tol &&
        read_work_gap(e.face_gap) < fix_tol)
      refit_edge_curve_to_surface(block, fix_tol, e, vertices);
  }
  return 0;
}

// Steps 1-5 of one vertex of the walk: places it and lists the edges to remake.
// Returns 0 (placed, or already placed: *placed false) or the walk's code.
int place_boundary_vertex(gco_block* block, std::vector<vertex_data>& vertices,
                          std::vector<edge_data>& edges, int vi, double fix_tol, bool* placed,
                          std::vector<boundary_edge>* remake, int* within) {
  *placed = false;
  remake->clear();
  *within = 0;
  vertex_data& v = vertices[vi];
  // Success without placing: the caller pushes no frame, so a vertex reached again keeps its
  // position and its edges are not redone.
  if (v.ctype == 4) return 0;
  gco::vertex* V = fix_vertex_record(block, v.vertex);
  if (!V || v.nsurf != 2 || (int)v.surfaces.size() < 2 || V->ncurves != 3) return -1;
  std::vector<boundary_edge> list;
  const edge_data* third = nullptr;
  for (int k = 0; k < 3 && k < (int)v.edges.size(); ++k) {
    int ei = v.edges[k];
    if (ei < 0 || ei >= (int)edges.size()) continue;
    const edge_data& e = edges[ei];
    if (e.type != 5) {
      third = &e;
      continue;
    }
    boundary_edge be;
    be.entry = ei;
    be.far = e.start == vi ? e.end : e.start;
    bool far_ok = be.far >= 0 && be.far < (int)vertices.size();
    // Only an iso-line edge can be kind 2; an edge with form1 of 0 or less stays kind 0 even if
    // its far vertex is placed.
    if (e.form1 <= 0)
      be.kind = 0;
    else
      be.kind = far_ok && vertices[be.far].ctype > 3 ? 2 : 1;
    list.push_back(be);
  }
  if (list.size() != 2 || !third) return -2;
  // Both boundary curves are already fixed by placed neighbours, which leaves no freedom to slide
  // the vertex along either.
  if (list[0].kind == 2 && list[1].kind == 2) return -3;
  double old[3];
  set3(old, V->org);
  // The settled edge is kept as it is: the vertex goes where the third edge's curve comes closest
  // to it, and only the other boundary edge is listed for remaking. This relies on the walk having
  // remade that settled edge before entering this vertex.
  if (list[0].kind == 2 || list[1].kind == 2) {
    const boundary_edge& along = list[0].kind == 2 ? list[0] : list[1];
    gco::edge* te = edge_record(block, third->edge);
    gco::edge* ae = edge_record(block, edges[along.entry].edge);
    gco_slot* tc = te ? gco_slot_at(block, te->curvid) : nullptr;
    gco_slot* ac = ae ? gco_slot_at(block, ae->curvid) : nullptr;
    if (!tc || !ac || !tc->header || !ac->header || !tc->record || !ac->record) return -6;
    // P is both the starting guess and the result, so the current position steers which meeting
    // point is found.
    double P[3], param = 0.0;
    set3(P, V->org);
    if (closest_point_curve_curve(tc->record, tc->header->type, ac->record, ac->header->type, P,
                                  0.01 * fix_tol, &param) != 0)
      return -6;
    set3(V->org, P);
    remake->push_back(list[0].kind == 2 ? list[1] : list[0]);
  } else {
    // A failed placement is not fatal: the vertex stays where it was, and within is cleared so
    // that the curve ends are still pulled onto it.
    if (fix_vertex_type4(block, v, fix_tol, within) != 0) *within = 0;
    double r[9], uv[2];
    // The feet are discarded; these projections only check that the point can be projected onto
    // both surfaces of the third edge.
    if (fix_project(block, third->surf1, V->org, 1e-8, 1, r, uv) != 0) return -7;
    if (fix_project(block, third->surf2, V->org, 1e-8, 1, r, uv) != 0) return -8;
    *remake = list;
  }
  v.ctype = 4;
  *placed = true;
  if (fix_debug && moved_more(V->org, old, 1e-8))
    progress_debug("vertex_org_s2 vertex %d surfs %d %d shift %.8f %.8f %.8f\n", v.vertex,
                   v.surfaces[0], v.surfaces[1], V->org[0] - old[0], V->org[1] - old[1],
                   V->org[2] - old[2]);
  return 0;
}

}  // namespace

int fix_vertex_on_one_surface(gco_block* block, vertex_data v, const std::vector<edge_data>& edges,
                              double fix_tol) {
  if (v.nsurf != 1) return -1;
  if (!fix_vertex_record(block, v.vertex)) return -1;
  refit_vertex_edges(block, v.vertex, fix_tol);
  const edge_data* first = nullptr;
  for (int k = 0; k < (int)v.edges.size() && !first; ++k)
    if (v.edges[k] >= 0 && v.edges[k] < (int)edges.size()) first = &edges[v.edges[k]];
  if (!first) return -1;
  // The record is looked up again so that no pointer is held across the refit, which works on the
  // same vertex.
  gco::vertex* vx = fix_vertex_record(block, v.vertex);
  if (!vx) return -1;
  double r[9], uv[2];
  if (fix_project(block, first->surf1, vx->org, 1e-8, 1, r, uv) != 0) return -1;
  set3(vx->org, r);
  return 0;
}

// Repeatedly moves the point to the line where the two tangent planes at its feet meet. P is a
// working copy and the record is written once at the end, so a failed projection leaves the vertex
// unmoved. When ten passes do not settle it, the last point is still kept.
int fix_vertex_type4(gco_block* block, vertex_data v, double fix_tol, int* within) {
  int flag_dummy = 0;
  if (!within) within = &flag_dummy;
  *within = 0;
  gco::vertex* vx = fix_vertex_record(block, v.vertex);
  if (!vx || v.nsurf < 2 || (int)v.surfaces.size() < 2) return -1;
  int S0 = v.surfaces[0], S1 = v.surfaces[1];
  double P[3], old[3];
  set3(P, vx->org);
  set3(old, P);
  const char* word = "unconverged";
  for (int it = 0; it < 10; ++it) {
    double F0[3], F1[3], N0[3], N1[3], uv0[2], uv1[2];
    if (fix_foot_normal(block, S0, P, 1e-9, 1, F0, N0, uv0) != 0) return -1;
    if (fix_foot_normal(block, S1, P, 1e-9, 1, F1, N1, uv1) != 0) return -1;
    double d0 = (P[0] - F0[0]) * N0[0] + (P[1] - F0[1]) * N0[1] + (P[2] - F0[2]) * N0[2];
    double d1 = (P[0] - F1[0]) * N1[0] + (P[1] - F1[1]) * N1[1] + (P[2] - F1[2]) * N1[2];
    // Tested on the first pass only: with fix_tol 0.01, a vertex within 0.005 of both surfaces is
    // left alone, and within tells the walk not to pull its non-iso edges.
    if (it == 0 && std::fabs(d0) < 0.5 * fix_tol && std::fabs(d1) < 0.5 * fix_tol) {
      *within = 1;
      return 0;
    }
    double w = vec_dot(N0, N1);
    if (w > 1.0) w = 1.0;
    double A = 1.0 - w * w;
    // A is the squared sine of the angle between the normals. Below 0.01, about 5.7 degrees,
    // dividing by it would throw the point far away, so a foot is used instead: the one on the
    // surface that is not a psurface, or the midpoint when both or neither are.
    if (A < 0.01) {
      bool p0 = fix_is_psurface(block, S0) != 0, p1 = fix_is_psurface(block, S1) != 0;
      if (p0 && !p1)
        set3(P, F1);
      else if (p1 && !p0)
        set3(P, F0);
      else
        for (int k = 0; k < 3; ++k) P[k] = 0.5 * (F0[k] + F1[k]);
      break;
    }
    // Solves for the shortest move a*N0 + b*N1 that cancels both distances. With w 0.5, d0 0.3 and
    // d1 0, A is 0.75, a is -0.4 and b is 0.2: the move along N0 is -0.4 + 0.1 = -0.3, and along
    // N1 it is -0.2 + 0.2 = 0.
    double a = (d1 * w - d0) / A, b = (d0 * w - d1) / A, m2 = 0.0;
    for (int k = 0; k < 3; ++k) {
      double m = N0[k] * a + N1[k] * b;
      P[k] += m;
      m2 += m * m;
    }
    // m2 is a squared length, so this stops at steps shorter than 1e-8.
    if (m2 < 1e-16) {
      word = "converged";
      break;
    }
  }
  if (fix_debug && moved_more(P, old, 5e-9))
    progress_info("vertex %d surfs %d %d type4 %s shift %-.8f  %-.8f  %-.8f\n", v.vertex, S0, S1,
                  word, P[0] - old[0], P[1] - old[1], P[2] - old[2]);
  set3(vx->org, P);
  return 0;
}

int vertex_org_s2(gco_block* block, std::vector<vertex_data>* vertices,
                  std::vector<edge_data>* edges, int index, double fix_tol) {
  if (!vertices || !edges || index < 0 || index >= (int)vertices->size()) return -1;
  // The walk along the boundary as an explicit stack: each frame is a placed vertex with
  // the edges it still has to remake; a far vertex on two surfaces is walked before the
  // next edge of the vertex that reached it, and any failure ends the whole walk.
  struct frame {
    int vi;
    std::vector<boundary_edge> remake;
    size_t next = 0;
    int within = 0;
  };
  std::vector<frame> stack;
  auto enter = [&](int vi) -> int {
    frame f;
    f.vi = vi;
    bool placed = false;
    int r = place_boundary_vertex(block, *vertices, *edges, vi, fix_tol, &placed, &f.remake,
                                  &f.within);
    if (r != 0) return r;
    if (placed) stack.push_back(std::move(f));
    return 0;
  };
  int r = enter(index);
  if (r != 0) return r;
  while (!stack.empty()) {
    frame& f = stack.back();
    if (f.next >= f.remake.size()) {
      stack.pop_back();
      continue;
    }
    // The edge is copied and next advanced before anything is entered, because a push may move the
    // frames; when this frame is on top again it resumes at its following edge.
    boundary_edge be = f.remake[f.next++];
    int vi = f.vi, within = f.within;
    const edge_data& e = (*edges)[be.entry];
    // Iso-line edges are remade even when the vertex was close enough to stay, while other edges
    // are pulled only if it was not.
    if (e.form1 > 0) {
      r = remake_along_iso(block, *vertices, *edges, be, vi);
    } else if (!within) {
      r = pull_curve_end(block, *vertices, *edges, be, vi, fix_tol);
    }
    if (r != 0) return r;
    if (be.far < 0 || be.far >= (int)vertices->size()) continue;
    vertex_data& W = (*vertices)[be.far];
    gco::vertex* wx = fix_vertex_record(block, W.vertex);
    if (!wx) continue;
    if (W.nsurf == 2 && wx->ncurves == 3) {
      r = enter(be.far);  // `f` may be stale after this
      if (r != 0) return r;
    } else if (W.nsurf == 1 && W.ctype == 2) {
      r = fix_vertex_on_one_surface(block, W, *edges, fix_tol);
      if (r != 0) return r;
    }
  }
  return 0;
}
