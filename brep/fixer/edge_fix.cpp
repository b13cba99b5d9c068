/*
 * Repairs the edges of a solid whose curves stray from their surfaces or vertices by more than a
 * tolerance. Each edge is given a key surface that it shapes and up to two surfaces it waits for,
 * and a depth-first walk handles the edges keyed on those surfaces first. Handling an edge
 * measures it, picks a method by edge type and then cuts the curve back to its vertices. The type
 * 0 methods call each other: swept surfaces become psurfaces and inner lines near a side become
 * sides, so that the edge can end on a psurface side. Surfaces and curves are replaced in their
 * slots, keeping their slot numbers.
 */
#include "brep/fixer/edge_fix.h"

#include <cmath>
#include <vector>

#include "brep/check/sewing_debug.h"
#include "brep/faces/face_boundary.h"
#include "brep/fixer/edge_intersection.h"
#include "brep/fixer/psurf_edge_fix.h"
#include "brep/fixer/psurf_side_ops.h"
#include "framework/run_log.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"
#include "gco/records/vertex.h"
#include "gco/slot_access.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/pcurve_inversion.h"
#include "geometry/surfaces/iso_curves.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/surface_to_psurface.h"

namespace {

// Forms 1 and 2 are the low and high sides of constant u, 3 and 4 those of constant v; 5 and 6 are
// inner lines of constant u and constant v and do not count here.
bool boundary_form(int f) { return f >= 1 && f <= 4; }

// An edge shapes a surface only as a side of a psurface. This decides which surface becomes the
// edge's key, and so which other edges have to wait for it.
bool shapes(gco_block* block, int surf, int form) {
  return boundary_form(form) && gco_slot_type(block, surf) == GCO_PSURFACE;
}

bool is_p(gco_block* block, int surf) { return gco_slot_type(block, surf) == GCO_PSURFACE; }
bool is_t(gco_block* block, int surf) {
  const int t = gco_slot_type(block, surf);
  return t == GCO_TCYLINDER || t == GCO_SREVOLUTION;
}

gco::edge* edge_record(gco_block* block, const edge_data& e) {
  return gco_record_of<gco::edge>(block, e.edge, GCO_EDGE);
}

// The index is a position in the vertex table, not a slot number. An index out of range gives
// null, and the callers then leave that vertex or the whole retrim out.
gco::vertex* table_vertex(gco_block* block, const std::vector<vertex_data>& vertices, int index) {
  if (index < 0 || index >= static_cast<int>(vertices.size())) return nullptr;
  return gco_record_of<gco::vertex>(block, vertices[index].vertex, GCO_VERTEX);
}

// "psurf %d form %d" and the like for the trace of an edge that no method covers; end is
// the text after the description (a space, or the line end for the second surface).
void describe_surface(gco_block* block, int surf, int form, const char* end) {
  switch (gco_slot_type(block, surf)) {
    case GCO_PSURFACE:
      progress_debug("psurf %d form %d%s", surf, form, end);
      break;
    case GCO_TCYLINDER:
      progress_debug("tcyl %d form %d%s", surf, form, end);
      break;
    case GCO_SREVOLUTION:
      progress_debug("srev %d form %d%s", surf, form, end);
      break;
    case GCO_PLANE:
      progress_debug("plane %d%s", surf, end);
      break;
    default:
      // An unknown first surface ends its line here, so the text that follows starts on a new one.
      progress_debug("unknown %d%s", surf, *end == ' ' ? "\n" : end);
      break;
  }
}

// One level of the prerequisite walk: the edge, the dependency being scanned, the next
// edge index to look at and the prerequisites' status so far.
struct walk_frame {
  int k;
  // Index into dep_surf; 2 means both surfaces have been scanned.
  int dep;
  // Kept while a prerequisite is handled above this frame, so the scan resumes behind that edge
  // instead of starting over.
  int scan;
  // 0, or -1 once an edge handled directly above this frame has failed.
  int prereq;
};

// Measures one edge, repairs it if needed and returns its status joined with that of its
// prerequisites. The edges it depends on must be finished before the call, since their repair can
// move the surfaces this edge is fitted to.
int handle_edge(gco_block* block, double tol, const std::vector<vertex_data>& vertices,
                const edge_data& e, int prereq) {
  const double g1 = read_work_gap(e.gap1), g2 = read_work_gap(e.gap2);
  const double sg = read_work_gap(e.face_gap);
  const bool on_surfaces = g1 < tol && g2 < tol;
  int vstatus = 0;
  // A gap above tol forces a repair anyway, so the vertices are checked only when both surface
  // gaps are below it.
  if (on_surfaces) vstatus = check_edge_vertices_on_curve(block, e, vertices, tol);
  // Type 2 edges are exempt from the face gap test. With tol 0.0095, gaps of 0.002 and 0.003 and a
  // face gap of 0.02, a type 0 edge is repaired, while a type 2 edge is left alone unless a vertex
  // lies off its curve.
  const bool need = g1 > tol || g2 > tol || (sg > tol && e.type != 2) || vstatus == -1;
  // An edge within tolerance still hands on the failure of a prerequisite.
  if (!need) return prereq;
  int fix = 0;
  switch (e.type) {
    case 2:
      fix = fix_edge_type2(block, tol, e, vertices);
      break;
    case 3:
      fix = fix_edge_type3(block, tol, e, vertices);
      break;
    case 5:
      if (fix_debug)
        progress_debug("fix_edge_type5 edge gco_id %d surf %d form %d\n", e.edge, e.surf1,
                       e.form1);
      fix = refit_edge_curve_to_surface(block, tol, e, vertices);
      break;
    case 0:
    case 1:
      fix = fix_edge_type0(block, tol, e, vertices);
      break;
    default:
      progress_error("fix edge type %d required\n", e.type);
      break;
  }
  int status = fix + prereq;
  // The curve number is read after the repair, so the retrim works on whatever curve the edge
  // record now names.
  gco::edge* rec = edge_record(block, e);
  const int curve = rec ? rec->curvid : -1;
  // Stays -1 when the edge has no conic, string or pcurve, which makes the edge count as failed
  // unless the vertex-only case below applies.
  int retrim = -1;
  switch (gco_slot_type(block, curve)) {
    case GCO_CONIC:
      retrim = retrim_conic_to_vertices(block, curve, e, vertices);
      break;
    case GCO_STRING:
      retrim = retrim_string_to_vertices(block, curve, e, vertices);
      break;
    case GCO_PCURVE:
      retrim = retrim_pcurve_to_vertices(block, curve, e, vertices);
      break;
    default:
      break;
  }
  if (retrim != 0) status = -1;
  // Curves on both surfaces whose vertices only were off count as fixed.
  if (on_surfaces && vstatus == -1 && prereq == 0) status = 0;
  return status;
}

// Parameters of a closed pcurve's ends: R is its knot range.
bool pcurve_closed(const gco::pcurve* pc) {
  if (!pc->points || pc->npoints < 2) return false;
  const double* a = pc->points;
  const double* b = pc->points + 4 * (pc->npoints - 1);
  // The first and last control points, four doubles each, are compared coordinate by coordinate
  // against a fixed 0.001, whatever the fixing tolerance is. Ends 0.0009 apart in x, y and z still
  // count as closed.
  for (int c = 0; c < 3; ++c)
    if (std::fabs(a[c] - b[c]) > 0.001) return false;
  return true;
}

// A closed pcurve whose extents run past an end of its knot range (unwrapped across its
// seam) cannot be cut by knot insertion alone, which would extend the curve instead of going
// round: the piece up to the seam and the piece after it are joined. [out] *joined: the
// joined curve, null when the extents lie within the range. Returns 0; -1 when the pieces
// cannot be had.
int seam_range(gco::pcurve* pc, gco::pcurve** joined) {
  *joined = nullptr;
  if (!pc->knots || !pcurve_closed(pc)) return 0;
  const int nk = pcurve_knot_count(pc->degree, pc->npoints);
  const double k0 = pc->knots[0], k1 = pc->knots[nk - 1], R = k1 - k0;
  double t0 = pc->extents[0], t1 = pc->extents[1];
  if (t0 >= k0 && t1 <= k1) return 0;
  // Brings each end back into the knot range by one period. With knots from 0 to 1, extents 0.8 to
  // 1.3 become t0 = 0.8 and t1 = 0.3, giving the pieces 0.8 to 1 and 0 to 0.3; extents -0.2 to 0.3
  // give the same pieces.
  if (t0 < k0) t0 += R;
  if (t1 > k1) t1 -= R;
  const double eps = 1e-9 * R;
  // An end that falls on the seam leaves one piece without length. The extents are then set to the
  // other piece and joined stays null, which tells the caller to cut the curve in the ordinary
  // way.
  if (t0 > k1 - eps || t1 < k0 + eps) {
    // Only one piece has length: it is cut on its own.
    pc->extents[0] = t0 > k1 - eps ? k0 : t0;
    pc->extents[1] = t0 > k1 - eps ? t1 : k1;
    return 0;
  }
  // The pieces are cut from copies, so pc keeps its data until the caller replaces it with the
  // joined curve.
  gco::pcurve* a = copy_pcurve(&pc);
  gco::pcurve* b = copy_pcurve(&pc);
  int status = (a && b) ? 0 : -1;
  if (status == 0) {
    a->extents[0] = t0;
    a->extents[1] = k1;
    b->extents[0] = k0;
    b->extents[1] = t1;
    a->trim_flag = b->trim_flag = 1;
    status = join_pcurves(a, b, joined);
  }
  if (a) free_pcurve(&a);
  if (b) free_pcurve(&b);
  if (status != 0 || !*joined) return -1;
  (*joined)->trim_flag = 0;
  return 0;
}

// Converts the tcylinder or srevolution `surf` into a psurface (raised to cubic when
// `raise`). Null when it is neither or the conversion fails; the surface is then unchanged.
gco::psurface* swept_to_psurface(gco_block* block, int surf, bool raise) {
  gco::psurface* ps = nullptr;
  const int type = gco_slot_type(block, surf);
  if (type == GCO_TCYLINDER) {
    if (tcyl_to_psurface(static_cast<gco::tcylinder*>(block->slots[surf].record), &ps) != 0 ||
        !ps)
      return nullptr;
    if (raise) {
      gco::psurface* cubic = nullptr;
      // If the degree cannot be raised, the linear psurface is kept and still returned. A
      // converted srevolution is not raised, whatever raise says.
      if (raise_linear_psurf_degree(ps, 3, &cubic) == 0 && cubic) {
        free_psurface(&ps);
        ps = cubic;
      }
    }
  } else if (type == GCO_SREVOLUTION) {
    if (srev_to_psurface(static_cast<gco::srevolution*>(block->slots[surf].record), &ps) != 0 ||
        !ps)
      return nullptr;
  }
  return ps;
}

// Trims surf so that the inner iso-line h (form 5 constant u, 6 constant v) near a side of
// its face becomes a side. Returns the new boundary form, or the old one when nothing fits.
int inner_line_to_side(gco_block* block, const edge_data& e, int surf, int form, double h) {
  if (form != 5 && form != 6) return form;
  gco::edge* rec = edge_record(block, e);
  if (!rec) return form;
  // The face on surf is needed because nearness to a side is judged by the box the face uses,
  // which can be smaller than the surface's own range.
  const gco::face* face = nullptr;
  for (int i = 0; i < 2 && i < rec->nface; ++i) {
    auto* f = gco_record_of<gco::face>(block, rec->faceid[i], GCO_FACE);
    if (f && f->surfid == surf) {
      face = f;
      break;
    }
  }
  double fbox[4];
  if (!face || get_face_uv_box(face, fbox) != 0) return form;
  double sbox[4];
  get_surface_param_box(block, surf, sbox);
  const int dir = form == 5 ? 1 : 2;
  const double lo = form == 5 ? fbox[0] : fbox[1], hi = form == 5 ? fbox[2] : fbox[3];
  const double slo = form == 5 ? sbox[0] : sbox[1], shi = form == 5 ? sbox[2] : sbox[3];
  // The line must lie within one percent of the face's width from a side. For a face from 0 to 10
  // in u, r is 0.1: a form 5 line at 0.05 becomes form 1, one at 9.95 becomes form 2, and one at
  // 0.5 stays form 5.
  const double r = 0.01 * (hi - lo);
  if (std::fabs(h - lo) < r) {
    // The cut runs from h to the far end of the surface, not of the face, so surface beyond the
    // opposite side of the face is kept.
    trim_surface_at_knot(block, surf, dir, 1, h, shi);
    return form == 5 ? 1 : 3;
  }
  if (std::fabs(h - hi) < r) {
    trim_surface_at_knot(block, surf, dir, 2, slo, h);
    return form == 5 ? 2 : 4;
  }
  return form;
}

}  // namespace

// Works to 0.95 of fix_tol: with 0.01 the limit is 0.0095, so an edge with a gap of 0.0097 is
// repaired too. A failed edge does not stop the loop; the others are still handled and -1 is
// returned at the end.
int fix_solid_edges(gco_block* block, double fix_tol, const std::vector<vertex_data>& vertices,
                    const std::vector<edge_data>& edges) {
  const double tol = 0.95 * fix_tol;
  std::vector<edge_fix_key> keys;
  std::vector<int> done(edges.size(), 0);
  // The keys are set once, from the surface types and forms as they stand before the first repair.
  set_edge_fix_keys(block, edges, &keys);
  int status = 0;
  for (size_t k = 0; k < edges.size(); ++k) {
    if (done[k]) continue;
    if (fix_edge_by_type(block, tol, vertices, edges, static_cast<int>(k), &done, keys) != 0)
      status = -1;
  }
  return status;
}

// Sets for each edge the surface it shapes and those that must be finished first, with -1 for
// none. A type 0 edge that is a side of psurface 12 and meets plane 20 gets key 12 and dependency
// 20, so open edges keyed on 20 go before it. An edge that shapes neither surface gets key -1 and
// waits for both.
int set_edge_fix_keys(gco_block* block, const std::vector<edge_data>& edges,
                      std::vector<edge_fix_key>* keys) {
  keys->assign(edges.size(), edge_fix_key{});
  for (size_t i = 0; i < edges.size(); ++i) {
    const edge_data& e = edges[i];
    edge_fix_key& key = (*keys)[i];
    int s1 = e.surf1, s2 = e.surf2;
    const bool sh1 = shapes(block, s1, e.form1), sh2 = shapes(block, s2, e.form2);
    auto set = [&key](int a, int b, int c) {
      key.key_surf = a;
      key.dep_surf[0] = b;
      key.dep_surf[1] = c;
    };
    switch (e.type) {
      case 2:
        if (sh1 && sh2) {
          // When both surfaces could be the key, the one whose side the edge covers more fully
          // takes it and the edge waits for the other.
          choose_edge_key_psurf(block, e, &s1, &s2);
          set(s1, s2, -1);
        } else if (sh1) {
          set(s1, s2, -1);
        } else if (sh2) {
          set(s2, s1, -1);
        } else {
          set(-1, s1, s2);
        }
        break;
      case 0:
      case 1:
      case 3:
        if (sh1)
          set(s1, s2, -1);
        else if (sh2)
          set(s2, s1, -1);
        else
          set(-1, s1, s2);
        break;
      case 5:
        set(-1, s1, -1);
        break;
      default:
        break;
    }
  }
  return 0;
}

// Inverts the edge's two vertices onto the iso curve of the given side and divides their parameter
// distance by the length of the side's range. Vertices at 0.25 and 0.75 of a 0 to 1 side give 0.5.
// The result 2.0 means the side could not be measured.
double edge_side_fraction(gco_block* block, int psurf, int form, const edge_data& edge,
                          double tol) {
  auto* ps = gco_record_of<gco::psurface>(block, psurf, GCO_PSURFACE);
  gco::edge* rec = edge_record(block, edge);
  if (!ps || !rec || !boundary_form(form)) return 2.0;
  gco::vertex* v0 = gco_record_of<gco::vertex>(block, rec->vertid[0], GCO_VERTEX);
  gco::vertex* v1 = gco_record_of<gco::vertex>(block, rec->vertid[1], GCO_VERTEX);
  if (!v0 || !v1) return 2.0;
  const int dir = form <= 2 ? 1 : 2;
  const double value = (form == 2 || form == 4) ? 1.0 : 0.0;
  gco::pcurve* side = nullptr;
  if (psurface_iso_pcurve(ps, dir, value, 1, &side) != 0 || !side) {
    if (side) free_pcurve(&side);
    return 2.0;
  }
  double fraction = 2.0;
  double foot[3], t0 = 0.0, t1 = 0.0, dist = 0.0;
  if (pcurve_point_inversion(side, v0->org, tol, foot, &t0, &dist) == 0 &&
      pcurve_point_inversion(side, v1->org, tol, foot, &t1, &dist) == 0) {
    double a = 0.0, b = 0.0;
    get_pcurve_extents(side, &a, &b);
    // A side with almost no parameter range keeps 2.0 rather than dividing by a value near zero.
    if (b - a > 1e-5) fraction = std::fabs(t1 - t0) / (b - a);
  }
  free_pcurve(&side);
  return fraction;
}

// Leaves in s1 the surface with the larger fraction: 0.5 on the first and 1.0 on the second swaps
// them, and a tie keeps the order. A side that cannot be measured counts as 2.0 and so beats one
// that is covered exactly once.
void choose_edge_key_psurf(gco_block* block, const edge_data& edge, int* s1, int* s2) {
  const double f1 = edge_side_fraction(block, *s1, edge.form1, edge, 1e-8);
  const double f2 = edge_side_fraction(block, *s2, edge.form2, edge, 1e-8);
  if (f2 > f1) std::swap(*s1, *s2);
}

// Walks the dependencies with an explicit stack instead of recursion. An edge is handled once no
// open edge outside the current chain is keyed on either of its dep surfaces. It is then marked in
// done, which the caller shares between calls so that an edge handled as a prerequisite is not
// handled again.
int fix_edge_by_type(gco_block* block, double tol, const std::vector<vertex_data>& vertices,
                     const std::vector<edge_data>& edges, int k, std::vector<int>* done,
                     const std::vector<edge_fix_key>& keys) {
  const int n = static_cast<int>(edges.size());
  if (k < 0 || k >= n || static_cast<int>(done->size()) != n ||
      static_cast<int>(keys.size()) != n)
    return -1;
  // The stack is the chain of edges being handled, depth by depth.
  std::vector<walk_frame> stack;
  stack.push_back({k, 0, 0, 0});
  int status = 0;
  while (!stack.empty()) {
    // This reference is invalid after a push on the stack, so the push below is followed directly
    // by continue.
    walk_frame& top = stack.back();
    int next = -1;
    while (top.dep < 2 && next < 0) {
      const int surf = keys[top.k].dep_surf[top.dep];
      // Covers the -1 of an unused dependency; it also keeps edges with key -1 from being matched.
      if (surf <= 0) {
        ++top.dep;
        top.scan = 0;
        continue;
      }
      while (top.scan < n && next < 0) {
        const int i = top.scan++;
        if ((*done)[i] || keys[i].key_surf != surf) continue;
        bool in_chain = false;
        // Edges already in the chain are passed over, which breaks cycles. If edge A has key 12
        // and waits for 20, and B has key 20 and waits for 12, starting at A pushes B, B skips A
        // and is handled first, then A follows.
        for (const walk_frame& f : stack) in_chain = in_chain || f.k == i;
        if (!in_chain) next = i;
      }
      if (next < 0) {
        ++top.dep;
        top.scan = 0;
      }
    }
    if (next >= 0) {
      if (static_cast<int>(stack.size()) < n) stack.push_back({next, 0, 0, 0});
      continue;
    }
    status = handle_edge(block, tol, vertices, edges[top.k], top.prereq);
    (*done)[top.k] = 1;
    stack.pop_back();
    // A failure reaches the waiting edge as prereq -1 and travels down the chain that way. The
    // starting edge is popped last, so the returned status is its own with its prerequisites'
    // failures included.
    if (!stack.empty() && status != 0) stack.back().prereq = -1;
  }
  return status;
}

// Returns -1 when an end vertex lies farther than tol from the edge's curve, else 0. A missing
// record or a failed projection is skipped and does not count as a deviation. Both ends are
// visited even after the first is found off, so each gets its trace line.
int check_edge_vertices_on_curve(gco_block* block, const edge_data& edge,
                                 const std::vector<vertex_data>& vertices, double tol) {
  gco::edge* rec = edge_record(block, edge);
  if (!rec) return 0;
  int result = 0;
  const int ends[2] = {edge.start, edge.end};
  for (int index : ends) {
    gco::vertex* v = table_vertex(block, vertices, index);
    if (!v) continue;
    double foot[3], param = 0.0, dist = 0.0;
    if (project_point_to_curve_tol(block, rec->curvid, v->org, 0.01 * tol, foot, &param, &dist) !=
        0)
      continue;
    if (dist > tol) {
      result = -1;
      if (fix_debug)
        progress_debug("Edge gco id %d curve id %d vertex gco id %d - dist %.10f\n", edge.edge,
                       rec->curvid, vertices[index].vertex, dist);
    }
  }
  return result;
}

// Sends the edge to the method that fits its surfaces, preferring a psurface of which it is a
// side. Failing that, a side of a swept surface goes to the conversion and an inner line to the
// trimming; both change the surface and come back here with a case nearer to the direct one. The
// edge is taken by value, so changed forms do not reach the edge table.
int fix_edge_type0(gco_block* block, double tol, edge_data e,
                   const std::vector<vertex_data>& vertices) {
  if (fix_debug)
    progress_debug("fix_edge_type0 edge gco_id %d surfs %d %d forms %d, %d\n", e.edge, e.surf1,
                   e.surf2, e.form1, e.form2);
  const int s1 = e.surf1, s2 = e.surf2, f1 = e.form1, f2 = e.form2;
  const bool p1 = is_p(block, s1), p2 = is_p(block, s2);
  const bool b1 = boundary_form(f1), b2 = boundary_form(f2);
  const bool off = read_work_gap(e.gap1) > tol || read_work_gap(e.gap2) > tol;
  if (p1) {
    if (b1) return fix_psurf_edge_type0(block, tol, s1, f1, s2, f2, e, vertices);
    // The surface to be shaped is passed first, so the two surfaces and their forms change places
    // here.
    if (b2 && p2) return fix_psurf_edge_type0(block, tol, s2, f2, s1, f1, e, vertices);
    if (b2) return fix_edge_type0_sur(block, tol, e, vertices);
    if (f1 <= 4 && f2 <= 4) {
      if (fix_debug && off) progress_debug("psurface type0 edge not fixed\n");
      return 0;
    }
    return fix_edge_type0_tsur(block, tol, e, vertices);
  }
  if (p2) {
    if (b2) return fix_psurf_edge_type0(block, tol, s2, f2, s1, f1, e, vertices);
    if (b1) return fix_edge_type0_sur(block, tol, e, vertices);
    if (f1 <= 4 && f2 <= 4) {
      if (fix_debug && off) progress_debug("psurface type0 edge not fixed\n");
      return 0;
    }
    return fix_edge_type0_tsur(block, tol, e, vertices);
  }
  const bool t1 = is_t(block, s1), t2 = is_t(block, s2);
  if ((b1 && t1) || (b2 && t2)) return fix_edge_type0_sur(block, tol, e, vertices);
  if ((f1 >= 5 && t1) || (f2 >= 5 && t2)) return fix_edge_type0_tsur(block, tol, e, vertices);
  if (fix_debug && off) {
    gco::edge* rec = edge_record(block, e);
    progress_debug("type 0 required for curve %d on ", rec ? rec->curvid : -1);
    describe_surface(block, s1, f1, " ");
    progress_debug("with ");
    describe_surface(block, s2, f2, "\n");
  }
  return 0;
}

// Tries the first surface before the second: a psurface side has its own method, and an inner
// iso-line of a psurface is treated as type 0. The curve is computed from the intersection of the
// two surfaces only when neither applies.
int fix_edge_type3(gco_block* block, double tol, edge_data e,
                   const std::vector<vertex_data>& vertices) {
  if (fix_debug)
    progress_debug("fix_edge_type3 edge gco_id %d surfs %d %d forms %d, %d\n", e.edge, e.surf1,
                   e.surf2, e.form1, e.form2);
  const int s1 = e.surf1, s2 = e.surf2, f1 = e.form1, f2 = e.form2;
  if (is_p(block, s1) && boundary_form(f1))
    return fix_psurf_edge_type3(block, tol, s1, f1, s2, e, vertices);
  if (is_p(block, s1) && (f1 == 5 || f1 == 6)) return fix_edge_type0(block, tol, e, vertices);
  if (is_p(block, s2) && boundary_form(f2))
    return fix_psurf_edge_type3(block, tol, s2, f2, s1, e, vertices);
  if (is_p(block, s2) && (f2 == 5 || f2 == 6)) return fix_edge_type0(block, tol, e, vertices);
  const int status = fix_edge_by_intersection(block, tol, e, vertices);
  if (status != 0 && fix_debug) {
    gco::edge* rec = edge_record(block, e);
    progress_debug("type 3 required for curve %d on ", rec ? rec->curvid : -1);
    describe_surface(block, s1, f1, " ");
    progress_debug("with ");
    describe_surface(block, s2, f2, "");
    progress_debug("\ntype3 edge not fixed\n");
  }
  return status;
}

// Replaces a tcylinder or srevolution, of which the edge is a side, by an equivalent psurface and
// starts type 0 again, which then finds a psurface side. The first surface is tried before the
// second, and if neither converts, -1 is returned with the block unchanged.
int fix_edge_type0_sur(gco_block* block, double tol, edge_data e,
                       const std::vector<vertex_data>& vertices) {
  if (fix_debug)
    progress_debug("fix_edge_type0_sur edge gco_id %d forms %d, %d\n", e.edge, e.form1, e.form2);
  gco::psurface* ps = nullptr;
  int surf = -1;
  if (boundary_form(e.form1)) {
    ps = swept_to_psurface(block, e.surf1, true);
    surf = e.surf1;
  }
  if (!ps) {
    // The second surface keeps its linear direction.
    if (!boundary_form(e.form2)) return -1;
    ps = swept_to_psurface(block, e.surf2, false);
    surf = e.surf2;
    if (!ps) return -1;
  }
  // The old record can go only now, since the conversion read from it. The new one takes the same
  // slot, so the faces that refer to surf by number need no change, but the type in the header
  // must follow the record.
  free_gco_data(block->slots, surf);
  block->slots[surf].record = ps;
  block->slots[surf].header->type = GCO_PSURFACE;
  gco::edge* rec = edge_record(block, e);
  if (rec) {
    for (int i = 0; i < 2 && i < rec->nface; ++i) {
      auto* f = gco_record_of<gco::face>(block, rec->faceid[i], GCO_FACE);
      if (!f || f->surfid != surf) continue;
      // The face's stored edge curves belong to the replaced surface, so they are freed and
      // generated again on the psurface. A face without such curves is left as it is.
      if (f->edgecurve && f->edgecurve[0]) {
        int uses = 0;
        // The edgecurve array holds one entry per edge use over all ndom boundaries, hence the sum
        // of nedges.
        for (int d = 0; d < f->ndom; ++d) uses += f->nedges[d];
        for (int u = 0; u < uses; ++u)
          if (f->edgecurve[u]) free_pcurve(&f->edgecurve[u]);
        if (generate_face_edge_data_unit(block, rec->faceid[i]) != 0) return -1;
      }
      break;
    }
  }
  return fix_edge_type0(block, tol, e, vertices);
}

// Turns an inner line close to the border of its face into a side by trimming the surface there,
// then starts type 0 again with the new form. The second surface is tried only when the first has
// no line near enough, and -1 means neither had one.
int fix_edge_type0_tsur(gco_block* block, double tol, edge_data e,
                        const std::vector<vertex_data>& vertices) {
  if (fix_debug)
    progress_debug("fix_edge_type0_tsur edge gco_id %d forms %d, %d\n", e.edge, e.form1,
                   e.form2);
  const int f1 = inner_line_to_side(block, e, e.surf1, e.form1, e.iso1);
  if (f1 != e.form1) {
    e.form1 = f1;
    return fix_edge_type0(block, tol, e, vertices);
  }
  if (e.form2 <= 4) return -1;
  const int f2 = inner_line_to_side(block, e, e.surf2, e.form2, e.iso2);
  if (f2 == e.form2) return -1;
  e.form2 = f2;
  return fix_edge_type0(block, tol, e, vertices);
}

int retrim_conic_to_vertices(gco_block* block, int curve, const edge_data& edge,
                             const std::vector<vertex_data>& vertices) {
  auto* c = gco_record_of<gco::conic>(block, curve, GCO_CONIC);
  gco::vertex* v0 = table_vertex(block, vertices, edge.start);
  gco::vertex* v1 = table_vertex(block, vertices, edge.end);
  if (!c || !v0 || !v1) return 0;
  double foot[3], a0 = 0.0, a1 = 0.0, dist = 0.0;
  if (project_point_to_conic(c, v0->org, foot, &a0, &dist) != 0 ||
      project_point_to_conic(c, v1->org, foot, &a1, &dist) != 0)
    return 0;
  // An end moves outward by less than a radian or inward by less than 0.1 radian.
  const double s = c->start_angle, e = c->end_angle;
  // With a start angle of 1.0, a projected angle of 0.5 or 1.05 is taken over, while 1.2 would cut
  // off too much and is ignored. The 1e-12 skips changes that are mere rounding. The end angle
  // follows the mirrored rule.
  if ((a0 < s && a0 > s - 1.0) || (a0 > s + 1e-12 && a0 < s + 0.1)) {
    if (fix_debug) progress_debug("conic %d start change from %-.8f to %-.8f\n", curve, s, a0);
    c->start_angle = a0;
  }
  if ((a1 > e && a1 < e + 1.0) || (a1 < e - 1e-12 && a1 > e - 0.1)) {
    if (fix_debug) progress_debug("conic %d end change from %-.8f to %-.8f\n", curve, e, a1);
    c->end_angle = a1;
  }
  return 0;
}

int retrim_string_to_vertices(gco_block* block, int curve, const edge_data& edge,
                              const std::vector<vertex_data>& vertices) {
  auto* s = gco_record_of<gco::string>(block, curve, GCO_STRING);
  gco::vertex* v0 = table_vertex(block, vertices, edge.start);
  gco::vertex* v1 = table_vertex(block, vertices, edge.end);
  if (!s || !v0 || !v1 || s->nsections < 1 || !s->sections) return 0;
  gco::string_section& first = s->sections[0];
  gco::string_section& last = s->sections[s->nsections - 1];
  if (first.npoints < 1 || !first.points || last.npoints < 1 || !last.points) return 0;
  double foot[3], t0 = 0.0, t1 = 0.0, dist = 0.0;
  if (project_point_to_string(s, v0->org, foot, &t0, &dist) != 0 ||
      project_point_to_string(s, v1->org, foot, &t1, &dist) != 0)
    return 0;
  // The parameters decide which vertex belongs to which end of the string, so a string running
  // against the edge keeps its direction.
  const double* a = t1 > t0 ? v0->org : v1->org;
  const double* b = t1 > t0 ? v1->org : v0->org;
  for (int c = 0; c < 3; ++c) {
    first.points[c] = a[c];
    last.points[3 * (last.npoints - 1) + c] = b[c];
  }
  return 0;
}

int retrim_pcurve_to_vertices(gco_block* block, int curve, const edge_data& edge,
                              const std::vector<vertex_data>& vertices) {
  // With one vertex at both ends the two projections would coincide and the trimmed curve would
  // have no length.
  if (edge.start == edge.end) return 0;
  auto* pc = gco_record_of<gco::pcurve>(block, curve, GCO_PCURVE);
  gco::vertex* v0 = table_vertex(block, vertices, edge.start);
  gco::vertex* v1 = table_vertex(block, vertices, edge.end);
  if (!pc || !v0 || !v1 || !pc->points || pc->npoints < 2) return 0;
  double foot[3], t0 = 0.0, t1 = 0.0, dist = 0.0;
  const gco::vertex* first = v0;
  const gco::vertex* last = v1;
  if (project_point_to_pcurve(pc, v0->org, foot, &t0, &dist) == 0 &&
      project_point_to_pcurve(pc, v1->org, foot, &t1, &dist) == 0) {
    if (t0 > t1 && pcurve_closed(pc) && pc->knots) {
      // Unwrap across the seam of a closed curve.
      const int nk = pcurve_knot_count(pc->degree, pc->npoints);
      const double k0 = pc->knots[0], R = pc->knots[nk - 1] - k0;
      // Knots from 0 to 1 with t0 = 0.9 and t1 = 0.2 give -0.1 to 0.2; t0 = 0.4 and t1 = 0.1 give
      // 0.4 to 1.1. Either way the extents increase across the seam, and seam_range later splits
      // them there.
      if (t0 > k0 + 0.5 * R)
        t0 -= R;
      else
        t1 += R;
    }
    if (t0 < t1) {
      pc->extents[0] = t0;
      pc->extents[1] = t1;
    } else {
      // Extents must increase, so on a curve running against the edge both the parameters and the
      // vertices change places, and each vertex still goes to its own end.
      pc->extents[0] = t1;
      pc->extents[1] = t0;
      first = v1;
      last = v0;
    }
    pc->trim_flag = 1;
  }
  // The curve is cut to its extents so that its first and last control points become its ends,
  // which are set below. This also happens when a projection failed but the curve was already
  // trimmed.
  if (pc->trim_flag) {
    gco::pcurve* joined = nullptr;
    if (seam_range(pc, &joined) != 0) return -1;
    if (joined) {
      free_pcurve(&pc);
      pc = joined;
    } else if (trim_pcurve_to_extents(&pc) != 0) {
      return -1;
    }
    // The cut or the join may have produced a new record, so the slot must be pointed at it.
    block->slots[curve].record = pc;
  }
  const int n = pc->npoints;
  for (int c = 0; c < 3; ++c) {
    // Control points are stored relative to the curve's origin, so it is taken off the vertex
    // position. This closes what distance is left between the cut ends and the vertices.
    pc->points[c] = first->org[c] - pc->origin[c];
    pc->points[4 * (n - 1) + c] = last->org[c] - pc->origin[c];
  }
  // The cached data was made from the old control points and must not outlive the change.
  free_pcurve_data(&pc->cache);
  return 0;
}
